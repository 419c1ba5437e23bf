// The album viewer's picture loads and its retry view: every built page's load starts at once and a
// stalled current picture holds back none of the others; the retry view shows its text and a retry
// that fails at once still shows its wait view; the viewed-albums counter stops at its largest value.
#include "viewer/DetailedViewController.h"

#include "data/UserDefaultsKeys.h"
#include "platform/core/UserDefaults.h"
#include "platform/net/HttpRequest.h"
#include "platform/view/ImageButton.h"
#include "platform/view/ImageView.h"
#include "platform/view/Label.h"
#include "platform/view/Spinner.h"
#include "platform/view/View.h"
#include "ui/WaitView.h"
#include "viewer/PicturePage.h"

#include "AlbumViewerScreen.h"

#include <QCoreApplication>
#include <QImage>
#include <QTest>

#include <limits>
#include <memory>

class tst_AlbumPages : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void stalledCurrentPictureHoldsBackNothing();
    void retryViewShowsItsText();
    void retryFailingAtOnceShowsTheWaitView();
    void kantushuSaturates_data();
    void kantushuSaturates();

private:
    std::unique_ptr<AlbumViewerScreen> m_screen;
};

void tst_AlbumPages::init()
{
    m_screen = std::make_unique<AlbumViewerScreen>();
}

void tst_AlbumPages::cleanup()
{
    m_screen.reset();
}

void tst_AlbumPages::stalledCurrentPictureHoldsBackNothing()
{
    // Three pages: all of them near the first, so all built.
    const QJsonArray list = m_screen->photoAlbum(3);
    // The first picture's answer sends its headers and a few bytes, then waits.
    TestContentServer::Response slow;
    slow.body = QByteArray(2048, 'x');
    slow.contentType = "image/jpeg";
    slow.stallAfterBytes = 16;
    m_screen->server().setResponse(QStringLiteral("/photo0.jpg"), slow);
    DetailedViewController* viewer = m_screen->open(AlbumViewerScreen::album(list), {}, 3);
    QVERIFY(viewer);
    for (int i = 1; i < 3; ++i)
        QTRY_VERIFY_WITH_TIMEOUT(!viewer->spinnerAt(i), 10000);
    // The current picture is still on its way, the others are shown.
    QCOMPARE(m_screen->server().stalledCount(), 1);
    QVERIFY(viewer->spinnerAt(0));
    for (int i = 1; i < 3; ++i)
        QCOMPARE(viewer->imageViewAt(i)->image().size(), QSize(640, 480));
    QVERIFY(!viewer->pageAt(0)->isLoaded());
}

void tst_AlbumPages::retryViewShowsItsText()
{
    DetailedViewController* viewer = m_screen->open("not json", {}, 0);
    QVERIFY(viewer);
    QVERIFY(!View::isHidden(viewer->csButton()));
    QVERIFY(viewer->csText());
    QCOMPARE(viewer->csText()->text(), QStringLiteral("点击重新加载!"));
    QVERIFY(viewer->csText()->isVisible());
    // The text lies inside the button and is drawn over its image: the button looks different
    // without it.
    QVERIFY(QRect(QPoint(0, 0), viewer->csButton()->size()).contains(viewer->csText()->geometry()));
    const QImage withText = viewer->csButton()->grab().toImage();
    viewer->csText()->hide();
    const QImage withoutText = viewer->csButton()->grab().toImage();
    viewer->csText()->show();
    QVERIFY(withText != withoutText);
}

void tst_AlbumPages::retryFailingAtOnceShowsTheWaitView()
{
    DetailedViewController* viewer = m_screen->open("not json", {}, 0);
    QVERIFY(viewer);
    TestContentServer::Response refused;
    refused.drop = true;
    m_screen->server().setResponse(AlbumViewerScreen::kAlbumPath, refused);
    emit viewer->csButton()->touchUpInside();
    QTRY_VERIFY_WITH_TIMEOUT(viewer->picListRequest()->isDone(), 10000);
    // The request has posted its failure; deliver it.
    QCoreApplication::sendPostedEvents();
    // The failure is in, the clock has not moved: the wait view still shows, the retry button not yet.
    QVERIFY(viewer->waitA()->greenBack() && viewer->waitA()->greenBack()->parentWidget());
    QVERIFY(View::isHidden(viewer->csButton()));
    m_screen->advance(1.0 / 60);
    QVERIFY(!viewer->waitA()->greenBack()->parentWidget());
    QVERIFY(!View::isHidden(viewer->csButton()));
}

void tst_AlbumPages::kantushuSaturates_data()
{
    QTest::addColumn<qint64>("before");
    QTest::addColumn<qint64>("after");

    QTest::newRow("absent") << qint64(-1) << qint64(1);
    QTest::newRow("one below the largest")
        << std::numeric_limits<qint64>::max() - 1 << std::numeric_limits<qint64>::max();
    QTest::newRow("the largest") << std::numeric_limits<qint64>::max() << std::numeric_limits<qint64>::max();
}

void tst_AlbumPages::kantushuSaturates()
{
    QFETCH(qint64, before);
    QFETCH(qint64, after);
    UserDefaults* defaults = UserDefaults::standardUserDefaults();
    if (before >= 0)
        defaults->setIntegerForKey(before, UserDefaultsKeys::kantushu());
    else
        defaults->removeObjectForKey(UserDefaultsKeys::kantushu());
    QVERIFY(m_screen->open(AlbumViewerScreen::album(AlbumViewerScreen::pictures(1)), {}, 1));
    QCOMPARE(defaults->integerForKey(UserDefaultsKeys::kantushu()), after);
}

QTEST_MAIN(tst_AlbumPages)
#include "tst_albumpages.moc"
