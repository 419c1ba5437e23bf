/*
 * Builds the online configuration's address from the server base and turns an answer body into
 * Values: the body must parse as a JSON object, its three source fields become one escaped HTML
 * line, and "adeshonum" is read as an integer.
 */
#include "home/OnlineConfiguration.h"

#include "data/JsonText.h"

#include <QJsonValue>
#include <QUrl>

QString OnlineConfiguration::address(const QString& serverBase)
{
    return serverBase + QStringLiteral("/jiekou/online.html");
}

QString OnlineConfiguration::sourceLine(const QJsonObject& configuration)
{
    // Built in one pass from escaped pieces: server text never becomes markup, and a "%1" or "%@" in
    // it stays as it is.
    const QString name = JsonText::formatText(configuration, QStringLiteral("laiyuan")).toHtmlEscaped();
    const QString introduction =
        JsonText::formatText(configuration, QStringLiteral("laiyuanjieshao")).toHtmlEscaped();
    const QJsonValue address = configuration.value(QStringLiteral("laiyuanurl"));
    const QUrl url(address.toString(), QUrl::StrictMode);
    // A link is made only for a string value that parses in strict mode with a non-empty host and
    // an http or https scheme. A relative path or a "mailto:" address falls back to the plain name
    // and introduction.
    const bool linkable = address.isString() && url.isValid() && !url.host().isEmpty() &&
                          (url.scheme() == u"http" || url.scheme() == u"https");
    if (!linkable)
        return name + introduction;
    // The encoded address is escaped again, so a quote in it cannot end the href attribute.
    return QStringLiteral("<a href=\"") + url.toString(QUrl::FullyEncoded).toHtmlEscaped() +
           QStringLiteral("\" target=_blank>") + name + QStringLiteral("</a>") + introduction;
}

std::optional<OnlineConfiguration::Values> OnlineConfiguration::read(const QByteArray& body)
{
    const std::optional<QJsonObject> answer = JsonText::object(body, kMaxEntries);
    if (!answer)
        return std::nullopt;
    return Values{sourceLine(*answer), JsonText::integer(*answer, QStringLiteral("adeshonum"))};
}
