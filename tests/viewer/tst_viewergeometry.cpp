// Where the album viewer's pager, pages and caption go on each screen and in each orientation.
#include "platform/core/DeviceProfile.h"
#include "viewer/ViewerGeometry.h"

#include <QtTest>

class tst_ViewerGeometry : public QObject
{
    Q_OBJECT

private slots:
    void contentAndEndPage_data();
    void contentAndEndPage();
    void landscapeSize_data();
    void landscapeSize();
    void imageViewFrames_data();
    void imageViewFrames();
    void captionAndButtons();
    void nearestPage_data();
    void nearestPage();
};

void tst_ViewerGeometry::contentAndEndPage_data()
{
    QTest::addColumn<QSizeF>("screen");
    QTest::addColumn<int>("records");
    QTest::addColumn<bool>("endPage");
    QTest::addColumn<qreal>("pagerWidth");
    QTest::addColumn<qreal>("contentWidth");
    QTest::addColumn<qreal>("endPageX");

    QTest::newRow("12 with end page, 320") << QSizeF(320, 568) << 12 << true << 328.0 << 4264.0 << 3936.0;
    QTest::newRow("12 without end page, 320") << QSizeF(320, 568) << 12 << false << 328.0 << 3936.0 << 3936.0;
    QTest::newRow("12 with end page, 375") << QSizeF(375, 667) << 12 << true << 383.0 << 4979.0 << 4596.0;
    QTest::newRow("none, end page only") << QSizeF(375, 667) << 0 << true << 383.0 << 383.0 << 0.0;
    QTest::newRow("none") << QSizeF(375, 667) << 0 << false << 383.0 << 0.0 << 0.0;
}

void tst_ViewerGeometry::contentAndEndPage()
{
    QFETCH(QSizeF, screen);
    QFETCH(int, records);
    QFETCH(bool, endPage);
    QFETCH(qreal, pagerWidth);
    QFETCH(qreal, contentWidth);
    QFETCH(qreal, endPageX);
    // Each row expects a pitch of screen width plus 8. For example, 320 gives 328. Content width
    // is that pitch times the records, plus one more pitch when there is an end page: 13 × 328 =
    // 4264 with it, and 12 × 328 = 3936 without it.
    const ViewerGeometry g(screen, 8.0, false, 8);
    const QRectF pager = g.pagerFrame(false);
    QCOMPARE(pager, QRectF(0, 0, pagerWidth, screen.height()));
    // Content height is 20 less than the pager's height, so a 568 screen gives 548, whatever the
    // record count.
    QCOMPARE(g.pagerContentSize(records, endPage, pager.height(), false),
             QSizeF(contentWidth, screen.height() - 20));
    // The end page starts right after the last record, at records × pitch (12 × 328 = 3936). With
    // no records it sits at 0, and it is still one screen wide.
    QCOMPARE(g.endPageFrame(records, false), QRectF(endPageX, 0, screen.width(), screen.height()));
}

void tst_ViewerGeometry::landscapeSize_data()
{
    QTest::addColumn<QString>("profile");
    QTest::addColumn<QSizeF>("landscape");
    QTest::addColumn<qreal>("pitch");
    QTest::addColumn<qreal>("page40X");

    // Below 8.0 the bounds stay portrait and are turned; from 8.0 they already follow the interface.
    QTest::newRow("7.1, 320x568") << "320x568,7.1" << QSizeF(568, 320) << 576.0 << 23040.0;
    QTest::newRow("8.0, 320x568") << "320x568,8.0" << QSizeF(568, 320) << 576.0 << 23040.0;
    QTest::newRow("8.0, 375x667") << "375x667" << QSizeF(667, 375) << 675.0 << 27000.0;
}

void tst_ViewerGeometry::landscapeSize()
{
    QFETCH(QString, profile);
    QFETCH(QSizeF, landscape);
    QFETCH(qreal, pitch);
    QFETCH(qreal, page40X);
    // The row's profile string must parse, because the result is dereferenced without a check.
    DeviceProfile device = *DeviceProfile::parse(profile);
    // The orientation is set before fromProfile(), so the geometry is built from landscape bounds.
    device.setOrientation(DeviceProfile::LandscapeRight);
    const ViewerGeometry g = ViewerGeometry::fromProfile(device);
    // The profile is turned whatever its version, so landscapeSize() and viewSize(true) give the
    // swapped size, such as 568 × 320.
    QCOMPARE(g.landscapeSize(), landscape);
    QCOMPARE(g.viewSize(true), landscape);
    QCOMPARE(g.pitch(true), pitch);
    // Landscape pages use the landscape pitch, so page 40 starts at 40 × 576 = 23040 on a 568-wide
    // view.
    QCOMPARE(g.pageFrame(40, true), QRectF(page40X, 0, landscape.width(), landscape.height()));
    QCOMPARE(g.imageViewFrame(true), QRectF(QPointF(0, 0), landscape));
    QCOMPARE(g.pagerFrame(true), QRectF(0, 0, pitch, landscape.height()));
    // nearestPage() is checked against pageFrame(): an offset of exactly 40 pitches maps back to
    // page 40.
    QCOMPARE(g.nearestPage(40 * pitch, true), 40);
}

void tst_ViewerGeometry::imageViewFrames_data()
{
    QTest::addColumn<QString>("profile");
    QTest::addColumn<QRectF>("imageView");
    QTest::addColumn<QRectF>("spinner");

    // The image view is 80 points shorter than this 480 screen, and 120 points shorter on the
    // taller screens below. The spinner is centred on the whole screen, not on the image view:
    // (480 − 50) / 2 = 215, not 175.
    QTest::newRow("640x960 mode") << "320x480@640x960" << QRectF(0, 0, 320, 400) << QRectF(135, 215, 50, 50);
    QTest::newRow("320x568") << "320x568@640x1136" << QRectF(0, 0, 320, 448) << QRectF(135, 259, 50, 50);
    // Odd sizes keep their half points: (375 − 50) / 2 = 162.5 and (667 − 50) / 2 = 308.5.
    QTest::newRow("375x667") << "375x667@750x1334" << QRectF(0, 0, 375, 547) << QRectF(162.5, 308.5, 50, 50);
    QTest::newRow("414x736") << "414x736@1242x2208" << QRectF(0, 0, 414, 616) << QRectF(182, 343, 50, 50);
}

void tst_ViewerGeometry::imageViewFrames()
{
    QFETCH(QString, profile);
    QFETCH(QRectF, imageView);
    QFETCH(QRectF, spinner);
    const ViewerGeometry g = ViewerGeometry::fromProfile(*DeviceProfile::parse(profile));
    QCOMPARE(g.imageViewFrame(false), imageView);
    // In portrait, both values of the second flag give the same centred frame.
    QCOMPARE(g.spinnerFrame(false, false), spinner);
    QCOMPARE(g.spinnerFrame(false, true), spinner);
}

void tst_ViewerGeometry::captionAndButtons()
{
    const ViewerGeometry small(QSizeF(320, 480), 8.0, true, 8);
    // The caption is inset 7 points each side, so 320 − 14 = 306 wide. Its top and height change
    // with the screen and the constructor's other arguments: 26 and 77 here, 28 and 118 on the
    // tall screen.
    QCOMPARE(small.captionFrame(false), QRectF(7, 26, 306, 77));
    const ViewerGeometry tall(QSizeF(320, 568), 7.0, false, 8);
    QCOMPARE(tall.captionFrame(false), QRectF(7, 28, 306, 118));
    // In landscape the caption widens to 568 − 14 = 554, and its height drops to 75.
    QCOMPARE(tall.captionFrame(true), QRectF(7, 28, 554, 75));
    // The return button is a 75-point square flush with the right edge: 320 − 75 = 245 in
    // portrait, 568 − 75 = 493 in landscape.
    QCOMPARE(tall.returnButtonFrame(false), QRectF(245, 2, 75, 75));
    QCOMPARE(tall.returnButtonFrame(true), QRectF(493, 2, 75, 75));
    // A spinner laid out again in landscape sits 63 points below the centre.
    QCOMPARE(tall.spinnerFrame(true, true), QRectF(259, 198, 50, 50));
    // Without the flag the spinner is centred on the landscape screen: (568 − 50) / 2 = 259 and
    // (320 − 50) / 2 = 135.
    QCOMPARE(tall.spinnerFrame(true, false), QRectF(259, 135, 50, 50));
}

void tst_ViewerGeometry::nearestPage_data()
{
    QTest::addColumn<qreal>("x");
    QTest::addColumn<int>("page");

    // With a pitch of 328, the offset 6560 is exactly 20 pitches.
    QTest::newRow("21st page") << 6560.0 << 20;
    QTest::newRow("just before half-way") << 163.9 << 0;
    // An offset of 164 is half a pitch, and it already counts as the next page. At 163.9 the
    // result stays on page 0.
    QTest::newRow("half-way") << 164.0 << 1;
    QTest::newRow("pulled before the start") << -100.0 << 0;
    // The result is not held at 0. An offset under half a pitch back (−100) gives 0, while −500
    // gives −1.
    QTest::newRow("pulled far before the start") << -500.0 << -1;
}

void tst_ViewerGeometry::nearestPage()
{
    QFETCH(qreal, x);
    QFETCH(int, page);
    const ViewerGeometry g(QSizeF(320, 568), 8.0, false, 8);
    QCOMPARE(g.nearestPage(x, false), page);
}

QTEST_GUILESS_MAIN(tst_ViewerGeometry)
#include "tst_viewergeometry.moc"
