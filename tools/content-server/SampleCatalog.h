#pragma once

#include "PhotoPainter.h"

#include <QSize>
#include <QString>

#include <vector>

// The sample albums and their pictures, with every text in simplified and in traditional characters.
// It decides which photograph each picture shows and which pictures carry links, web pages,
// photographer pages or empty texts, so the sample content exercises every kind of answer.
class SampleCatalog
{
public:
    struct Text
    {
        QString simplified;
        QString traditional;
        QString in(bool simplifiedChars) const { return simplifiedChars ? simplified : traditional; }
    };

    struct Picture
    {
        QString id;
        Text title;
        Text content;
        Text author;
        int photo = 0;    // index into the photograph pool
        bool web = false; // shown as a web page rather than a picture
        int webPage = 0;  // 1-based web page number when `web`
        QString webPath;  // the page's path in the tree when `web`
        bool copyright = false;
        int photographer = 0; // 1-based photographer page linked from the credit, 0 for none
    };

    struct Album
    {
        QString id;
        Text title;
        bool adshow = false;
        int cover = 0;          // photograph shown in the album list
        bool sharePages = true; // each picture has a share page in the tree
        std::vector<Picture> pictures;
    };

    static constexpr int maxAlbums = 140;
    static constexpr int webPageCount = 4;
    // The two large albums, listed after the others: one of web pages only, each a page of its own
    // in the tree, and a very long one whose pictures show a few photographs over and over.
    static constexpr const char* webAlbumId = "3901";
    static constexpr int webAlbumPages = 100;
    static constexpr const char* longAlbumId = "3902";
    static constexpr int longAlbumPictures = 10000;

    // `base` is the server address that caption links point at.
    SampleCatalog(const QString& base, int albumCount, bool largeAlbums = false);

    const std::vector<Album>& albums() const { return m_albums; }
    int photoCount() const { return m_photoCount; }
    static PhotoPainter::Scene sceneOfPhoto(int photo);
    static QSize sizeOfPhoto(int photo);
    static const std::vector<Text>& photographers();
    static Text webPageTitle(int page);
    // Page `page` (1-based) of the web-page album.
    static QString webAlbumPagePath(int page);
    static Text webAlbumPageTitle(int page);

private:
    void addLargeAlbums();

    std::vector<Album> m_albums;
    int m_photoCount = 0;
};
