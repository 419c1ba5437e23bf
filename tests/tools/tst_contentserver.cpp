// The sample content generator and the static content server: the answers the application reads,
// the photographs, the replacement rules of the tree and what the server will and will not serve.
#include "ContentGenerator.h"
#include "ContentServer.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

#include <httplib.h>

#include <memory>
#include <thread>

namespace {

// The base written into every address of the generated tree; the server below binds to a port the
// system chooses, so addresses are checked by mapping them to files with fileForUrl, not by
// fetching them.
const QString kBase = QStringLiteral("http://127.0.0.1:8642");
// With 15 albums a page, 17 gives page 1 with 15 and page 2 with 2, and no page 3.
constexpr int kAlbums = 17; // two list pages, the second one short

// An unreadable file gives an empty array, so a later comparison or parse fails instead of the
// test stopping on an error.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// What the album reader does before parsing: drop these control characters and every backslash.
QByteArray cleanedAlbumBody(QByteArray body)
{
    // Dropping '\n' as well lets a raw line break inside a quoted text parse: "a<newline>b"
    // becomes "ab".
    for (const char c : {'\x07', '\x08', '\x0c', '\n', '\r', '\t', '\x0b', '\\'})
        body.replace(QByteArray(1, c), QByteArray());
    return body;
}

// error is set only when the result is not an object and is left alone otherwise, so callers pass
// an empty string and test it; on failure the returned object is empty.
QJsonObject parseObject(const QByteArray& body, QString* error)
{
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(body, &parseError);
    if (!doc.isObject())
        *error = parseError.errorString();
    return doc.object();
}

// Gathers every string value depth first, from arrays and objects alike; keys, numbers and
// booleans are skipped.
void collectTexts(const QJsonValue& value, QStringList& out)
{
    if (value.isString()) {
        out << value.toString();
    } else if (value.isArray()) {
        for (const QJsonValue& v : value.toArray())
            collectTexts(v, out);
    } else if (value.isObject()) {
        const QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it)
            collectTexts(it.value(), out);
    }
}

} // namespace

class tst_SampleContent : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void listPages_data();
    void listPages();
    void albumBodies();
    void albumVariety();
    void addressesResolveInsideTheTree();
    void photographs();
    void recommendations_data();
    void recommendations();
    void largeAlbums();

    void upToDateTreeIsKept();
    void otherBaseRewritesTheTree();
    void refusesToReplaceForeignFolder();
    void baseAddresses_data();
    void baseAddresses();

    void serves_data();
    void serves();
    void compression_data();
    void compression();
    void refusesTakenPortAndMissingRoot();

private:
    // The tree sits one level below the temporary folder, so outside.txt can sit beside it and out
    // of the served root.
    QString tree() const { return m_dir.path() + QStringLiteral("/tree"); }
    // The file of the tree (by default the shared one) that the server answers `url` with.
    QString fileForUrl(const QString& url, const QString& root = QString()) const;

    QTemporaryDir m_dir;
    // The shared server, started once in initTestCase for all the serving rows.
    std::unique_ptr<ContentServer> m_server;
    // listen blocks, so it runs on this thread while the test slots make requests from the main
    // thread.
    std::thread m_serving;
};

// Generates the full sample tree once; the read-only tests and the serving tests all share it.
void tst_SampleContent::initTestCase()
{
    QVERIFY(m_dir.isValid());
    ContentGenerator generator(kBase, kAlbums);
    QCOMPARE(generator.generate(tree()), ContentGenerator::Outcome::Written);
    QVERIFY2(generator.errorString().isEmpty(), qPrintable(generator.errorString()));

    // A file next to the tree, which no request may reach.
    QFile outside(m_dir.path() + QStringLiteral("/outside.txt"));
    QVERIFY(outside.open(QIODevice::WriteOnly));
    outside.write("secret");
    outside.close();

    m_server = std::make_unique<ContentServer>(tree().toStdString());
    // Port 0 lets the system pick a free port, which serves() later reads with port().
    QVERIFY2(m_server->bind(0), m_server->errorString().c_str());
    m_serving = std::thread([this] { m_server->listen(); });
    // Waits until the server listens, so the first request is not refused.
    while (!m_server->isRunning())
        std::this_thread::yield();
}

// stop must come before join: it ends the blocking listen, and without it join would never return.
void tst_SampleContent::cleanupTestCase()
{
    if (m_server)
        m_server->stop();
    if (m_serving.joinable())
        m_serving.join();
}

// Maps an address of kBase to a file of the tree, the way the server maps a request; for example
// kBase + "/index.php/Share/index/id/300101" becomes <root>/share/300101.html. Any other address
// gives an empty string.
QString tst_SampleContent::fileForUrl(const QString& url, const QString& root) const
{
    if (!url.startsWith(kBase + u'/'))
        return {};
    QString path = url.mid(kBase.size());
    // The id may hold only letters, digits, '_' and '-', so a path with other characters is not
    // rewritten and is looked up as it stands.
    static const QRegularExpression share(QStringLiteral("^/index\\.php/Share/index/id/([A-Za-z0-9_-]+)$"));
    const auto match = share.match(path);
    if (match.hasMatch())
        path = QStringLiteral("/share/%1.html").arg(match.captured(1));
    else if (path == QLatin1String("/mbpreview/index.php"))
        path = QStringLiteral("/mbpreview/index.html");
    // root lets largeAlbums map addresses into its own tree instead of the shared one.
    return (root.isEmpty() ? tree() : root) + path;
}

void tst_SampleContent::listPages_data()
{
    QTest::addColumn<QString>("folder");
    QTest::newRow("traditional") << QStringLiteral("main");
    QTest::newRow("simplified") << QStringLiteral("mains");
}

void tst_SampleContent::listPages()
{
    QFETCH(QString, folder);
    const QString dir = tree() + QStringLiteral("/jiekou/") + folder;
    QVERIFY(QFile::exists(dir + QStringLiteral("/p1.html")));
    QVERIFY(QFile::exists(dir + QStringLiteral("/p2.html")));
    // The 17 albums fit in two pages, so no third page may exist.
    QVERIFY(!QFile::exists(dir + QStringLiteral("/p3.html")));

    QSet<QString> ids;
    int adshow = 0;
    for (int page = 1; page <= 2; ++page) {
        QString error;
        const QJsonObject answer = parseObject(readAll(dir + QStringLiteral("/p%1.html").arg(page)), &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        // The client counts pages as total / 15 rounded up.
        QCOMPARE(answer.value(QStringLiteral("total")).toString(), QString::number(kAlbums));
        QCOMPARE(answer.value(QStringLiteral("page")).toString(), QString::number(page));
        const QJsonArray albums = answer.value(QStringLiteral("album")).toArray();
        // The second page holds the rest: 17 - 15 = 2.
        QCOMPARE(albums.size(), page == 1 ? 15 : kAlbums - 15);
        for (const QJsonValue& v : albums) {
            const QJsonObject album = v.toObject();
            for (const char* key : {"id", "title", "url", "adshow"})
                QVERIFY2(album.value(QLatin1String(key)).isString(), key);
            QVERIFY(!album.value(QStringLiteral("title")).toString().isEmpty());
            ids.insert(album.value(QStringLiteral("id")).toString());
            adshow += album.value(QStringLiteral("adshow")).toString() == QLatin1String("YES");
        }
    }
    // Ids are unique across both pages, so the set reaches 17 only if no album repeats.
    QCOMPARE(ids.size(), kAlbums);
    // The flag is set on some albums but not on all, so both cases appear.
    QVERIFY(adshow > 0 && adshow < kAlbums);
}

void tst_SampleContent::albumBodies()
{
    int empty = 0;
    for (const QString& folder : {QStringLiteral("album"), QStringLiteral("albums")}) {
        const QDir dir(tree() + QStringLiteral("/jiekou/") + folder);
        const QStringList files = dir.entryList({QStringLiteral("a*.html")}, QDir::Files);
        QCOMPARE(files.size(), kAlbums);
        for (const QString& name : files) {
            const QByteArray body = readAll(dir.filePath(name));
            // The raw file has no backslash at all, so the cleaning below removes only control
            // characters here.
            QVERIFY2(!body.contains('\\'), qPrintable(name));
            QString error;
            const QJsonObject answer = parseObject(cleanedAlbumBody(body), &error);
            QVERIFY2(error.isEmpty(), qPrintable(name + u' ' + error));
            const QJsonArray pictures = answer.value(QStringLiteral("picture")).toArray();
            QVERIFY(answer.value(QStringLiteral("counttotal")).isString());
            // The count is text and must match the array, as the reader relies on it.
            QCOMPARE(answer.value(QStringLiteral("counttotal")).toString(), QString::number(pictures.size()));
            QVERIFY(pictures.size() <= 60);
            empty += pictures.isEmpty();
            for (const QJsonValue& v : pictures) {
                const QJsonObject pic = v.toObject();
                for (const char* key : {"id", "title", "content", "url", "author", "thumb", "type", "weburl",
                                        "albumid", "size", "encoded", "lenspostlink", "copyright"})
                    QVERIFY2(pic.value(QLatin1String(key)).isString(), key);
                const QString type = pic.value(QStringLiteral("type")).toString();
                QVERIFY(type == QLatin1String("pic") || type == QLatin1String("web"));
                // A picture has a weburl exactly when it is of type "web".
                QCOMPARE(pic.value(QStringLiteral("weburl")).toString().isEmpty(),
                         type == QLatin1String("pic"));
                // Each picture names its album: in a3001.html, albumid must be "3001".
                QCOMPARE(pic.value(QStringLiteral("albumid")).toString() + QStringLiteral(".html"),
                         name.mid(1));
            }
        }
    }
    // Exactly one album is empty, counted once in each of the two folders.
    QCOMPARE(empty, 2); // the same album in both character sets
}

// Each kind of content the reader has to handle appears at least once in the "albums" folder.
void tst_SampleContent::albumVariety()
{
    int web = 0, copyright = 0, credited = 0, linked = 0, rawBreaks = 0, singles = 0;
    const QDir dir(tree() + QStringLiteral("/jiekou/albums"));
    for (const QString& name : dir.entryList({QStringLiteral("a*.html")}, QDir::Files)) {
        const QByteArray body = readAll(dir.filePath(name));
        QString error;
        const QJsonArray pictures =
            parseObject(cleanedAlbumBody(body), &error).value(QStringLiteral("picture")).toArray();
        // Counts albums with exactly one picture.
        singles += pictures.size() == 1;
        for (const QJsonValue& v : pictures) {
            const QJsonObject pic = v.toObject();
            web += pic.value(QStringLiteral("type")).toString() == QLatin1String("web");
            copyright += !pic.value(QStringLiteral("copyright")).toString().isEmpty();
            // Credited means both a link and an author are present.
            credited += !pic.value(QStringLiteral("lenspostlink")).toString().isEmpty() &&
                        !pic.value(QStringLiteral("author")).toString().isEmpty();
            linked += pic.value(QStringLiteral("content")).toString().contains(QLatin1String("<a href="));
        }
        // Texts broken over lines: the raw body has a line break inside a quoted text.
        static const QRegularExpression brokenText(QStringLiteral("\"content\": \"[^\"]*\\n"));
        rawBreaks += brokenText.match(QString::fromUtf8(body)).hasMatch();
    }
    QVERIFY(web > 0);
    QVERIFY(copyright > 0);
    QVERIFY(credited > 0);
    QVERIFY(linked > 0);
    QVERIFY(rawBreaks > 0);
    QVERIFY(singles > 0);
}

// Every address in any answer, whether a whole text starting with "http" or a single-quoted href
// inside a text, must map to an existing file of the tree.
void tst_SampleContent::addressesResolveInsideTheTree()
{
    static const QRegularExpression href(QStringLiteral("href='([^']*)'"));
    QDirIterator it(tree() + QStringLiteral("/jiekou"), {QStringLiteral("*.html")}, QDir::Files,
                    QDirIterator::Subdirectories);
    int checked = 0;
    while (it.hasNext()) {
        const QString path = it.next();
        QString error;
        const QJsonObject answer = parseObject(cleanedAlbumBody(readAll(path)), &error);
        QVERIFY2(error.isEmpty(), qPrintable(path));
        QStringList texts;
        collectTexts(answer, texts);
        QStringList addresses;
        for (const QString& text : std::as_const(texts)) {
            // Only a text that starts with "http" counts as a whole address; an address inside
            // longer text is found through the href pattern.
            if (text.startsWith(QLatin1String("http")))
                addresses << text;
            for (auto m = href.globalMatch(text); m.hasNext();) {
                const QString link = m.next().captured(1);
                // mailto links are skipped because they name no file.
                if (!link.startsWith(QLatin1String("mailto:")))
                    addresses << link;
            }
        }
        for (const QString& address : std::as_const(addresses)) {
            const QString file = fileForUrl(address);
            QVERIFY2(!file.isEmpty(), qPrintable(path + QStringLiteral(": ") + address));
            QVERIFY2(QFileInfo(file).isFile(), qPrintable(path + QStringLiteral(": ") + address));
            ++checked;
        }
    }
    // The count keeps the test from passing when nothing was found to check.
    QVERIFY(checked > 100);
    // The share link is made by the application from the picture id.
    QVERIFY(QFileInfo(fileForUrl(kBase + QStringLiteral("/index.php/Share/index/id/300101"))).isFile());
    QVERIFY(QFileInfo(fileForUrl(kBase + QStringLiteral("/mbpreview/index.php"))).isFile());
}

void tst_SampleContent::photographs()
{
    const QDir dir(tree() + QStringLiteral("/images/photos"));
    const QFileInfoList photos = dir.entryInfoList({QStringLiteral("*.jpg")}, QDir::Files);
    // At least seven photographs exist.
    QVERIFY(photos.size() >= 7);
    int portrait = 0;
    for (const QFileInfo& info : photos) {
        QImageReader reader(info.filePath());
        QCOMPARE(reader.format(), QByteArray("jpeg"));
        const QSize size = reader.size();
        // Checked in either orientation: the long side at least 1280 and the short side at least
        // 960.
        QVERIFY2(std::max(size.width(), size.height()) >= 1280 &&
                     std::min(size.width(), size.height()) >= 960,
                 qPrintable(info.fileName()));
        // At least one photograph must be taller than wide.
        portrait += size.height() > size.width();
        // Textured like a photograph, not flat colour (which would compress to a few kilobytes).
        QVERIFY2(info.size() > 100 * 1024, qPrintable(info.fileName()));
    }
    QVERIFY(portrait > 0);
    // The splash, end-page and app images only need to load as images.
    for (const QString& ad : {QStringLiteral("ad/splash-640.jpg"), QStringLiteral("ad/splash-750.jpg"),
                              QStringLiteral("ad/endpage-1.jpg"), QStringLiteral("apps/app-1.png")})
        QVERIFY2(!QImage(tree() + QStringLiteral("/images/") + ad).isNull(), qPrintable(ad));
}

void tst_SampleContent::recommendations_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("empty");
    QTest::newRow("the list") << QStringLiteral("jiekou/recommend/ad1.html") << false;
    QTest::newRow("the empty list") << QStringLiteral("jiekou/recommend/ad0.html") << true;
}

void tst_SampleContent::recommendations()
{
    QFETCH(QString, path);
    QFETCH(bool, empty);
    QString error;
    const QJsonObject answer = parseObject(readAll(tree() + u'/' + path), &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    const QJsonArray apps = answer.value(QStringLiteral("ad")).toArray();
    // "total" is text: the client takes only the text "0" for none.
    QVERIFY(answer.value(QStringLiteral("total")).isString());
    QCOMPARE(answer.value(QStringLiteral("total")).toString(), QString::number(apps.size()));
    QCOMPARE(apps.isEmpty(), empty);
    for (const QJsonValue& v : apps) {
        const QJsonObject app = v.toObject();
        for (const char* key : {"id", "adtitle", "adimg", "adurl1", "adintroduce"})
            QVERIFY2(app.value(QLatin1String(key)).isString() &&
                         !app.value(QLatin1String(key)).toString().isEmpty(),
                     key);
        // The icon and the page it links to are part of the tree.
        QVERIFY(!QImage(fileForUrl(app.value(QStringLiteral("adimg")).toString())).isNull());
        QVERIFY(QFile::exists(fileForUrl(app.value(QStringLiteral("adurl1")).toString())));
    }
}

// Builds a private tree with one ordinary album, then again with the large albums, to check their
// answers and how much the tree grows.
void tst_SampleContent::largeAlbums()
{
    QTemporaryDir dir;
    const QString out = dir.path() + QStringLiteral("/content");
    QCOMPARE(ContentGenerator(kBase, 1).generate(out), ContentGenerator::Outcome::Written);
    int smallFiles = 0;
    // Counts every file, hidden ones included, of the one-album tree before the large albums are
    // added.
    for (QDirIterator it(out, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories); it.hasNext();
         it.next())
        ++smallFiles;
    // A tree without them is not taken as up to date.
    ContentGenerator generator(kBase, 1, true);
    QCOMPARE(generator.generate(out), ContentGenerator::Outcome::Written);
    QVERIFY2(generator.errorString().isEmpty(), qPrintable(generator.errorString()));
    // A second run with the same settings finds nothing to do.
    QCOMPARE(ContentGenerator(kBase, 1, true).generate(out), ContentGenerator::Outcome::UpToDate);

    // Listed after the other albums.
    QString error;
    const QJsonObject list = parseObject(readAll(out + QStringLiteral("/jiekou/mains/p1.html")), &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    // One ordinary album plus the two large ones.
    QCOMPARE(list.value(QStringLiteral("total")).toString(), QStringLiteral("3"));
    QStringList ids;
    for (const QJsonValue& album : list.value(QStringLiteral("album")).toArray()) {
        ids << album.toObject().value(QStringLiteral("id")).toString();
        QVERIFY(
            QFileInfo(fileForUrl(album.toObject().value(QStringLiteral("url")).toString(), out)).isFile());
    }
    // The ordinary album comes first, then the web album, then the long one.
    QCOMPARE(ids, (QStringList{QStringLiteral("3001"), QLatin1String(SampleCatalog::webAlbumId),
                               QLatin1String(SampleCatalog::longAlbumId)}));

    // Returns an empty array when the count does not match the pictures, so the size checks below
    // fail.
    const auto records = [&](const QString& folder, const char* id) {
        QString parseError;
        const QJsonObject answer =
            parseObject(cleanedAlbumBody(readAll(
                            out + QStringLiteral("/jiekou/%1/a%2.html").arg(folder, QLatin1String(id)))),
                        &parseError);
        const QJsonArray pictures = answer.value(QStringLiteral("picture")).toArray();
        return answer.value(QStringLiteral("counttotal")).toString() == QString::number(pictures.size())
                   ? pictures
                   : QJsonArray();
    };
    for (const QString& folder : {QStringLiteral("album"), QStringLiteral("albums")}) {
        // 100 web pages, each a page of the tree showing a photograph of the tree.
        const QJsonArray web = records(folder, SampleCatalog::webAlbumId);
        QCOMPARE(web.size(), SampleCatalog::webAlbumPages);
        QSet<QString> pages;
        for (const QJsonValue& v : web) {
            const QJsonObject pic = v.toObject();
            QCOMPARE(pic.value(QStringLiteral("type")).toString(), QStringLiteral("web"));
            const QString page = fileForUrl(pic.value(QStringLiteral("weburl")).toString(), out);
            QVERIFY2(QFileInfo(page).isFile(), qPrintable(page));
            // The set proves each web picture points to its own page.
            pages.insert(page);
            // Takes the first double-quoted img source of the page, which must map to a photograph
            // file.
            static const QRegularExpression image(QStringLiteral("<img src=\"([^\"]+)\""));
            const QString html = QString::fromUtf8(readAll(page));
            const auto shown = image.match(html);
            QVERIFY2(shown.hasMatch(), qPrintable(page));
            QVERIFY(QFileInfo(fileForUrl(shown.captured(1), out)).isFile());
        }
        QCOMPARE(pages.size(), SampleCatalog::webAlbumPages);

        // 10,000 pictures that show the tree's photographs again and again.
        const QJsonArray pictures = records(folder, SampleCatalog::longAlbumId);
        QCOMPARE(pictures.size(), SampleCatalog::longAlbumPictures);
        QSet<QString> pictureIds, thumbs;
        for (const QJsonValue& v : pictures) {
            const QJsonObject pic = v.toObject();
            QCOMPARE(pic.value(QStringLiteral("type")).toString(), QStringLiteral("pic"));
            pictureIds.insert(pic.value(QStringLiteral("id")).toString());
            thumbs.insert(pic.value(QStringLiteral("thumb")).toString());
        }
        QCOMPARE(pictureIds.size(), SampleCatalog::longAlbumPictures);
        // Pictures share thumbnails: there are no more distinct thumbnails than scenes.
        QVERIFY(thumbs.size() <= PhotoPainter::sceneCount);
        for (const QString& thumb : std::as_const(thumbs))
            QVERIFY(QFileInfo(fileForUrl(thumb, out)).isFile());
    }

    // The tree grows by the web pages, their share pages and the four answers, and by no file for
    // any of the 10,000 pictures.
    int largeFiles = 0;
    for (QDirIterator it(out, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories); it.hasNext();
         it.next())
        ++largeFiles;
    // With 100 web pages that is 100 pages plus 100 share pages plus 4, so 204 files more than the
    // one-album tree.
    QCOMPARE(largeFiles, smallFiles + 2 * SampleCatalog::webAlbumPages + 4);
}

// A tree already built for the same base and album count is left as it is.
void tst_SampleContent::upToDateTreeIsKept()
{
    QTemporaryDir dir;
    const QString out = dir.path() + QStringLiteral("/content");
    ContentGenerator generator(kBase, 1);
    QCOMPARE(generator.generate(out), ContentGenerator::Outcome::Written);
    // The same photograph comes out byte for byte the same in every run.
    QCOMPARE(readAll(out + QStringLiteral("/images/photos/p000.jpg")),
             readAll(tree() + QStringLiteral("/images/photos/p000.jpg")));

    // The up-to-date check does not notice a removed answer: the next run leaves the tree
    // untouched and the file stays missing.
    QFile::remove(out + QStringLiteral("/jiekou/online.html"));
    QCOMPARE(ContentGenerator(kBase, 1).generate(out), ContentGenerator::Outcome::UpToDate);
    QVERIFY(!QFile::exists(out + QStringLiteral("/jiekou/online.html"))); // untouched
    // Nothing is created beside the output folder.
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList{QStringLiteral("content")});
}

void tst_SampleContent::otherBaseRewritesTheTree()
{
    QTemporaryDir dir;
    const QString out = dir.path() + QStringLiteral("/content");
    QCOMPARE(ContentGenerator(kBase, 1).generate(out), ContentGenerator::Outcome::Written);
    const QString other = QStringLiteral("http://127.0.0.1:9911");
    // The same folder with another base counts as out of date and is written again.
    QCOMPARE(ContentGenerator(other, 1).generate(out), ContentGenerator::Outcome::Written);
    const QByteArray online = readAll(out + QStringLiteral("/jiekou/online.html"));
    // Every address of the old base is replaced, none left behind.
    QVERIFY(online.contains(other.toUtf8()));
    QVERIFY(!online.contains(kBase.toUtf8()));
    // The marker file records the base the tree was made for.
    QVERIFY(readAll(out + QLatin1String("/") + QLatin1String(ContentGenerator::markerName))
                .contains(other.toUtf8()));
    // No working or old folder is left beside the tree.
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList{QStringLiteral("content")});
}

// A folder that holds other files is not replaced: generation fails and leaves it exactly as it
// was.
void tst_SampleContent::refusesToReplaceForeignFolder()
{
    QTemporaryDir dir;
    QFile mine(dir.path() + QStringLiteral("/notes.txt"));
    QVERIFY(mine.open(QIODevice::WriteOnly));
    mine.write("keep me");
    mine.close();
    ContentGenerator generator(kBase, 1);
    QCOMPARE(generator.generate(dir.path()), ContentGenerator::Outcome::Failed);
    QVERIFY(!generator.errorString().isEmpty());
    QCOMPARE(readAll(mine.fileName()), QByteArray("keep me"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList{QStringLiteral("notes.txt")});
}

// Accepted bases are http or https with no trailing slash and none of the quote, apostrophe, space
// or backslash characters; an empty base is refused.
void tst_SampleContent::baseAddresses_data()
{
    QTest::addColumn<QString>("base");
    QTest::addColumn<bool>("valid");
    QTest::newRow("loopback with port") << QStringLiteral("http://127.0.0.1:8642") << true;
    QTest::newRow("https with path") << QStringLiteral("https://example.com/content") << true;
    QTest::newRow("trailing slash") << QStringLiteral("http://127.0.0.1:8642/") << false;
    QTest::newRow("quote") << QStringLiteral("http://127.0.0.1/a\"b") << false;
    QTest::newRow("apostrophe") << QStringLiteral("http://127.0.0.1/a'b") << false;
    QTest::newRow("space") << QStringLiteral("http://127.0.0.1/a b") << false;
    QTest::newRow("backslash") << QStringLiteral("http://127.0.0.1/a\\b") << false;
    QTest::newRow("other scheme") << QStringLiteral("javascript:alert(1)") << false;
    QTest::newRow("empty") << QString() << false;
}

void tst_SampleContent::baseAddresses()
{
    QFETCH(QString, base);
    QFETCH(bool, valid);
    QCOMPARE(ContentGenerator::isValidBase(base), valid);
    // A refused base fails before the output folder is made.
    if (!valid) {
        QTemporaryDir dir;
        ContentGenerator generator(base, 1);
        QCOMPARE(generator.generate(dir.path() + QStringLiteral("/content")),
                 ContentGenerator::Outcome::Failed);
        QVERIFY(!QFile::exists(dir.path() + QStringLiteral("/content")));
    }
}

void tst_SampleContent::serves_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("contentType");
    // An empty file means the body is not compared; an empty content type means the header is not
    // checked.
    QTest::addColumn<QString>("file"); // the file whose bytes come back, relative to the tree

    const QString html = QStringLiteral("text/html; charset=utf-8");
    QTest::newRow("list page") << QStringLiteral("/jiekou/mains/p1.html") << 200 << html
                               << QStringLiteral("jiekou/mains/p1.html");
    QTest::newRow("album") << QStringLiteral("/jiekou/album/a3001.html") << 200 << html
                           << QStringLiteral("jiekou/album/a3001.html");
    QTest::newRow("photo") << QStringLiteral("/images/photos/p000.jpg") << 200 << QStringLiteral("image/jpeg")
                           << QStringLiteral("images/photos/p000.jpg");
    QTest::newRow("icon") << QStringLiteral("/images/apps/app-1.png") << 200 << QStringLiteral("image/png")
                          << QStringLiteral("images/apps/app-1.png");
    // Served from share/<id>.html, the same mapping fileForUrl applies.
    QTest::newRow("share page") << QStringLiteral("/index.php/Share/index/id/300101") << 200 << html
                                << QStringLiteral("share/300101.html");
    QTest::newRow("end-of-album page")
        << QStringLiteral("/mbpreview/index.php") << 200 << html << QStringLiteral("mbpreview/index.html");
    QTest::newRow("unknown share id")
        << QStringLiteral("/index.php/Share/index/id/999999") << 404 << html << QString();
    QTest::newRow("missing file") << QStringLiteral("/jiekou/main/p9.html") << 404 << html << QString();
    // Requests that climb out of the root: their content type is not checked.
    QTest::newRow("dot-dot") << QStringLiteral("/../outside.txt") << 404 << QString() << QString();
    QTest::newRow("encoded dot-dot") << QStringLiteral("/%2e%2e/outside.txt") << 404 << QString()
                                     << QString();
    QTest::newRow("dot-dot in share id")
        << QStringLiteral("/index.php/Share/index/id/..%2F..%2Foutside") << 404 << QString() << QString();
}

void tst_SampleContent::serves()
{
    QFETCH(QString, path);
    QFETCH(int, status);
    QFETCH(QString, contentType);
    QFETCH(QString, file);

    // A new client on the shared server's port for each row.
    httplib::Client client("127.0.0.1", m_server->port());
    const auto res = client.Get(path.toStdString());
    QVERIFY(res);
    // For 404 rows any status other than 200 passes, as long as the body does not carry the text
    // of outside.txt.
    if (status == 404)
        QVERIFY2(res->status != 200 && res->body.find("secret") == std::string::npos,
                 std::to_string(res->status).c_str());
    else
        QCOMPARE(res->status, status);
    if (!contentType.isEmpty())
        QCOMPARE(QString::fromStdString(res->get_header_value("Content-Type")), contentType);
    // The body must equal the file byte for byte.
    if (!file.isEmpty())
        QCOMPARE(QByteArray::fromStdString(res->body), readAll(tree() + u'/' + file));
}

void tst_SampleContent::compression_data()
{
    QTest::addColumn<QString>("accepted");
    QTest::addColumn<QString>("encoding");
    // When gzip is offered with brotli, gzip is chosen.
    QTest::newRow("gzip and brotli: gzip") << QStringLiteral("gzip, deflate, br") << QStringLiteral("gzip");
    // Brotli alone gets an uncompressed answer.
    QTest::newRow("brotli alone: none") << QStringLiteral("br") << QString();
    QTest::newRow("nothing named") << QString() << QString();
}

// The album answer is fetched with different Accept-Encoding headers and must come back in the
// expected encoding.
void tst_SampleContent::compression()
{
    // Never brotli, whose slowest setting the server would use: seconds for a long album's answer.
    QFETCH(QString, accepted);
    QFETCH(QString, encoding);
    httplib::Client client("127.0.0.1", m_server->port());
    httplib::Headers headers;
    if (!accepted.isEmpty())
        headers.emplace("Accept-Encoding", accepted.toStdString());
    const QString file = QStringLiteral("jiekou/albums/a3001.html");
    // The body must equal the file even when it came gzip-encoded, which holds only after the
    // client has decoded it.
    const auto res = client.Get("/" + file.toStdString(), headers);
    QVERIFY(res);
    QCOMPARE(res->status, 200);
    // A missing header reads as an empty string, which matches the rows that expect no encoding.
    QCOMPARE(QString::fromStdString(res->get_header_value("Content-Encoding")), encoding);
    QCOMPARE(QByteArray::fromStdString(res->body), readAll(tree() + u'/' + file));
}

void tst_SampleContent::refusesTakenPortAndMissingRoot()
{
    ContentServer second(tree().toStdString());
    // The shared server already holds this port, so binding to it fails and sets an error text.
    QVERIFY(!second.bind(m_server->port()));
    QVERIFY(!second.errorString().empty());

    ContentServer nowhere((m_dir.path() + QStringLiteral("/no-such-folder")).toStdString());
    // A root that does not exist makes bind fail even on a free port.
    QVERIFY(!nowhere.bind(0));
}

QTEST_MAIN(tst_SampleContent)
#include "tst_contentserver.moc"
