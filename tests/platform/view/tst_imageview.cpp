/*
 * Tests ImageView, a widget that places a pixmap inside its bounds according to a content mode,
 * plays a list of frames against a test clock and can overlay failure text. The static contentRect
 * is checked on its own through a data table. The other tests build a view, change one setting at
 * a time and either read the resulting state or grab the widget and sample its pixels.
 * Solid-colour pixmaps from the helper below make each sampled pixel tell exactly which image, bar
 * or text was drawn there.
 */
#include "platform/view/ImageView.h"

#include "TestClock.h"

#include <QPainter>
#include <QTest>

namespace {

QPixmap filled(int width, int height, const QColor& color)
{
    QPixmap pixmap(width, height);
    pixmap.fill(color);
    return pixmap;
}

} // namespace

class tst_ImageView : public QObject
{
    Q_OBJECT

private slots:
    void contentRectKeepsOrStretchesProportions_data();
    void contentRectKeepsOrStretchesProportions();
    void aspectFitIsLetterboxedAndCentredOnScreen();
    void touchesPassThroughUnlessEnabled();
    void frameAnimationFollowsTheClock();
    void failureTextShowsOnlyWhileTheLoadHasFailed();
    void failureTextGoesUnderADrawingInAClearPlaceholder();
};

// Worked rows for fit: scale is the smaller of the two bound/image ratios, so 400x200 in 100x300
// scales by 0.25 to 100x50 and centres at y=(300-50)/2=125. For 10x20 in 375x547 the scale is
// 27.35, giving 273.5x547 at x=(375-273.5)/2=50.75. Aspect fill takes the larger ratio, so 100x100
// in 200x100 scales by 2 and overflows to y=-50. An empty image must give a null rect.
void tst_ImageView::contentRectKeepsOrStretchesProportions_data()
{
    QTest::addColumn<ImageView::ContentMode>("mode");
    QTest::addColumn<QSizeF>("imageSize");
    QTest::addColumn<QRectF>("bounds");
    QTest::addColumn<QRectF>("expected");

    using Mode = ImageView::ContentMode;
    const QRectF wide(0, 0, 200, 100);
    QTest::newRow("fill stretches") << Mode::ScaleToFill << QSizeF(100, 100) << wide << wide;
    QTest::newRow("fit, square in wide: bars left and right")
        << Mode::ScaleAspectFit << QSizeF(100, 100) << wide << QRectF(50, 0, 100, 100);
    QTest::newRow("fit, wide in tall: bars above and below")
        << Mode::ScaleAspectFit << QSizeF(400, 200) << QRectF(0, 0, 100, 300) << QRectF(0, 125, 100, 50);
    QTest::newRow("fit scales small images up")
        << Mode::ScaleAspectFit << QSizeF(10, 20) << QRectF(0, 0, 375, 547) << QRectF(50.75, 0, 273.5, 547);
    // Offset bounds add their origin to the centred rect, 10+50=60.
    QTest::newRow("fit in offset bounds")
        << Mode::ScaleAspectFit << QSizeF(100, 100) << QRectF(10, 20, 200, 100) << QRectF(60, 20, 100, 100);
    QTest::newRow("aspect fill crops")
        << Mode::ScaleAspectFill << QSizeF(100, 100) << wide << QRectF(0, -50, 200, 200);
    QTest::newRow("empty image") << Mode::ScaleAspectFit << QSizeF(0, 0) << wide << QRectF();
}

void tst_ImageView::contentRectKeepsOrStretchesProportions()
{
    QFETCH(ImageView::ContentMode, mode);
    QFETCH(QSizeF, imageSize);
    QFETCH(QRectF, bounds);
    QFETCH(QRectF, expected);
    QCOMPARE(ImageView::contentRect(mode, imageSize, bounds), expected);
}

void tst_ImageView::aspectFitIsLetterboxedAndCentredOnScreen()
{
    ImageView view(QRectF(0, 0, 200, 100));
    // ScaleToFill is the default, so the 50x50 image first stretches over all 200x100.
    QCOMPARE(view.contentMode(), ImageView::ContentMode::ScaleToFill);
    view.setBackgroundColor(Qt::black);
    view.setImage(filled(50, 50, Qt::red));
    QCOMPARE(view.imageRect(), QRectF(0, 0, 200, 100));
    view.setContentMode(ImageView::ContentMode::ScaleAspectFit);
    QCOMPARE(view.imageRect(), QRectF(50, 0, 100, 100));

    // With aspect fit the image covers x 50 to 149, so x=20 and x=180 land in the black bars and
    // x=100 on the red image.
    const QImage shot = view.grab().toImage();
    QCOMPARE(shot.pixelColor(20, 50), QColor(Qt::black));
    QCOMPARE(shot.pixelColor(100, 50), QColor(Qt::red));
    QCOMPARE(shot.pixelColor(180, 50), QColor(Qt::black));
}

void tst_ImageView::touchesPassThroughUnlessEnabled()
{
    ImageView view;
    QVERIFY(!view.isUserInteractionEnabled());
    // Interaction off must set WA_TransparentForMouseEvents, and each toggle must flip it back.
    QVERIFY(view.testAttribute(Qt::WA_TransparentForMouseEvents));
    view.setUserInteractionEnabled(true);
    QVERIFY(!view.testAttribute(Qt::WA_TransparentForMouseEvents));
    view.setUserInteractionEnabled(false);
    QVERIFY(view.testAttribute(Qt::WA_TransparentForMouseEvents));
}

void tst_ImageView::frameAnimationFollowsTheClock()
{
    TestClock clock;
    ImageView view(QRectF(0, 0, 10, 10));
    const QPixmap resting = filled(4, 4, Qt::white);
    view.setImage(resting);
    // Starting with no frames must leave the view idle.
    view.startAnimating(); // no frames: nothing to play
    QVERIFY(!view.isAnimating());

    view.setAnimationImages(
        {filled(4, 4, Qt::red), filled(4, 4, Qt::green), filled(4, 4, Qt::blue), filled(4, 4, Qt::black)});
    // Four frames over one second give a quarter second each: 0.3 s falls in frame 1 and 0.8 s in
    // frame 3.
    view.setAnimationDuration(1.0);
    view.setAnimationRepeatCount(1);
    view.startAnimating();
    QVERIFY(view.isAnimating());
    QCOMPARE(view.currentAnimationFrame(), 0);
    QCOMPARE(view.grab().toImage().pixelColor(5, 5), QColor(Qt::red));
    clock.advance(0.3);
    QCOMPARE(view.currentAnimationFrame(), 1);
    clock.advance(0.5);
    QCOMPARE(view.currentAnimationFrame(), 3);
    QCOMPARE(view.grab().toImage().pixelColor(5, 5), QColor(Qt::black));
    // At 1.05 s the single run is over, so the frame index must be -1 and the resting white image
    // drawn again.
    clock.advance(0.25);
    // One run only: back to the resting image.
    QVERIFY(!view.isAnimating());
    QCOMPARE(view.currentAnimationFrame(), -1);
    QCOMPARE(view.grab().toImage().pixelColor(5, 5), QColor(Qt::white));

    // Repeating until stopped; a stop mid-run shows the resting image at once.
    view.setAnimationRepeatCount(0);
    view.startAnimating();
    // With a repeat count of 0 the run loops; 2.6 s is 0.6 s into the third loop, which is frame
    // 2.
    clock.advance(2.6);
    QVERIFY(view.isAnimating());
    QCOMPARE(view.currentAnimationFrame(), 2);
    view.stopAnimating();
    QVERIFY(!view.isAnimating());
    QCOMPARE(view.grab().toImage().pixelColor(5, 5), QColor(Qt::white));
}

void tst_ImageView::failureTextShowsOnlyWhileTheLoadHasFailed()
{
    ImageView view(QRectF(0, 0, 200, 100));
    view.setBackgroundColor(Qt::black);
    view.setImage(filled(200, 100, Qt::black));
    // Counts pixels brighter than mid grey; the background and image are both black, so any light
    // pixel comes from the failure text.
    const auto lightPixels = [&view] {
        const QImage shot = view.grab().toImage();
        int light = 0;
        for (int y = 0; y < shot.height(); ++y) {
            for (int x = 0; x < shot.width(); ++x)
                light += qGray(shot.pixel(x, y)) > 128;
        }
        return light;
    };
    view.setFailureText(QStringLiteral("failed"));
    // The text may show only in the Failed state; empty failure text or a Shown state must draw
    // nothing.
    view.setLoadState(ImageView::LoadState::Loading, {});
    QCOMPARE(lightPixels(), 0);
    view.setLoadState(ImageView::LoadState::Failed, {});
    QVERIFY(lightPixels() > 20);
    view.setFailureText({});
    QCOMPARE(lightPixels(), 0);
    view.setFailureText(QStringLiteral("failed"));
    view.setLoadState(ImageView::LoadState::Shown, QUrl(QStringLiteral("http://example.invalid/a")));
    QCOMPARE(lightPixels(), 0);
}

void tst_ImageView::failureTextGoesUnderADrawingInAClearPlaceholder()
{
    // A placeholder as the viewers have: the size of the view, clear but for a drawing in the middle.
    ImageView view(QRectF(0, 0, 200, 300));
    view.setBackgroundColor(Qt::black);
    view.setContentMode(ImageView::ContentMode::ScaleAspectFit);
    // A transparent 200x300 placeholder matches the view size, so aspect fit draws it at the
    // origin with the white 40x30 box on rows 135 to 164.
    QPixmap placeholder(200, 300);
    placeholder.fill(Qt::transparent);
    {
        QPainter painter(&placeholder);
        painter.fillRect(QRect(80, 135, 40, 30), Qt::white);
    }
    view.setImage(placeholder);
    view.setFailureText(QStringLiteral("failed"));
    view.setLoadState(ImageView::LoadState::Failed, {});
    const QImage shot = view.grab().toImage();
    const auto lightIn = [&shot](int top, int bottom) {
        int light = 0;
        for (int y = top; y < bottom; ++y) {
            for (int x = 0; x < shot.width(); ++x)
                light += qGray(shot.pixel(x, y)) > 128;
        }
        return light;
    };
    // The text must fall below row 173, rows 135 to 164 must hold exactly the box's 1200 light
    // pixels, so the text does not overlap it, and nothing may appear above the box.
    QVERIFY(lightIn(173, 300) > 20);      // the line is under the drawing
    QCOMPARE(lightIn(135, 165), 40 * 30); // which it does not cover
    QCOMPARE(lightIn(0, 135), 0);
}

QTEST_MAIN(tst_ImageView)
#include "tst_imageview.moc"
