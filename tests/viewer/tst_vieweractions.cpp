// The viewer's actions on the current picture: favourite (with its store row, toasts and button
// images), share (texts handed to the sharing kit, outcomes as toasts) and save to the photo album,
// and that none of them acts without a current record.
#include "viewer/DetailedViewController.h"
#include "viewer/PicturePage.h"

#include "data/Database.h"
#include "data/ShoucangItem.h"
#include "platform/core/DeviceProfile.h"
#include "platform/kits/PhotoAlbum.h"
#include "platform/kits/SharingKit.h"
#include "platform/net/ImageLoader.h"
#include "platform/view/Animator.h"
#include "platform/view/ImageButton.h"
#include "platform/view/ImageView.h"
#include "platform/view/Images.h"
#include "platform/view/Label.h"
#include "platform/view/NavigationBar.h"
#include "platform/view/NavigationController.h"
#include "platform/view/ScrollView.h"
#include "platform/view/View.h"
#include "ui/PortraitViewController.h"
#include "ui/ToastView.h"
#include "ui/WaitView.h"

#include "AlbumViewerScreen.h"
#include "TestImages.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include <sys/stat.h>

namespace {
// Reads the label of every toast in ToastView's queue, in queue order. Tests compare the whole
// list, so a toast missing or extra, or two toasts in the wrong order, all fail.
QStringList toastTexts()
{
    QStringList texts;
    for (ToastView* toast : ToastView::queuedToasts())
        texts << toast->textLabel()->text();
    return texts;
}

// Both the normal and the highlighted backgrounds must match. Each is turned into a QImage so the
// comparison is by pixels.
bool showsImage(ImageButton* button, const QString& normal, const QString& highlighted)
{
    return button->backgroundImage(ImageButton::Normal).toImage() == Images::imageNamed(normal).toImage() &&
           button->backgroundImage(ImageButton::Highlighted).toImage() ==
               Images::imageNamed(highlighted).toImage();
}

// False when the viewer has no wait view. Otherwise true only while its box is parented to a
// widget, which these tests read as "showing".
bool waitShowing(DetailedViewController* viewer)
{
    View* box = viewer->waitA() ? viewer->waitA()->greenBack() : nullptr;
    return box && box->parentWidget();
}
} // namespace

// Each check opens a viewer on an AlbumViewerScreen fixture, sends taps by emitting touchUpInside,
// and reads the outcome back from the shared database, the toast queue, the button images, the
// fixture's server and its recording sharing kit.
class tst_ViewerActions : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void favouriteTwice();
    void favouriteRowOfAnAuthor_data();
    void favouriteRowOfAnAuthor();
    void favouriteWithAStoreThatRefuses_data();
    void favouriteWithAStoreThatRefuses();
    void pictureWithoutAnIdIsNoFavourite_data();
    void pictureWithoutAnIdIsNoFavourite();
    void favouriteStateFollowsThePage();
    void noCurrentRecord_data();
    void noCurrentRecord();
    void shareHandsTheKitTheCurrentPicture();
    void shareOutcomes_data();
    void shareOutcomes();
    void saveLoadedPicture();
    void savePictureNotAtHand_data();
    void savePictureNotAtHand();
    void saveToAnUnwritableFolder();
    void saveWithAFifoInTheCache();

private:
    // QtTest calls init before, and cleanup after, every test function and every data row, so each
    // row gets a new screen and the old one is destroyed.
    std::unique_ptr<AlbumViewerScreen> m_screen;
};

void tst_ViewerActions::init()
{
    m_screen = std::make_unique<AlbumViewerScreen>();
}

void tst_ViewerActions::cleanup()
{
    m_screen.reset();
}

void tst_ViewerActions::favouriteTwice()
{
    DetailedViewController* viewer =
        m_screen->open(AlbumViewerScreen::album(AlbumViewerScreen::pictures(3)), {}, 3);
    QVERIFY(viewer);
    Database* store = Database::sharedDatabase();
    // A fresh viewer starts on the first picture, unfavourited, with the "1-mine" images.
    QVERIFY(!viewer->shoucangButtonSelect());
    QVERIFY(showsImage(viewer->shoucangButton(), "1-mine-nor", "1-mine-down"));

    // The first picture's id is "100", so the tap must leave a store row for that id and switch
    // both buttons to their "2" images.
    emit viewer->shoucangButton()->touchUpInside();
    QVERIFY(viewer->shoucangButtonSelect());
    QVERIFY(store->selectShoucangWithPicid(QStringLiteral("100")));
    QVERIFY(showsImage(viewer->shoucangButton(), "2-mine-nor", "2-mine-down"));
    QVERIFY(showsImage(viewer->shoucangButton2(), "h2nor", "h2down"));

    // The drawer's button runs the same action.
    emit viewer->shoucangButton2()->touchUpInside();
    QVERIFY(!viewer->shoucangButtonSelect());
    QVERIFY(!store->selectShoucangWithPicid(QStringLiteral("100")));
    QVERIFY(showsImage(viewer->shoucangButton(), "1-mine-nor", "1-mine-down"));
    QVERIFY(showsImage(viewer->shoucangButton2(), "h1nor", "h1down"));
    // One toast per tap, in tap order: first the added message, then the removed one.
    QCOMPARE(toastTexts(), (QStringList{QStringLiteral("收藏成功"), QStringLiteral("取消收藏")}));
}

void tst_ViewerActions::favouriteRowOfAnAuthor_data()
{
    QTest::addColumn<QString>("author");
    QTest::addColumn<QString>("stored");

    // The author is stored with the "摄影：" prefix (full-width colon) only when it is non-empty;
    // printf marks stay literal.
    QTest::newRow("no author") << ""
                               << "";
    QTest::newRow("an author") << "Li"
                               << "摄影：Li";
    QTest::newRow("an author with printf marks") << "%1 %@"
                                                 << "摄影：%1 %@";
}

void tst_ViewerActions::favouriteRowOfAnAuthor()
{
    QFETCH(QString, author);
    QFETCH(QString, stored);
    QJsonArray list = AlbumViewerScreen::pictures(2);
    // toObject returns a copy, so the edited record has to be written back into the array before
    // the album is built.
    QJsonObject record = list[0].toObject();
    record["author"] = author;
    record["lenspostlink"] = QStringLiteral("http://l.example");
    list[0] = record;
    DetailedViewController* viewer = m_screen->open(AlbumViewerScreen::album(list), {}, 2);
    QVERIFY(viewer);
    // Calls the action directly instead of emitting the signal; it must store the same row.
    viewer->shoucangButtonClick();
    const QList<ShoucangItem> rows = Database::sharedDatabase()->selectShouCangData();
    // Exactly one row; a second row would mean the tap stored twice.
    QCOMPARE(rows.size(), 1);
    const ShoucangItem& row = rows.first();
    QCOMPARE(row.ids(), std::optional<QString>(QStringLiteral("100")));
    // Fields come back as std::optional, so a missing column would fail the comparison too, not
    // only a wrong value.
    QCOMPARE(row.author(), std::optional<QString>(stored));
    QCOMPARE(row.title(), std::optional<QString>(QStringLiteral("T0")));
    QCOMPARE(row.thumb(), std::optional<QString>(record["thumb"].toString()));
    QCOMPARE(row.lenspostlink(), std::optional<QString>(QStringLiteral("http://l.example")));
    QCOMPARE(row.type(), std::optional<QString>(QStringLiteral("pic")));
}

void tst_ViewerActions::favouriteWithAStoreThatRefuses_data()
{
    QTest::addColumn<QString>("refusal");
    QTest::addColumn<int>("taps");
    QTest::addColumn<bool>("favourite");
    QTest::addColumn<QStringList>("toasts");

    // A store file that is no database: every statement fails.
    QTest::newRow("no database") << "file" << 1 << false << QStringList{QStringLiteral("收藏失败")};
    QTest::newRow("an insert refused") << "INSERT" << 1 << false << QStringList{QStringLiteral("收藏失败")};
    // The first tap adds the row. The second tap's delete is aborted, so the picture stays a
    // favourite and the button keeps its "2" images.
    QTest::newRow("a delete refused")
        << "DELETE" << 2 << true << QStringList{QStringLiteral("收藏成功"), QStringLiteral("取消收藏失败")};
}

void tst_ViewerActions::favouriteWithAStoreThatRefuses()
{
    QFETCH(QString, refusal);
    QFETCH(int, taps);
    QFETCH(bool, favourite);
    QFETCH(QStringList, toasts);
    // The store file in the fixture's caches folder, which the shared database uses in this
    // fixture.
    const QString path = m_screen->fixture().caches().filePath(QStringLiteral("tavo12.rdb"));
    // Reset here and again through the scope guard on every way out of the test, including an
    // early return from a failed check.
    Database::resetSharedDatabase();
    const auto reset = qScopeGuard([] { Database::resetSharedDatabase(); });
    if (refusal == u"file") {
        QFile::remove(path);
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // 4096 bytes of 'x' where the database file should be, so no statement on it can work.
        file.write(QByteArray(4096, 'x'));
        file.close();
    } else {
        // OPEN_READWRITE without OPEN_CREATE needs the file to exist already. The trigger makes
        // only the named statement on shoucang fail, e.g. refusal "INSERT" gives "BEFORE INSERT ON
        // shoucang", while reads still work.
        SQLite::Database db(path.toStdString(), SQLite::OPEN_READWRITE);
        db.exec(
            QStringLiteral("CREATE TRIGGER refuse BEFORE %1 ON shoucang BEGIN SELECT RAISE(ABORT, 'no'); END")
                .arg(refusal)
                .toStdString());
    }
    DetailedViewController* viewer =
        m_screen->open(AlbumViewerScreen::album(AlbumViewerScreen::pictures(2)), {}, 2);
    QVERIFY(viewer);
    for (int tap = 0; tap < taps; ++tap)
        emit viewer->shoucangButton()->touchUpInside();
    // The button shows what the store holds, and a toast says the store refused.
    QCOMPARE(viewer->shoucangButtonSelect(), favourite);
    // The images must follow what the store holds after the refusal, not the tap.
    QVERIFY(favourite ? showsImage(viewer->shoucangButton(), "2-mine-nor", "2-mine-down")
                      : showsImage(viewer->shoucangButton(), "1-mine-nor", "1-mine-down"));
    QCOMPARE(toastTexts(), toasts);
}

// A picture without an id could never be found again in the store: the star does nothing visible and
// stores nothing, however often it is tapped; the pictures around it are favourites as usual.
void tst_ViewerActions::pictureWithoutAnIdIsNoFavourite_data()
{
    // Undefined stands for "member absent" and is handled by not inserting; Null is inserted as a
    // JSON null.
    QTest::addColumn<QJsonValue>("id");
    QTest::newRow("no id member") << QJsonValue(QJsonValue::Undefined);
    QTest::newRow("a null id") << QJsonValue(QJsonValue::Null);
}

void tst_ViewerActions::pictureWithoutAnIdIsNoFavourite()
{
    QFETCH(QJsonValue, id);
    QJsonArray list = AlbumViewerScreen::pictures(2);
    QJsonObject record = list[0].toObject();
    record.remove(QStringLiteral("id"));
    if (!id.isUndefined())
        record.insert(QStringLiteral("id"), id);
    list[0] = record;
    DetailedViewController* viewer = m_screen->open(AlbumViewerScreen::album(list), {}, 2);
    QVERIFY(viewer);
    // Two taps on the star and one on the drawer's button, so a second tap cannot undo a hidden
    // first one.
    for (ImageButton* button :
         {viewer->shoucangButton(), viewer->shoucangButton(), viewer->shoucangButton2()})
        emit button->touchUpInside();
    QVERIFY(!viewer->shoucangButtonSelect());
    QVERIFY(showsImage(viewer->shoucangButton(), "1-mine-nor", "1-mine-down"));
    QVERIFY(showsImage(viewer->shoucangButton2(), "h1nor", "h1down"));
    QVERIFY(toastTexts().isEmpty());
    QVERIFY(Database::sharedDatabase()->selectShouCangData().isEmpty());

    // The second picture has an id, so on that page a single tap must favourite it with one toast
    // and one row.
    QVERIFY(m_screen->settleOn(1));
    emit viewer->shoucangButton()->touchUpInside();
    QVERIFY(viewer->shoucangButtonSelect());
    QCOMPARE(toastTexts(), QStringList{QStringLiteral("收藏成功")});
    QCOMPARE(Database::sharedDatabase()->selectShouCangData().size(), 1);
}

void tst_ViewerActions::favouriteStateFollowsThePage()
{
    // Marks picture "101", the second page, before the viewer opens: the state must be read again
    // on each page turn.
    Database::sharedDatabase()->insertintoShoucangWithValues({{"id", "101"}});
    DetailedViewController* viewer =
        m_screen->open(AlbumViewerScreen::album(AlbumViewerScreen::pictures(3)), {}, 3);
    QVERIFY(viewer);
    QVERIFY(!viewer->shoucangButtonSelect());
    QVERIFY(m_screen->settleOn(1));
    QVERIFY(viewer->shoucangButtonSelect());
    QVERIFY(showsImage(viewer->shoucangButton(), "2-mine-nor", "2-mine-down"));
    QVERIFY(m_screen->settleOn(2));
    QVERIFY(!viewer->shoucangButtonSelect());
}

void tst_ViewerActions::noCurrentRecord_data()
{
    QTest::addColumn<QString>("situation");

    QTest::newRow("before the answer") << "stalled";
    QTest::newRow("after a failure") << "failed";
    QTest::newRow("an empty album") << "empty";
    QTest::newRow("the end-of-album page") << "end page";
    QTest::newRow("drawer buttons after two turns while loading") << "turned";
}

void tst_ViewerActions::noCurrentRecord()
{
    QFETCH(QString, situation);
    DetailedViewController* viewer = nullptr;
    // The album request is held unanswered, so the viewer stays without any record. stalledCount
    // reaching 1 shows that the request did arrive.
    if (situation == u"stalled" || situation == u"turned") {
        TestContentServer::Response stalled;
        stalled.stall = true;
        m_screen->server().setResponse(AlbumViewerScreen::kAlbumPath, stalled);
        viewer = m_screen->push();
        QTRY_COMPARE_WITH_TIMEOUT(m_screen->server().stalledCount(), 1, 10000);
        if (situation == u"turned") {
            // Three orientation changes while loading, so the drawer buttons checked below are the
            // ones present after the turns.
            QVERIFY(m_screen->rotate(DeviceProfile::LandscapeRight));
            QVERIFY(m_screen->rotate(DeviceProfile::Portrait));
            QVERIFY(m_screen->rotate(DeviceProfile::LandscapeRight));
        }
    } else if (situation == u"failed") {
        // A body that is not JSON makes the load fail; csButton is expected to be visible
        // afterwards.
        viewer = m_screen->open("not json", {}, 0);
        QVERIFY(!View::isHidden(viewer->csButton()));
    } else if (situation == u"empty") {
        // Built with "0" as the album's second argument; the row name calls it an empty album.
        viewer = m_screen->open(AlbumViewerScreen::album(AlbumViewerScreen::pictures(2), "0"), {}, 0);
    } else {
        // Settles on index 2, past the album's two pictures, which the row name calls the
        // end-of-album page.
        viewer = m_screen->open(AlbumViewerScreen::album(AlbumViewerScreen::pictures(2)),
                                QStringLiteral("YES"), 2);
        QVERIFY(m_screen->settleOn(1));
        QVERIFY(m_screen->settleOn(2));
        QCOMPARE(viewer->dangqiantu(), 2.0f);
    }
    QVERIFY(viewer);
    // Advances the fixture and checks the queue is empty, so any toast seen after the taps comes
    // from the taps.
    m_screen->advance(30);
    QVERIFY(ToastView::queuedToasts().isEmpty());
    const int rowsBefore = int(Database::sharedDatabase()->selectShouCangData().size());

    // All six action buttons are tapped, the star, save and share buttons and their drawer copies;
    // none may act.
    for (ImageButton* button : {viewer->shoucangButton(), viewer->shoucangButton2(), viewer->saveButton(),
                                viewer->saveButton2(), viewer->shareButton(), viewer->shareButton2()})
        emit button->touchUpInside();
    viewer->shibieShoucang();
    // A wait view is tolerated only in the loading situations, where the viewer may already show
    // one.
    QVERIFY(!waitShowing(viewer) || situation == u"stalled" || situation == u"turned");
    QVERIFY(ToastView::queuedToasts().isEmpty());
    QCOMPARE(int(Database::sharedDatabase()->selectShouCangData().size()), rowsBefore);
    QVERIFY(!viewer->shoucangButtonSelect());
    // The kit's log must hold no share call at all.
    QVERIFY(m_screen->fixture().kits().log.filter(QStringLiteral("share")).isEmpty());
}

void tst_ViewerActions::shareHandsTheKitTheCurrentPicture()
{
    QJsonArray list = AlbumViewerScreen::pictures(3);
    QJsonObject record = list[1].toObject();
    record["author"] = QStringLiteral("Li");
    // The author is set on the second record only, so a credit in the text proves that the current
    // page's record was used.
    list[1] = record;
    DetailedViewController* viewer = m_screen->open(AlbumViewerScreen::album(list), {}, 3);
    QVERIFY(viewer);
    QVERIFY(m_screen->settleOn(1));
    emit viewer->shareButton()->touchUpInside();
    RecordingKits& kits = m_screen->fixture().kits();
    QCOMPARE(kits.shares.size(), 1);
    const SharingKit::ShareContent& content = kits.shares.first().content;
    // No brackets here: the viewer uses the real string table, where the app name is "Lumivista".
    QCOMPARE(content.title, QStringLiteral("LumivistaT1"));
    QCOMPARE(content.description, QStringLiteral("T1 C1"));
    QVERIFY(content.text.startsWith(QStringLiteral("T1 C1 (摄影:Li) 我喜欢看《Lumivista》 ")));
    QCOMPARE(content.image, QUrl(record["thumb"].toString()));
    // The link is built from the fixture server's address and the id of the current picture,
    // "101".
    QCOMPARE(content.link, m_screen->server().url(QStringLiteral("/index.php/Share/index/id/101")));
    QCOMPARE(kits.shares.first().options.sheetTitle, QStringLiteral("内容分享"));

    // The kit's own screens get a black bar.
    QVERIFY(kits.shares.first().options.viewObserver);
    NavigationController login(new PortraitViewController);
    login.view();
    // The kit calls this observer with its own screens; after one call the bar tint must be black.
    kits.shares.first().options.viewObserver(&login, SharingKit::SinaWeibo);
    QCOMPARE(qobject_cast<NavigationBar*>(login.navigationBar())->barTintColor(), QColor(Qt::black));

    // The drawer's share button runs the same action.
    emit viewer->shareButton2()->touchUpInside();
    QCOMPARE(kits.shares.size(), 2);
}

void tst_ViewerActions::shareOutcomes_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<qint64>("code");
    QTest::addColumn<bool>("closedFirst");
    QTest::addColumn<QStringList>("toasts");

    // States travel as int in the data table and are cast back to SharingKit::ShareState in the
    // test.
    QTest::newRow("success") << int(SharingKit::ShareState::Success) << qint64(0) << false
                             << QStringList{QStringLiteral("分享成功")};
    // The toast joins the code, including its minus sign, and the kit's message verbatim. The "%1"
    // in the message is not substituted.
    QTest::newRow("failure with a negative code")
        << int(SharingKit::ShareState::Failure) << qint64(-22) << false
        << QStringList{QStringLiteral("分享失败:-22 no %1 client")};
    // Begin and cancel produce no toast.
    QTest::newRow("begin") << int(SharingKit::ShareState::Begin) << qint64(0) << false << QStringList();
    QTest::newRow("cancel") << int(SharingKit::ShareState::Cancel) << qint64(0) << false << QStringList();
    QTest::newRow("success after the viewer closed")
        << int(SharingKit::ShareState::Success) << qint64(0) << true << QStringList();
}

void tst_ViewerActions::shareOutcomes()
{
    QFETCH(int, state);
    QFETCH(qint64, code);
    QFETCH(bool, closedFirst);
    QFETCH(QStringList, toasts);
    // A QPointer, so a viewer deleted after gohome leaves it null rather than dangling.
    QPointer<DetailedViewController> viewer =
        m_screen->open(AlbumViewerScreen::album(AlbumViewerScreen::pictures(2)), {}, 2);
    QVERIFY(viewer);
    emit viewer->shareButton()->touchUpInside();
    if (closedFirst) {
        viewer->gohome();
        // Advances the fixture once so the close takes effect before the kit answers.
        m_screen->advance(1);
    }
    // The recorded share is answered with the row's state and an error holding its code and
    // message.
    QVERIFY(m_screen->fixture().kits().deliverShare(SharingKit::ShareState(state),
                                                    {code, QStringLiteral("no %1 client")}));
    QCOMPARE(toastTexts(), toasts);
}

void tst_ViewerActions::saveLoadedPicture()
{
    QTemporaryDir album;
    // Saves go into a temporary folder, and the guard clears the override on every way out.
    PhotoAlbum::setFolderOverride(album.path());
    const auto restore = qScopeGuard([] { PhotoAlbum::setFolderOverride(QString()); });
    const QJsonArray list = m_screen->photoAlbum(2);
    DetailedViewController* viewer = m_screen->open(AlbumViewerScreen::album(list), {}, 2);
    QVERIFY(viewer);
    // Saves only after page 0 reports its picture loaded, so this is the case where the bytes are
    // at hand.
    QTRY_VERIFY_WITH_TIMEOUT(viewer->pageAt(0)->isLoaded(), 10000);
    emit viewer->saveButton()->touchUpInside();
    // Until the file is written the wait view shows and nothing is said.
    QVERIFY(waitShowing(viewer));
    QVERIFY(toastTexts().isEmpty());
    // The toast comes only once the file is written, so it is awaited and the wait view must be
    // gone after it.
    QTRY_COMPARE_WITH_TIMEOUT(toastTexts(), QStringList{QStringLiteral("图片成功保存到相册")}, 10000);
    QVERIFY(!waitShowing(viewer));
    const QStringList files = QDir(album.path()).entryList(QDir::Files);
    QCOMPARE(files.size(), 1);
    // The bytes as they came from the server, not the picture decoded for the screen.
    QFile saved(album.filePath(files.first()));
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QCOMPARE(saved.readAll(), m_screen->photoBytes());
}

// Every save ends in a toast, and saves the picture's own bytes wherever they are: the cached file, the
// download still running, or fetched again when the cache no longer has them; only when that fails too
// does it say so.
void tst_ViewerActions::savePictureNotAtHand_data()
{
    QTest::addColumn<QString>("situation");
    QTest::addColumn<QString>("toast");
    QTest::addColumn<bool>("saved");
    QTest::addColumn<int>("downloads");

    const QString saved = QStringLiteral("图片成功保存到相册");
    const QString failed = QStringLiteral("保存失败");
    QTest::newRow("cache file cleared, fetched again") << "cleared" << saved << true << 2;
    QTest::newRow("cache file cleared, the server says 404") << "cleared 404" << failed << false << 2;
    // The network layer may ask again once for an answer that never came: not counted.
    QTest::newRow("cache file cleared, no answer") << "cleared drop" << failed << false << -1;
    QTest::newRow("before the picture has arrived") << "arriving" << saved << true << 1;
    QTest::newRow("arriving bytes that are no picture") << "arriving garbage" << failed << false << 1;
    // The display decode fails, yet the save still succeeds, with a second request for the
    // picture's bytes.
    QTest::newRow("a picture refused for its size") << "refused" << saved << true << 2;
}

void tst_ViewerActions::savePictureNotAtHand()
{
    QFETCH(QString, situation);
    QFETCH(QString, toast);
    QFETCH(bool, saved);
    QFETCH(int, downloads);
    QTemporaryDir album;
    PhotoAlbum::setFolderOverride(album.path());
    // The global decode limit is saved and restored by the guard, because setAllocationLimit
    // changes it for the whole process.
    const int limit = QImageReader::allocationLimit();
    const auto restore = qScopeGuard([limit] {
        PhotoAlbum::setFolderOverride(QString());
        QImageReader::setAllocationLimit(limit);
    });
    const QString path = QStringLiteral("/photo0.jpg");
    const QJsonArray list = m_screen->photoAlbum(2);
    TestContentServer& server = m_screen->server();
    // The bytes the saved file must equal; the "refused" row replaces them with the BMP that is
    // served instead.
    QByteArray served = m_screen->photoBytes();
    if (situation.startsWith(u"arriving")) {
        // The picture's answer is held after its first bytes.
        TestContentServer::Response held;
        held.body = situation.endsWith(u"garbage") ? QByteArray(4096, 'x') : m_screen->photoBytes();
        held.contentType = "image/jpeg";
        // The answer stops after 16 bytes until releaseStalled, so the save is tapped while the
        // download is still running.
        held.stallAfterBytes = 16;
        server.setResponse(path, held);
    } else if (situation == u"refused") {
        // Every decode of the picture asks for more memory than one decode may take: a BMP is decoded
        // whole, whatever size it shows at.
        served = encodedImage(QImage::fromData(served), "BMP");
        server.setBody(path, served, 200, "image/bmp");
        // QImageReader takes the limit in megabytes, so a 1 MB limit makes the BMP's full decode
        // too large.
        QImageReader::setAllocationLimit(1);
    }
    DetailedViewController* viewer = m_screen->open(AlbumViewerScreen::album(list), {}, 2);
    QVERIFY(viewer);
    if (situation.startsWith(u"arriving")) {
        QTRY_COMPARE_WITH_TIMEOUT(server.stalledCount(), 1, 10000);
    } else if (situation == u"refused") {
        // Waits for the page to give up, so the save starts with no decoded picture at all.
        QTRY_COMPARE_WITH_TIMEOUT(viewer->imageViewAt(0)->loadState(), ImageView::LoadState::Failed, 10000);
        QVERIFY(!viewer->pageAt(0)->isLoaded());
    } else {
        QTRY_VERIFY_WITH_TIMEOUT(viewer->pageAt(0)->isLoaded(), 10000);
        // The settings screen clears the image cache meanwhile.
        const QString cached = ImageLoader::diskCacheFilePath(viewer->pageAt(0)->pictureUrl());
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(cached).isFile(), 10000);
        QVERIFY(ImageLoader::clearDisk());
        if (situation.endsWith(u"404")) {
            // The refetch gets a 404 answer, which must end in the failure toast with no file
            // written.
            server.setBody(path, "gone", 404);
        } else if (situation.endsWith(u"drop")) {
            TestContentServer::Response drop;
            drop.drop = true;
            server.setResponse(path, drop);
        }
    }

    emit viewer->saveButton()->touchUpInside();
    QVERIFY(waitShowing(viewer));
    QVERIFY(toastTexts().isEmpty());
    // Releasing only after the tap makes the save join the held download; the count of one request
    // checks that it did.
    if (situation.startsWith(u"arriving"))
        server.releaseStalled();
    QTRY_COMPARE_WITH_TIMEOUT(toastTexts(), QStringList{toast}, 10000);
    QVERIFY(!waitShowing(viewer));
    const QStringList files = QDir(album.path()).entryList(QDir::Files);
    QCOMPARE(files.size(), saved ? 1 : 0);
    if (saved) {
        QFile file(album.filePath(files.first()));
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The saved file must equal the served bytes exactly: the JPEG, or in the "refused" row
        // the BMP.
        QCOMPARE(file.readAll(), served);
    }
    // A download still running is joined, not asked for twice.
    if (downloads >= 0)
        QCOMPARE(server.requestCount(path), downloads);
}

void tst_ViewerActions::saveToAnUnwritableFolder()
{
    QTemporaryDir home;
    QFile blocker(home.filePath(QStringLiteral("file")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // A folder that cannot be made: its parent is a file.
    PhotoAlbum::setFolderOverride(home.filePath(QStringLiteral("file/album")));
    const auto restore = qScopeGuard([] { PhotoAlbum::setFolderOverride(QString()); });
    const QJsonArray list = m_screen->photoAlbum(1);
    DetailedViewController* viewer = m_screen->open(AlbumViewerScreen::album(list), {}, 1);
    QVERIFY(viewer);
    QTRY_VERIFY_WITH_TIMEOUT(viewer->pageAt(0)->isLoaded(), 10000);
    emit viewer->saveButton()->touchUpInside();
    // A folder that cannot be made ends in the failure toast, with the wait view gone.
    QTRY_COMPARE_WITH_TIMEOUT(toastTexts(), QStringList{QStringLiteral("保存失败")}, 10000);
    QVERIFY(!waitShowing(viewer));
}

void tst_ViewerActions::saveWithAFifoInTheCache()
{
    QTemporaryDir album;
    PhotoAlbum::setFolderOverride(album.path());
    const auto restore = qScopeGuard([] { PhotoAlbum::setFolderOverride(QString()); });
    const QJsonArray list = m_screen->photoAlbum(1);
    DetailedViewController* viewer = m_screen->open(AlbumViewerScreen::album(list), {}, 1);
    QVERIFY(viewer);
    QTRY_VERIFY_WITH_TIMEOUT(viewer->pageAt(0)->isLoaded(), 10000);
    // Once the loader has stored the picture, a FIFO takes the cached file's place.
    const QString cached = ImageLoader::diskCacheFilePath(viewer->pageAt(0)->pictureUrl());
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(cached).isFile(), 10000);
    QVERIFY(QFile::remove(cached));
    // mkfifo returns 0 on success; the FIFO, with mode 0600, takes the name of the cached file.
    QCOMPARE(::mkfifo(QFile::encodeName(cached).constData(), 0600), 0);

    // The press returns at once (nothing reads the FIFO on the UI thread, nothing blocks on it
    // anywhere), the FIFO is gone from the cache, and the picture is fetched again and saved.
    emit viewer->saveButton()->touchUpInside();
    QVERIFY(waitShowing(viewer));
    QTRY_COMPARE_WITH_TIMEOUT(toastTexts(), QStringList{QStringLiteral("图片成功保存到相册")}, 10000);
    QVERIFY(!waitShowing(viewer));
    const QStringList files = QDir(album.path()).entryList(QDir::Files);
    QCOMPARE(files.size(), 1);
    QFile saved(album.filePath(files.first()));
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QCOMPARE(saved.readAll(), m_screen->photoBytes());
    QFileInfo entry(cached);
    // The cache path may be absent or a regular file again, but never the FIFO.
    QVERIFY(!entry.exists() || entry.isFile());
    // Two requests: the first display load and the refetch after the FIFO was set aside.
    QCOMPARE(m_screen->server().requestCount(QStringLiteral("/photo0.jpg")), 2);
}

// QTEST_MAIN, unlike the share-text test, gives these widget tests a full application.
QTEST_MAIN(tst_ViewerActions)
#include "tst_vieweractions.moc"
