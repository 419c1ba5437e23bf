/*
 * Builds the sample content tree from the SampleCatalog and the fixed advertisement and app
 * tables, then swaps the tree into place. generate checks the base address and the marker file,
 * and refuses to overwrite folders it did not make. It writes everything into a hidden working
 * folder beside the target through writeTree, adds the marker last, and renames the folder over
 * the target. The old tree is kept aside until that rename succeeds. writeTree runs four writers
 * in turn (JSON answers, HTML pages, advertisement images and photographs), each recording its
 * first error through fail. Every address inside the content comes from url and the one base
 * address, and the 1-based positions in the ad and app tables name the files that answers, pages
 * and images must agree on.
 */
#include "ContentGenerator.h"

#include "AdPainter.h"
#include "PhotoPainter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QtConcurrent/QtConcurrentMap>

#include <numeric>

namespace {

// One end-of-album advertisement. The id goes into the end-page answer, and the headline and
// subline are painted onto the poster and repeated on its landing page. The scene picks the
// photograph under the poster, and through int(scene) + 7 also the photograph shown on the landing
// page.
struct EndPageAd
{
    QString id;
    QString headline;
    QString subline;
    PhotoPainter::Scene scene;
};

// The 1-based position of each entry names images/ad/endpage-n.jpg and pages/ad-end-n.html.
// writeAnswers, writePages and writeAdImages all walk this array in order, so reordering it
// renumbers all three together, and its length becomes the answer's "total".
const EndPageAd kEndPageAds[] = {
    {QStringLiteral("501"), QStringLiteral("精选壁纸 每日更新"), QStringLiteral("高清风光壁纸，适配各种屏幕"),
     PhotoPainter::Mountains},
    {QStringLiteral("502"), QStringLiteral("摄影课堂"), QStringLiteral("零基础学会构图与用光"),
     PhotoPainter::Flowers},
    {QStringLiteral("503"), QStringLiteral("旅行摄影线路"), QStringLiteral("跟着摄影师去看星空与沙漠"),
     PhotoPainter::NightSky},
};

// One recommended application. The colour and glyph are painted into its icon, while the title and
// introduce text go into the recommendation answer and onto its page.
struct RecommendedApp
{
    QString id;
    QString title;
    QString introduce;
    QColor colour;
    QString glyph;
};

// As with the end-page ads, the 1-based position names images/apps/app-n.png and pages/app-n.html,
// and the entry count (six here) is written as the recommendation "total".
const RecommendedApp kApps[] = {
    {QStringLiteral("701"), QStringLiteral("晴空相机"), QStringLiteral("拍出通透的天空，一键调色"),
     QColor(0x3b, 0x8e, 0xd0), QStringLiteral("晴")},
    {QStringLiteral("702"), QStringLiteral("旅途笔记"), QStringLiteral("用照片和文字记录每一段旅程"),
     QColor(0xe0, 0x8a, 0x2e), QStringLiteral("旅")},
    {QStringLiteral("703"), QStringLiteral("星图"), QStringLiteral("认识夜空中的每一颗星"),
     QColor(0x2c, 0x2f, 0x6b), QStringLiteral("星")},
    {QStringLiteral("704"), QStringLiteral("花园日历"), QStringLiteral("花期提醒与养护小贴士"),
     QColor(0xd0, 0x4f, 0x7a), QStringLiteral("花")},
    {QStringLiteral("705"), QStringLiteral("潮汐表"), QStringLiteral("沿海潮汐时刻一目了然"),
     QColor(0x1f, 0x8a, 0x8a), QStringLiteral("潮")},
    {QStringLiteral("706"), QStringLiteral("静心白噪音"), QStringLiteral("雨声、海浪与森林的声音，帮你入睡"),
     QColor(0x5b, 0x8c, 0x3a), QStringLiteral("静")},
};

// Splash pictures sized like the advertisement area: the screen's width by 1.2 of it on 640 x 960
// screens and by 1.4 of it on the others.
const QSize kSplashSmall(640, 768);
// 640 × 1.2 = 768 and 750 × 1.4 = 1050. These are saved as splash-640.jpg and splash-750.jpg,
// which the splash answer lists as adimg2 and adimg3.
const QSize kSplashLarge(750, 1050);
// End-page pictures fill a panel 1.46 times as high as it is wide.
const QSize kEndPageSize(600, 876);

// Hashes the UTF-8 bytes of the text with 32-bit FNV-1a and prints the result as exactly eight
// lowercase hex digits. It takes no seed, so a picture id always yields the same "encoded" value
// from run to run.
QString fnv1a(const QString& text)
{
    quint32 h = 2166136261u;
    for (const char c : text.toUtf8()) {
        // char may be signed; the quint8 cast keeps bytes of 0x80 and above, which every Chinese
        // character has in UTF-8, from sign-extending into the XOR.
        h ^= quint8(c);
        // The product wraps modulo 2^32 because h is an unsigned 32-bit value, which the hash
        // relies on.
        h *= 16777619u;
    }
    // Width 8, base 16 and '0' padding make a value such as 0xabc come out as "00000abc".
    return QStringLiteral("%1").arg(h, 8, 16, QLatin1Char('0'));
}

// Formats a size as width, "x", height; kSplashSmall gives "640x768".
QString sizeText(QSize size)
{
    return QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
}

// Wraps a body of ready markup in a complete UTF-8 page. Only the title is HTML-escaped; the body
// goes in as given. dark switches to the black background that the end-of-album page uses.
QString htmlPage(const QString& title, const QString& body, bool dark = false)
{
    const QString colours = dark ? QStringLiteral("background:#000;color:#eee;")
                                 : QStringLiteral("background:#f4f4f4;color:#222;");
    // The three-argument arg fills %1 to %3 in one pass, so markup already in the body is not
    // rescanned for placeholders. The "100%" in the style sheet is left alone, since a percent
    // sign not followed by a digit is no placeholder.
    return QStringLiteral(
               "<!DOCTYPE html>\n<html lang=\"zh-CN\">\n<head>\n<meta charset=\"utf-8\">\n"
               "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
               "<title>%1</title>\n<style>\n"
               "body{margin:0;padding:16px;font-family:sans-serif;line-height:1.6;%2}\n"
               "h1{font-size:22px;margin:8px 0 12px}\nimg{max-width:100%;height:auto;border-radius:4px}\n"
               "a{color:#e8742a}\n.card{margin:12px "
               "0;padding:12px;border-radius:6px;background:rgba(128,128,128,.12)}\n"
               "</style>\n</head>\n<body>\n%3\n</body>\n</html>\n")
        .arg(title.toHtmlEscaped(), colours, body);
}

} // namespace

// The album count is clamped to 1..SampleCatalog::maxAlbums (0 becomes 1) before the catalog is
// built. m_catalog is initialised from m_albums, which works because m_albums is declared before
// m_catalog in the class.
ContentGenerator::ContentGenerator(const QString& base, int albums, bool largeAlbums)
    : m_base(base), m_albums(std::clamp(albums, 1, SampleCatalog::maxAlbums)), m_largeAlbums(largeAlbums),
      m_catalog(base, m_albums, largeAlbums)
{
}

bool ContentGenerator::isValidBase(const QString& base)
{
    static const QRegularExpression pattern(
        QStringLiteral("^https?://[A-Za-z0-9.\\-]+(:[0-9]{1,5})?(/[A-Za-z0-9._~\\-]+)*$"));
    return pattern.match(base).hasMatch();
}

// Holds the version, the base, the clamped album count and the large-album flag, one per line.
// Changing any of them makes generate rebuild instead of answering UpToDate.
QString ContentGenerator::marker() const
{
    return QStringLiteral("generator %1\nbase %2\nalbums %3\nlarge albums %4\n")
        .arg(version)
        .arg(m_base)
        .arg(m_albums)
        .arg(m_largeAlbums ? QStringLiteral("yes") : QStringLiteral("no"));
}

// Keeps only the first message, so follow-on failures cannot hide the cause. It returns false so
// that callers can write "return fail(...)".
bool ContentGenerator::fail(const QString& message)
{
    if (m_error.isEmpty())
        m_error = message;
    return false;
}

ContentGenerator::Outcome ContentGenerator::generate(const QString& outDir)
{
    // fail keeps only the first message, so a message left from an earlier run would otherwise
    // mask this run's error.
    m_error.clear();
    if (!isValidBase(m_base)) {
        fail(QStringLiteral("not a usable base address: %1").arg(m_base));
        return Outcome::Failed;
    }
    // Cleaning the absolute path drops a trailing slash and any ".." segments, so
    // target.fileName() below is the folder's own name; for example, "out/tree/" becomes
    // ".../out/tree" with the name "tree".
    const QFileInfo target(QDir::cleanPath(QDir(outDir).absolutePath()));
    const QString targetPath = target.absoluteFilePath();

    QFile existingMarker(targetPath + u'/' + QLatin1String(markerName));
    const bool hasMarker = existingMarker.exists();
    // The existing tree is kept only when the marker exists, can be read and matches marker() byte
    // for byte. Any other version, base, album count or flag falls through to a full rewrite.
    if (hasMarker && existingMarker.open(QIODevice::ReadOnly) &&
        QString::fromUtf8(existingMarker.readAll()) == marker())
        return Outcome::UpToDate;
    // The file is closed before the folder holding it may be renamed.
    existingMarker.close();

    if (target.exists() && !target.isDir()) {
        fail(QStringLiteral("%1 exists and is not a folder").arg(targetPath));
        return Outcome::Failed;
    }
    // Never replace a folder this generator did not make.
    if (target.exists() && !hasMarker &&
        !QDir(targetPath).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) {
        fail(QStringLiteral("%1 is not empty and holds no sample content; refusing to replace it")
                 .arg(targetPath));
        return Outcome::Failed;
    }
    // The parent is created so that the working folder can sit beside the target. Being in the
    // same parent keeps the final rename within one folder.
    const QString parentPath = target.absolutePath();
    if (!QDir().mkpath(parentPath)) {
        fail(QStringLiteral("cannot create %1").arg(parentPath));
        return Outcome::Failed;
    }

    // QTemporaryDir replaces the XXXXXX with random characters, so target /srv/tree gets a hidden
    // /srv/.tree.partial-XXXXXX sibling. The folder is removed on every early return below, so a
    // failed run leaves no partial tree behind.
    QTemporaryDir work(parentPath + QStringLiteral("/.") + target.fileName() +
                       QStringLiteral(".partial-XXXXXX"));
    if (!work.isValid()) {
        fail(QStringLiteral("cannot create a working folder in %1: %2").arg(parentPath, work.errorString()));
        return Outcome::Failed;
    }
    // writeTree has already recorded the error through fail, and work's destructor deletes the
    // half-written folder.
    if (!writeTree(work.path()))
        return Outcome::Failed;
    // The working folder is private while it is written; the finished tree is readable like any other.
    QFile::setPermissions(work.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                           QFileDevice::ExeOwner | QFileDevice::ReadGroup |
                                           QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                           QFileDevice::ExeOther);
    // The marker goes last: only a whole tree carries it.
    if (!writeFile(work.path(), QLatin1String(markerName), marker().toUtf8()))
        return Outcome::Failed;

    // The old tree moves to a hidden name that ends with the text after the last hyphen of the
    // working folder's name, so the two leftovers of one run can be matched.
    QString oldPath;
    if (target.exists()) {
        oldPath = parentPath + QStringLiteral("/.") + target.fileName() + QStringLiteral(".old-") +
                  QFileInfo(work.path()).fileName().section(u'-', -1);
        // If this rename fails, nothing has been moved yet and the old tree stays where it was.
        if (!QDir().rename(targetPath, oldPath)) {
            fail(QStringLiteral("cannot move the old tree %1 aside").arg(targetPath));
            return Outcome::Failed;
        }
    }
    // If the new tree cannot take the target's name, the old tree is moved back so that the target
    // keeps its previous content.
    if (!QDir().rename(work.path(), targetPath)) {
        if (!oldPath.isEmpty())
            QDir().rename(oldPath, targetPath);
        fail(QStringLiteral("cannot move the new tree into %1").arg(targetPath));
        return Outcome::Failed;
    }
    // work.path() now names the published tree, so auto-removal must be switched off or the
    // destructor would delete it.
    work.setAutoRemove(false);
    // The old tree is deleted only after the new one is in place. Between the two renames, the
    // target path briefly does not exist.
    if (!oldPath.isEmpty())
        QDir(oldPath).removeRecursively();
    // Written is reported only once the marked tree has been moved into place.
    return Outcome::Written;
}

bool ContentGenerator::writeTree(const QString& root)
{
    // The && chain stops at the first writer that fails. That writer has already recorded its
    // message through fail.
    return writeAnswers(root) && writePages(root) && writeAdImages(root) && writePhotos(root);
}

QString ContentGenerator::url(const QString& relativePath) const
{
    return m_base + u'/' + relativePath;
}

QString ContentGenerator::photoPath(int photo)
{
    // Numbers are zero-padded to at least three digits: photo 7 gives images/photos/p007.jpg, and
    // photo 1234 gives p1234.jpg.
    return QStringLiteral("images/photos/p%1.jpg").arg(photo, 3, 10, QLatin1Char('0'));
}

// Creates any missing folders, then writes through QSaveFile so that the file appears whole on
// commit or not at all. A short write counts as a failure just like an open or commit error.
bool ContentGenerator::writeFile(const QString& root, const QString& relativePath, const QByteArray& data)
{
    const QString path = root + u'/' + relativePath;
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return fail(QStringLiteral("cannot create the folder of %1").arg(path));
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit())
        return fail(QStringLiteral("cannot write %1: %2").arg(path, file.errorString()));
    return true;
}

bool ContentGenerator::writeJson(const QString& root, const QString& relativePath, const JsonValue& value,
                                 bool albumBody)
{
    // Album bodies are indented with tabs, which the album reader deletes; the other answers are read
    // as they come, so they use plain spaces and carry no raw control characters inside texts.
    const auto text = value.toJson(albumBody ? QByteArray("\t") : QByteArray("  "), albumBody);
    // An empty result from toJson is reported as a text that would need an escape sequence, and
    // nothing is written for that path.
    if (!text)
        return fail(QStringLiteral("%1 would need an escape sequence").arg(relativePath));
    return writeFile(root, relativePath, *text);
}

// page is 1-based and holds up to albumsPerPage albums. total counts the whole catalog, and
// numbers are written as texts.
JsonValue ContentGenerator::albumListPage(int page, bool simplified) const
{
    const auto& albums = m_catalog.albums();
    JsonValue list = JsonValue::array();
    // With 42 albums, page 3 starts at index (3 − 1) × 15 = 30.
    const int first = (page - 1) * albumsPerPage;
    // The min bound makes the last page short: page 3 of 42 albums runs from 30 to 41 and holds 12
    // entries. A page past the end yields an empty list.
    for (int k = first; k < std::min(int(albums.size()), first + albumsPerPage); ++k) {
        const auto& album = albums[size_t(k)];
        list.append(
            JsonValue::object()
                .insert(QStringLiteral("id"), JsonValue::text(album.id))
                .insert(QStringLiteral("title"), JsonValue::text(album.title.in(simplified)))
                .insert(QStringLiteral("url"), JsonValue::text(url(photoPath(album.cover))))
                .insert(QStringLiteral("adshow"),
                        JsonValue::text(album.adshow ? QStringLiteral("YES") : QStringLiteral("NO"))));
    }
    return JsonValue::object()
        .insert(QStringLiteral("total"), JsonValue::text(QString::number(albums.size())))
        .insert(QStringLiteral("page"), JsonValue::text(QString::number(page)))
        .insert(QStringLiteral("album"), std::move(list));
}

JsonValue ContentGenerator::albumAnswer(const SampleCatalog::Album& album, bool simplified) const
{
    JsonValue pictures = JsonValue::array();
    for (const auto& pic : album.pictures) {
        const QString image = url(photoPath(pic.photo));
        pictures.append(
            JsonValue::object()
                .insert(QStringLiteral("id"), JsonValue::text(pic.id))
                .insert(QStringLiteral("title"), JsonValue::text(pic.title.in(simplified)))
                .insert(QStringLiteral("content"), JsonValue::text(pic.content.in(simplified)))
                .insert(QStringLiteral("url"), JsonValue::text(image))
                .insert(QStringLiteral("author"), JsonValue::text(pic.author.in(simplified)))
                .insert(QStringLiteral("thumb"), JsonValue::text(image))
                .insert(QStringLiteral("type"),
                        JsonValue::text(pic.web ? QStringLiteral("web") : QStringLiteral("pic")))
                .insert(QStringLiteral("weburl"), JsonValue::text(pic.web ? url(pic.webPath) : QString()))
                .insert(QStringLiteral("albumid"), JsonValue::text(album.id))
                .insert(QStringLiteral("size"),
                        JsonValue::text(sizeText(SampleCatalog::sizeOfPhoto(pic.photo))))
                .insert(QStringLiteral("encoded"), JsonValue::text(fnv1a(pic.id)))
                .insert(QStringLiteral("lenspostlink"),
                        JsonValue::text(
                            pic.photographer > 0
                                ? url(QStringLiteral("pages/photographer-%1.html").arg(pic.photographer))
                                : QString()))
                .insert(QStringLiteral("copyright"),
                        JsonValue::text(pic.copyright ? url(QStringLiteral("pages/copyright.html"))
                                                      : QString())));
    }
    // counttotal is the picture count written as text, like the other counts in these answers.
    return JsonValue::object()
        .insert(QStringLiteral("counttotal"), JsonValue::text(QString::number(album.pictures.size())))
        .insert(QStringLiteral("picture"), std::move(pictures));
}

bool ContentGenerator::writeAnswers(const QString& root)
{
    const int albumCount = int(m_catalog.albums().size());
    // This is a ceiling division: 42 albums give (42 + 14) / 15 = 3 pages.
    const int pages = (albumCount + albumsPerPage - 1) / albumsPerPage;
    for (int page = 1; page <= pages; ++page) {
        // Every list page is written twice, under main with simplified false and under mains with
        // simplified true.
        if (!writeJson(root, QStringLiteral("jiekou/main/p%1.html").arg(page), albumListPage(page, false),
                       false) ||
            !writeJson(root, QStringLiteral("jiekou/mains/p%1.html").arg(page), albumListPage(page, true),
                       false))
            return false;
    }
    // Each album answer is written as an album body, so it is tab-indented; like the list pages,
    // it goes under album and albums for the two text variants.
    for (const auto& album : m_catalog.albums()) {
        if (!writeJson(root, QStringLiteral("jiekou/album/a%1.html").arg(album.id), albumAnswer(album, false),
                       true) ||
            !writeJson(root, QStringLiteral("jiekou/albums/a%1.html").arg(album.id), albumAnswer(album, true),
                       true))
            return false;
    }

    const JsonValue online =
        JsonValue::object()
            .insert(QStringLiteral("laiyuan"), JsonValue::text(QStringLiteral("Lumivista 图库")))
            .insert(QStringLiteral("laiyuanurl"), JsonValue::text(url(QStringLiteral("pages/source.html"))))
            .insert(QStringLiteral("laiyuanjieshao"),
                    JsonValue::text(QStringLiteral(" 提供图片，转载请注明出处。")))
            .insert(QStringLiteral("adeshonum"), JsonValue::text(QStringLiteral("3")));
    // These image names must match the ones writeAdImages saves. TimeOut is the one field here
    // written as a number rather than a text.
    const JsonValue splash =
        JsonValue::object()
            .insert(QStringLiteral("adimg2"),
                    JsonValue::text(url(QStringLiteral("images/ad/splash-640.jpg"))))
            .insert(QStringLiteral("adimg3"),
                    JsonValue::text(url(QStringLiteral("images/ad/splash-750.jpg"))))
            .insert(QStringLiteral("adurl"), JsonValue::text(url(QStringLiteral("pages/ad-splash.html"))))
            .insert(QStringLiteral("TimeOut"), JsonValue::number(3));
    // n counts from 1 so that the image and page names line up with writeAdImages and writePages.
    JsonValue endAds = JsonValue::array();
    int n = 0;
    for (const auto& ad : kEndPageAds) {
        ++n;
        endAds.append(JsonValue::object()
                          .insert(QStringLiteral("id"), JsonValue::text(ad.id))
                          .insert(QStringLiteral("adimg1"),
                                  JsonValue::text(url(QStringLiteral("images/ad/endpage-%1.jpg").arg(n))))
                          .insert(QStringLiteral("adurl"),
                                  JsonValue::text(url(QStringLiteral("pages/ad-end-%1.html").arg(n)))));
    }
    // The total is derived from the table, so adding an entry changes it to match.
    const JsonValue endPage =
        JsonValue::object()
            .insert(QStringLiteral("total"), JsonValue::text(QString::number(std::size(kEndPageAds))))
            .insert(QStringLiteral("ad"), std::move(endAds));
    JsonValue apps = JsonValue::array();
    n = 0;
    for (const auto& app : kApps) {
        ++n;
        apps.append(JsonValue::object()
                        .insert(QStringLiteral("id"), JsonValue::text(app.id))
                        .insert(QStringLiteral("adtitle"), JsonValue::text(app.title))
                        .insert(QStringLiteral("adimg"),
                                JsonValue::text(url(QStringLiteral("images/apps/app-%1.png").arg(n))))
                        .insert(QStringLiteral("adurl1"),
                                JsonValue::text(url(QStringLiteral("pages/app-%1.html").arg(n))))
                        .insert(QStringLiteral("adintroduce"), JsonValue::text(app.introduce)));
    }
    // All apps fit on one page, so page and pagecount are both 1.
    const JsonValue recommend =
        JsonValue::object()
            .insert(QStringLiteral("total"), JsonValue::text(QString::number(std::size(kApps))))
            .insert(QStringLiteral("page"), JsonValue::number(1))
            .insert(QStringLiteral("pagecount"), JsonValue::number(1))
            .insert(QStringLiteral("ad"), std::move(apps));
    // The same answer with nothing to recommend, at an address of its own for the empty list.
    const JsonValue noRecommendation =
        JsonValue::object()
            .insert(QStringLiteral("total"), JsonValue::text(QStringLiteral("0")))
            .insert(QStringLiteral("page"), JsonValue::number(1))
            .insert(QStringLiteral("pagecount"), JsonValue::number(0))
            .insert(QStringLiteral("ad"), JsonValue::array());
    // The && chain stops at the first failed write, leaving that failure's message in m_error.
    return writeJson(root, QStringLiteral("jiekou/online.html"), online, false) &&
           writeJson(root, QStringLiteral("jiekou/ad/ad.html"), splash, false) &&
           writeJson(root, QStringLiteral("jiekou/endpage/ad1.html"), endPage, false) &&
           writeJson(root, QStringLiteral("jiekou/recommend/ad1.html"), recommend, false) &&
           writeJson(root, QStringLiteral("jiekou/recommend/ad0.html"), noRecommendation, false);
}

bool ContentGenerator::writePages(const QString& root)
{
    // Every page goes through htmlPage and writeFile, so a failed write records its message
    // through fail.
    const auto page = [&](const QString& path, const QString& title, const QString& body, bool dark = false) {
        return writeFile(root, path, htmlPage(title, body, dark).toUtf8());
    };
    // The photo index is reduced modulo photoCount, so any number links an existing photograph;
    // with 40 photographs, img(45) links p005.jpg.
    const auto img = [&](int photo) {
        return QStringLiteral("<img src=\"%1\" alt=\"\">")
            .arg(url(photoPath(photo % m_catalog.photoCount())));
    };

    // Each later write is guarded by ok &&, so after the first failure the remaining pages are
    // skipped and the first message stands.
    bool ok =
        page(QStringLiteral("pages/source.html"), QStringLiteral("Lumivista 图库"),
             QStringLiteral(
                 "<h1>Lumivista 图库</h1><p>这里收录的照片均由摄影师授权发布。转载请注明作者与出处。</p>%1")
                 .arg(img(0)));
    ok = ok &&
         page(QStringLiteral("pages/copyright.html"), QStringLiteral("版权声明"),
              QStringLiteral(
                  "<h1>版权声明</h1><p>本图片版权归原作者所有，未经许可不得用于商业用途。</p>"
                  "<p>如需授权，请联系 <a href=\"mailto:photos@example.com\">photos@example.com</a>。</p>"));
    ok =
        ok &&
        page(QStringLiteral("pages/ad-splash.html"), QStringLiteral("Lumivista 摄影季"),
             QStringLiteral("<h1>Lumivista 摄影季</h1>%1<p>秋季摄影大赛火热征稿中，优秀作品将在首页展示。</p>"
                            "<p><a href=\"%2\">阅读参赛指南</a></p>")
                 .arg(img(3), url(QStringLiteral("pages/story-1.html"))));
    // The 1-based n matches the adurl entries of the end-page answer.
    int n = 0;
    for (const auto& ad : kEndPageAds) {
        ++n;
        ok = ok && page(QStringLiteral("pages/ad-end-%1.html").arg(n), ad.headline,
                        QStringLiteral("<h1>%1</h1><p>%2</p>%3")
                            .arg(ad.headline, ad.subline, img(int(ad.scene) + 7)));
    }
    n = 0;
    for (const auto& app : kApps) {
        ++n;
        ok = ok &&
             page(QStringLiteral("pages/app-%1.html").arg(n), app.title,
                  QStringLiteral("<h1>%1</h1><img src=\"%2\" alt=\"\" width=\"96\" height=\"96\"><p>%3</p>")
                      .arg(app.title, url(QStringLiteral("images/apps/app-%1.png").arg(n)), app.introduce));
    }
    // Web page w shows photos w × 5 and w × 5 + 2, so page 2 shows photos 10 and 12, before
    // wrapping.
    for (int w = 1; w <= SampleCatalog::webPageCount; ++w) {
        const QString title = SampleCatalog::webPageTitle(w).simplified;
        ok = ok &&
             page(QStringLiteral("pages/web-%1.html").arg(w), title,
                  QStringLiteral(
                      "<h1>%1</h1>%2<div class=\"card\"><p>日出前后和日落前后的一小时，光线柔和、色温偏暖，"
                      "是拍摄风光的好时机。提前到达、观察光线的方向，再决定构图。</p></div>%3"
                      "<div class=\"card\"><p>更多内容请看<a href=\"%4\">摄影游记</a>。</p></div>")
                      .arg(title, img(w * 5), img(w * 5 + 2), url(QStringLiteral("pages/story-1.html"))));
    }
    // The stories link one to the next, from story-1 through story-2 to story-3. The splash ad
    // page and the web pages link story-1.
    ok = ok && page(QStringLiteral("pages/story-1.html"), QStringLiteral("湖边三日"),
                    QStringLiteral(
                        "<h1>湖边三日</h1>%1<p>第一天傍晚到达湖边，云层很厚。第二天清晨终于等到了晴天。</p>"
                        "<p>下一篇：<a href=\"%2\">山顶看星星</a></p>")
                        .arg(img(7), url(QStringLiteral("pages/story-2.html"))));
    ok = ok && page(QStringLiteral("pages/story-2.html"), QStringLiteral("山顶看星星"),
                    QStringLiteral("<h1>山顶看星星</h1>%1<p>夜里气温降到零下，银河从山脊上升起。</p>"
                                   "<p><a href=\"%2\" target=\"_blank\">在新窗口打开：器材清单</a></p>")
                        .arg(img(6), url(QStringLiteral("pages/story-3.html"))));
    ok = ok && page(QStringLiteral("pages/story-3.html"), QStringLiteral("器材清单"),
                    QStringLiteral(
                        "<h1>器材清单</h1><ul><li>相机与广角镜头</li><li>三脚架</li><li>头灯（红光模式）</li>"
                        "<li>备用电池</li></ul>"));
    n = 0;
    // Each file is numbered by its 1-based position in photographers(), while album answers link
    // pages/photographer-<number> from each picture's photographer field. Photographer k's page
    // shows photos 3k and 3k + 1.
    for (const auto& person : SampleCatalog::photographers()) {
        ++n;
        ok = ok && page(QStringLiteral("pages/photographer-%1.html").arg(n), person.simplified,
                        QStringLiteral("<h1>摄影师：%1</h1><p>热爱风光与旅行摄影。</p>%2%3")
                            .arg(person.simplified, img(n * 3), img(n * 3 + 1)));
    }

    // The end-of-album page: dark, like the viewer around it.
    QString cards;
    // Each card links an end-page ad's landing page and shows its poster, numbered the same way as
    // in writeAnswers.
    n = 0;
    for (const auto& ad : kEndPageAds) {
        ++n;
        cards += QStringLiteral(
                     "<div class=\"card\"><a href=\"%1\"><img src=\"%2\" alt=\"\"></a><p>%3</p></div>\n")
                     .arg(url(QStringLiteral("pages/ad-end-%1.html").arg(n)),
                          url(QStringLiteral("images/ad/endpage-%1.jpg").arg(n)), ad.headline);
    }
    // dark is true here, giving the black background. The server answers /mbpreview/index.php with
    // this file.
    ok = ok && page(QStringLiteral("mbpreview/index.html"), QStringLiteral("更多精彩"),
                    QStringLiteral("<h1>看完了，还有更多精彩</h1>\n%1").arg(cards), true);

    // The web-page album's pages: small, each with a photograph of the tree.
    for (const auto& album : m_catalog.albums()) {
        // Only the album whose id equals webAlbumId has its web pages written. Each page lands at
        // pic.webPath, the same path that albumAnswer turns into weburl.
        if (album.id != QLatin1String(SampleCatalog::webAlbumId))
            continue;
        for (const auto& pic : album.pictures) {
            const QString title = pic.title.simplified;
            // The first arg fills %1 to %3, and the second arg fills the remaining %4 with the
            // album's page count.
            ok = ok && page(pic.webPath, title,
                            QStringLiteral("<h1>%1</h1>%2<div class=\"card\"><p>%3</p></div>"
                                           "<p>这一页属于一个有 %4 个网页的相册。</p>")
                                .arg(title, img(pic.photo), pic.content.simplified)
                                .arg(SampleCatalog::webAlbumPages));
        }
    }

    // One share page for every picture, but for the very long album's (10,000 files of their own).
    for (const auto& album : m_catalog.albums()) {
        // Only albums that carry the sharePages flag get share pages.
        if (!album.sharePages)
            continue;
        for (const auto& pic : album.pictures) {
            // A picture without a title of its own borrows the album's title.
            const QString title =
                pic.title.simplified.isEmpty() ? album.title.simplified : pic.title.simplified;
            QString credit;
            if (!pic.author.simplified.isEmpty())
                credit = QStringLiteral("<p>摄影：%1</p>").arg(pic.author.simplified);
            // The server answers /index.php/Share/index/id/<id> with this share/<id>.html.
            ok = ok && page(QStringLiteral("share/%1.html").arg(pic.id), title,
                            QStringLiteral("<h1>%1</h1><img src=\"%2\" alt=\"\"><p>%3</p>%4"
                                           "<p>来自 Lumivista · %5</p>")
                                .arg(title, url(photoPath(pic.photo)), pic.content.simplified, credit,
                                     album.title.simplified));
        }
    }
    return ok;
}

// save lets QImageWriter choose the format from the suffix, so .jpg files become JPEG at quality
// 88 and .png files become PNG. Files here are written directly, not through QSaveFile; a failure
// removes the working folder anyway.
bool ContentGenerator::writeAdImages(const QString& root)
{
    const auto save = [&](const QImage& image, const QString& relativePath) {
        const QString path = root + u'/' + relativePath;
        if (!QDir().mkpath(QFileInfo(path).absolutePath()))
            return fail(QStringLiteral("cannot create the folder of %1").arg(path));
        QImageWriter writer(path);
        writer.setQuality(88);
        if (!writer.write(image))
            return fail(QStringLiteral("cannot write %1: %2").arg(path, writer.errorString()));
        return true;
    };
    const QString headline = QStringLiteral("秋季摄影大赛");
    const QString subline = QStringLiteral("用镜头记录你眼中的风景");
    const QString button = QStringLiteral("立即参加");
    // Both splash pictures use the same scene, seed and texts, differing only in size.
    bool ok = save(AdPainter::poster(kSplashSmall, PhotoPainter::Seascape, 9001, headline, subline, button),
                   QStringLiteral("images/ad/splash-640.jpg")) &&
              save(AdPainter::poster(kSplashLarge, PhotoPainter::Seascape, 9001, headline, subline, button),
                   QStringLiteral("images/ad/splash-750.jpg"));
    int n = 0;
    for (const auto& ad : kEndPageAds) {
        ++n;
        // Each poster gets its own fixed seed, 9101 to 9103 for n = 1..3, so reruns paint the same
        // posters.
        ok = ok && save(AdPainter::poster(kEndPageSize, ad.scene, quint32(9100 + n), ad.headline, ad.subline,
                                          QStringLiteral("去看看")),
                        QStringLiteral("images/ad/endpage-%1.jpg").arg(n));
    }
    n = 0;
    for (const auto& app : kApps) {
        ++n;
        // Icons are 120 pixels square, while the app pages show them at 96 × 96.
        ok = ok && save(AdPainter::appIcon(120, app.colour, app.glyph),
                        QStringLiteral("images/apps/app-%1.png").arg(n));
    }
    return ok;
}

// The folder is created once, before the parallel work, because the workers write into it
// directly.
bool ContentGenerator::writePhotos(const QString& root)
{
    const QString folder = root + QStringLiteral("/images/photos");
    if (!QDir().mkpath(folder))
        return fail(QStringLiteral("cannot create %1").arg(folder));
    // The list holds the indices 0 to photoCount − 1, which iota fills in order.
    QList<int> photos(m_catalog.photoCount());
    std::iota(photos.begin(), photos.end(), 0);
    // blockingMapped paints and saves the photographs on the global thread pool and returns one
    // string per photo, in input order. Workers return their errors instead of calling fail,
    // because m_error has no guard against several threads writing it. The lambda captures only
    // root, not this.
    const QList<QString> errors = QtConcurrent::blockingMapped(photos, [root](int photo) {
        const QImage image =
            PhotoPainter::paint(SampleCatalog::sceneOfPhoto(photo), SampleCatalog::sizeOfPhoto(photo),
                                quint32(0x5eed0000u + quint32(photo)));
        const QString path = root + u'/' + photoPath(photo);
        // The format is named explicitly as JPEG at quality 86, independent of the file suffix.
        QImageWriter writer(path, "jpeg");
        writer.setQuality(86);
        if (!writer.write(image))
            return QStringLiteral("cannot write %1: %2").arg(path, writer.errorString());
        return QString();
    });
    // Every photo has been attempted by now; only the first failure in photo order is reported.
    for (const QString& error : errors) {
        if (!error.isEmpty())
            return fail(error);
    }
    return true;
}
