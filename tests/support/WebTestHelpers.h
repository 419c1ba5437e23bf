#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>

class WebView;

// Pages and page actions shared by the suites that drive a WebView against the test content server.
namespace WebTest {

// Long enough for a slow machine to start the engine; a passing test never waits this long.
constexpr int kLoadTimeout = 15000;

// A page with `title`; links and buttons are blocks 40 points high, so a click lands on them.
QByteArray page(const QByteArray& title, const QByteArray& body = {});
// The same with the whole <head> content given (a page without a title, a charset, ...).
QByteArray pageWithHead(const QByteArray& head, const QByteArray& body = {});

// Runs `script` in the page and returns its answer; an invalid QVariant when none came in time.
// Answers come in the order the scripts were sent, so an answer also shows that the answers to every
// script sent before have been handled.
QVariant evaluate(WebView* view, const QString& script);

// Clicks the element with `id` the way a user does (a script click carries no user gesture). The
// engine handles input in order: a later click is handled after this one. False when the element or
// the engine's input widget was not found.
[[nodiscard]] bool click(WebView* view, const QString& id);

} // namespace WebTest
