#pragma once

#include <QString>

#include <functional>

class ViewController;

// How the viewers make the in-app browser for an address without depending on the screen that
// implements it: the application shell installs the maker once at start-up. Without one, nothing opens.
class InAppBrowser
{
public:
    using Maker = std::function<ViewController*(const QString& requestUrl)>;

    static void setMaker(Maker maker);
    // A new browser screen for `requestUrl`, or nullptr when no maker is installed.
    static ViewController* make(const QString& requestUrl);
};
