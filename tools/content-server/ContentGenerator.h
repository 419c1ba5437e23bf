#pragma once

#include "JsonValue.h"
#include "SampleCatalog.h"

#include <QString>

// Writes the sample content tree that the content server publishes: album-list pages, albums,
// online configuration, advertisements, recommendations, web pages and the photographs themselves,
// every address pointing at one base address. The tree is built in a temporary folder next to the
// target and moved into place only when whole, so a broken run never leaves a tree marked complete.
class ContentGenerator
{
public:
    static constexpr int version = 3;
    static constexpr int defaultAlbums = 42;
    static constexpr int albumsPerPage = 15;
    static constexpr const char* markerName = ".complete";

    enum class Outcome { Written, UpToDate, Failed };

    // `base` is the server's address without a trailing slash, such as "http://127.0.0.1:8642".
    // `largeAlbums` adds the album of 100 web pages and the album of 10,000 pictures after the others.
    ContentGenerator(const QString& base, int albums, bool largeAlbums = false);

    // Writes the tree into `outDir`, unless it already holds a complete tree made by this version
    // for the same base address and album count. An existing folder is replaced only when it is
    // empty or holds a tree made by this generator.
    Outcome generate(const QString& outDir);
    QString errorString() const { return m_error; }

    // Plain http(s) address of a host, optional port and path, without characters that would need
    // quoting in JSON texts or HTML attributes.
    static bool isValidBase(const QString& base);
    // The marker text a complete tree for these options holds.
    QString marker() const;

private:
    bool writeTree(const QString& root);
    bool writePhotos(const QString& root);
    bool writeAdImages(const QString& root);
    bool writeAnswers(const QString& root);
    bool writePages(const QString& root);
    bool writeFile(const QString& root, const QString& relativePath, const QByteArray& data);
    bool writeJson(const QString& root, const QString& relativePath, const JsonValue& value, bool albumBody);
    bool fail(const QString& message);

    JsonValue albumListPage(int page, bool simplified) const;
    JsonValue albumAnswer(const SampleCatalog::Album& album, bool simplified) const;
    QString url(const QString& relativePath) const;
    static QString photoPath(int photo);

    QString m_base;
    int m_albums;
    bool m_largeAlbums;
    SampleCatalog m_catalog;
    QString m_error;
};
