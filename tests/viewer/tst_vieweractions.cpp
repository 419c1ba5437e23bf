// The viewer's actions on the current picture: favourite (with its store row, toasts and button
// images), share (texts handed to the sharing kit, outcomes as toasts) and save to the photo album,
// and that none of them acts without a current record.
#include "viewer/DetailedViewController.h"

#include "data/Database.h"
#include "data/ShoucangItem.h"
#include "platform/core/DeviceProfile.h"
#include "platform/view/Animator.h"
#include "platform/view/ImageButton.h"
#include "platform/view/Images.h"
#include "platform/view/Label.h"
#include "platform/view/ScrollView.h"
#include "platform/view/View.h"
#include "ui/ToastView.h"
#include "ui/WaitView.h"

#include "AlbumViewerScreen.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <memory>

namespace {
QStringList toastTexts()
{
    QStringList texts;
    for (ToastView* toast : ToastView::queuedToasts())
        texts << toast->textLabel()->text();
    return texts;
}

bool showsImage(ImageButton* button, const QString& normal, const QString& highlighted)
{
    return button->backgroundImage(ImageButton::Normal).toImage() == Images::imageNamed(normal).toImage() &&
           button->backgroundImage(ImageButton::Highlighted).toImage() ==
               Images::imageNamed(highlighted).toImage();
}

bool waitShowing(DetailedViewController* viewer)
{
    View* box = viewer->waitA ? viewer->waitA->greenBack() : nullptr;
    return box && box->parentWidget();
}
} // namespace

class TestViewerActions : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void favouriteTwice();
    void favouriteRowOfAnAuthor_data();
    void favouriteRowOfAnAuthor();
    void favouriteWithAStoreThatRefuses();
    void favouriteStateFollowsThePage();
    void noCurrentRecord_data();
    void noCurrentRecord();

private:
    std::unique_ptr<AlbumViewerScreen> m_screen;
};

void TestViewerActions::init()
{
    m_screen = std::make_unique<AlbumViewerScreen>();
}

void TestViewerActions::cleanup()
{
    m_screen.reset();
}

void TestViewerActions::favouriteTwice()
{
    DetailedViewController* viewer =
        m_screen->open(AlbumViewerScreen::album(AlbumViewerScreen::pictures(3)), {}, 3);
    QVERIFY(viewer);
    Database* store = Database::sharedDatabase();
    QVERIFY(!viewer->shoucangButtonSelect);
    QVERIFY(showsImage(viewer->shoucangButton, "1-mine-nor", "1-mine-down"));

    emit viewer->shoucangButton->touchUpInside();
    QVERIFY(viewer->shoucangButtonSelect);
    QVERIFY(store->selectShoucangWithPicid(QStringLiteral("100")));
    QVERIFY(showsImage(viewer->shoucangButton, "2-mine-nor", "2-mine-down"));
    QVERIFY(showsImage(viewer->shoucangButton2, "h2nor", "h2down"));

    // The drawer's button runs the same action.
    emit viewer->shoucangButton2->touchUpInside();
    QVERIFY(!viewer->shoucangButtonSelect);
    QVERIFY(!store->selectShoucangWithPicid(QStringLiteral("100")));
    QVERIFY(showsImage(viewer->shoucangButton, "1-mine-nor", "1-mine-down"));
    QVERIFY(showsImage(viewer->shoucangButton2, "h1nor", "h1down"));
    QCOMPARE(toastTexts(), (QStringList{QStringLiteral("收藏成功"), QStringLiteral("取消收藏")}));
}

void TestViewerActions::favouriteRowOfAnAuthor_data()
{
    QTest::addColumn<QString>("author");
    QTest::addColumn<QString>("stored");

    QTest::newRow("no author") << ""
                               << "";
    QTest::newRow("an author") << "Li"
                               << "摄影：Li";
    QTest::newRow("an author with printf marks") << "%1 %@"
                                                 << "摄影：%1 %@";
}

void TestViewerActions::favouriteRowOfAnAuthor()
{
    QFETCH(QString, author);
    QFETCH(QString, stored);
    QJsonArray list = AlbumViewerScreen::pictures(2);
    QJsonObject record = list[0].toObject();
    record["author"] = author;
    record["lenspostlink"] = QStringLiteral("http://l.example");
    list[0] = record;
    DetailedViewController* viewer = m_screen->open(AlbumViewerScreen::album(list), {}, 2);
    QVERIFY(viewer);
    viewer->shoucangButtonClick();
    const QList<ShoucangItem> rows = Database::sharedDatabase()->selectShouCangData();
    QCOMPARE(rows.size(), 1);
    const ShoucangItem& row = rows.first();
    QCOMPARE(row.ids(), std::optional<QString>(QStringLiteral("100")));
    QCOMPARE(row.author(), std::optional<QString>(stored));
    QCOMPARE(row.title(), std::optional<QString>(QStringLiteral("T0")));
    QCOMPARE(row.thumb(), std::optional<QString>(record["thumb"].toString()));
    QCOMPARE(row.lenspostlink(), std::optional<QString>(QStringLiteral("http://l.example")));
    QCOMPARE(row.type(), std::optional<QString>(QStringLiteral("pic")));
}

void TestViewerActions::favouriteWithAStoreThatRefuses()
{
    // A store file that is no database: every statement fails.
    Database::resetSharedDatabase();
    const QString path = m_screen->fixture().caches().filePath(QStringLiteral("tavo12.rdb"));
    QFile::remove(path);
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(4096, 'x'));
    file.close();
    DetailedViewController* viewer =
        m_screen->open(AlbumViewerScreen::album(AlbumViewerScreen::pictures(2)), {}, 2);
    QVERIFY(viewer);
    emit viewer->shoucangButton->touchUpInside();
    QVERIFY(!viewer->shoucangButtonSelect);
    QVERIFY(showsImage(viewer->shoucangButton, "1-mine-nor", "1-mine-down"));
    QVERIFY(toastTexts().isEmpty());
    Database::resetSharedDatabase();
}

void TestViewerActions::favouriteStateFollowsThePage()
{
    Database::sharedDatabase()->insertintoShoucangWithValues({{"id", "101"}});
    DetailedViewController* viewer =
        m_screen->open(AlbumViewerScreen::album(AlbumViewerScreen::pictures(3)), {}, 3);
    QVERIFY(viewer);
    QVERIFY(!viewer->shoucangButtonSelect);
    QVERIFY(m_screen->settleOn(1));
    QVERIFY(viewer->shoucangButtonSelect);
    QVERIFY(showsImage(viewer->shoucangButton, "2-mine-nor", "2-mine-down"));
    QVERIFY(m_screen->settleOn(2));
    QVERIFY(!viewer->shoucangButtonSelect);
}

void TestViewerActions::noCurrentRecord_data()
{
    QTest::addColumn<QString>("situation");

    QTest::newRow("before the answer") << "stalled";
    QTest::newRow("after a failure") << "failed";
    QTest::newRow("an empty album") << "empty";
    QTest::newRow("the end-of-album page") << "end page";
    QTest::newRow("drawer buttons after two turns while loading") << "turned";
}

void TestViewerActions::noCurrentRecord()
{
    QFETCH(QString, situation);
    DetailedViewController* viewer = nullptr;
    if (situation == u"stalled" || situation == u"turned") {
        TestContentServer::Response stalled;
        stalled.stall = true;
        m_screen->server().setResponse(AlbumViewerScreen::kAlbumPath, stalled);
        viewer = m_screen->push();
        QTRY_COMPARE_WITH_TIMEOUT(m_screen->server().stalledCount(), 1, 10000);
        if (situation == u"turned") {
            QVERIFY(m_screen->rotate(DeviceProfile::LandscapeRight));
            QVERIFY(m_screen->rotate(DeviceProfile::Portrait));
            QVERIFY(m_screen->rotate(DeviceProfile::LandscapeRight));
        }
    } else if (situation == u"failed") {
        viewer = m_screen->open("not json", {}, 0);
        QVERIFY(!View::isHidden(viewer->csButton));
    } else if (situation == u"empty") {
        viewer = m_screen->open(AlbumViewerScreen::album(AlbumViewerScreen::pictures(2), "0"), {}, 0);
    } else {
        viewer = m_screen->open(AlbumViewerScreen::album(AlbumViewerScreen::pictures(2)),
                                QStringLiteral("YES"), 2);
        QVERIFY(m_screen->settleOn(1));
        QVERIFY(m_screen->settleOn(2));
        QCOMPARE(viewer->dangqiantu, 2.0f);
    }
    QVERIFY(viewer);
    m_screen->advance(30);
    QVERIFY(ToastView::queuedToasts().isEmpty());
    const int rowsBefore = int(Database::sharedDatabase()->selectShouCangData().size());

    for (ImageButton* button :
         {viewer->shoucangButton.data(), viewer->shoucangButton2.data(), viewer->saveButton.data(),
          viewer->saveButton2.data(), viewer->shareButton.data(), viewer->shareButton2.data()})
        emit button->touchUpInside();
    viewer->shibieShoucang();
    QVERIFY(!waitShowing(viewer) || situation == u"stalled" || situation == u"turned");
    QVERIFY(ToastView::queuedToasts().isEmpty());
    QCOMPARE(int(Database::sharedDatabase()->selectShouCangData().size()), rowsBefore);
    QVERIFY(!viewer->shoucangButtonSelect);
    QVERIFY(m_screen->fixture().kits().log.filter(QStringLiteral("share")).isEmpty());
}

QTEST_MAIN(TestViewerActions)
#include "tst_vieweractions.moc"
