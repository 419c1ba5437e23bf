/*
 * Keeps one process-wide maker in a function-local static; make calls it when set, otherwise
 * answers nullptr.
 */
#include "viewer/InAppBrowser.h"

namespace {
InAppBrowser::Maker& maker()
{
    static InAppBrowser::Maker instance;
    return instance;
}
} // namespace

void InAppBrowser::setMaker(Maker value)
{
    maker() = std::move(value);
}

ViewController* InAppBrowser::make(const QString& requestUrl)
{
    return maker() ? maker()(requestUrl) : nullptr;
}
