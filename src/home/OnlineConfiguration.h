#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <optional>

// The content server's online configuration: its address and what the home list keeps of it, the
// picture-source line the viewers show and how often a day each end-page advertisement may show.
class OnlineConfiguration
{
public:
    struct Values
    {
        QString sourceLine;
        qint64 adeshonum = 0; // showings a day per end-page advertisement
    };

    // "<server>/jiekou/online.html".
    static QString address(const QString& serverBase);
    // The picture-source line: a link to "laiyuanurl" with the text "laiyuan", followed by
    // "laiyuanjieshao". The texts are escaped; the link is made only for an http or https address.
    static QString sourceLine(const QJsonObject& configuration);
    // Entries kept of each array and object: the configuration is a handful of members.
    static constexpr qsizetype kMaxEntries = 100;

    // No value when the body is not a JSON object.
    static std::optional<Values> read(const QByteArray& body);
};
