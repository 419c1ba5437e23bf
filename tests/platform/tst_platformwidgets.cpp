// The small platform widgets: labels, spinners, image buttons, packaged images, and the view state
// (alpha, scale) that decides what is drawn and what takes clicks.
#include "platform/core/DeviceProfile.h"
#include "platform/view/ImageButton.h"
#include "platform/view/Images.h"
#include "platform/view/Label.h"
#include "platform/view/Spinner.h"
#include "platform/view/View.h"
#include "platform/view/Window.h"

#include "TestClock.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

// Each test gets a fresh visible window from init, builds its views on it, and checks what is
// drawn or clicked through that window; cleanup drops the window before the clock.
class tst_PlatformWidgets : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        clock = std::make_unique<TestClock>();
        // The window takes the current device profile's bounds, so the hard-coded points in the
        // tests, such as the 375 by 667 overlay, are laid out against that screen.
        window = std::make_unique<Window>(DeviceProfile::current().bounds());
        window->makeKeyAndVisible();
        // Grabs and synthesized clicks depend on the window being on screen, so each test waits
        // here until it is exposed.
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }
    void cleanup()
    {
        // Reverse of creation order: the window, with the views each test parented to it, goes
        // before the clock.
        window.reset();
        clock.reset();
    }

    void labelShowsMarkupAsText()
    {
        Label label(QRectF(0, 0, 10, 10));
        const QString text = QStringLiteral("<b>bold</b> & <i>x</i>");
        label.setText(text);
        label.sizeToFit();
        // Fitted to the literal characters: the markup was not interpreted.
        QCOMPARE(label.width(), qCeil(QFontMetricsF(label.font()).horizontalAdvance(text)));
        QCOMPARE(label.textFormat(), Qt::PlainText);
    }

    void labelSizeToFitIsOneUnwrappedLine()
    {
        Label label;
        label.setSystemFont(14);
        QCOMPARE(label.font().pixelSize(), 14);
        // With 200 copies of one wide character, a label that wrapped would be far narrower than
        // 2000 and taller than one line; the checks below demand exactly one line's advance and
        // height.
        const QString text = QString(200, u'字');
        label.setText(text);
        label.sizeToFit();
        const QFontMetricsF fm(label.font());
        QCOMPARE(label.width(), qCeil(fm.horizontalAdvance(text)));
        QCOMPARE(label.height(), qCeil(fm.height()));
        QVERIFY(label.width() > 2000);
        // Clearing the text and fitting again must shrink the label to 0 by 0 rather than keep one
        // empty line's height.
        label.setText(QString());
        label.sizeToFit();
        QCOMPARE(label.size(), QSize(0, 0));
    }

    // A line too long for its label keeps its beginning and ends in an ellipsis, however aligned.
    void longLineEndsInAnEllipsis_data()
    {
        QTest::addColumn<int>("alignment");
        QTest::newRow("centred") << int(Qt::AlignHCenter);
        QTest::newRow("left") << int(Qt::AlignLeft);
    }
    void longLineEndsInAnEllipsis()
    {
        QFETCH(int, alignment);
        // A long address in a 200-wide bold 18 label is well past what fits, so it must be cut.
        const QString address = QStringLiteral("http://127.0.0.1:8657/pages/photographer-3.html?from=album");
        auto make = [&](const QString& text) {
            auto* label = new Label(QRectF(0, 0, 200, 30), window.get());
            label->setSystemFont(18, true);
            label->setTextAlignment(Qt::Alignment(alignment));
            label->setText(text);
            return label;
        };
        Label* label = make(address);
        // The expected drawing is built by Qt's right elision at the label's width, and the two
        // checks confirm it kept the start and ended in U+2026.
        const QString expected = QFontMetrics(label->font()).elidedText(address, Qt::ElideRight, 200);
        QVERIFY(expected.startsWith(QStringLiteral("http://")));
        QVERIFY(expected.endsWith(QChar(0x2026)));
        Label* reference = make(expected);
        // A second label given the already elided text must draw pixel for pixel the same, for
        // both centred and left alignment.
        QCOMPARE(label->grab().toImage(), reference->grab().toImage());
        // A line that fits is drawn as it is.
        label->setText(QStringLiteral("加载中..."));
        reference->setText(QStringLiteral("加载中..."));
        QCOMPARE(label->grab().toImage(), reference->grab().toImage());
    }

    void labelTakesNoClicks()
    {
        QPushButton button(window.get());
        button.setGeometry(10, 100, 200, 40);
        button.show();
        // The label's frame covers the button exactly, so the tap at (100, 120) lands on both; the
        // click count of 1 shows the label passed it on.
        auto* label = new Label(QRectF(10, 100, 200, 40), window.get());
        label->setText(QStringLiteral("over the button"));
        label->show();
        QSignalSpy clicked(&button, &QPushButton::clicked);
        tap(QPoint(100, 120));
        QCOMPARE(clicked.size(), 1);
    }

    void alphaZeroLetsClicksThrough_data()
    {
        QTest::addColumn<qreal>("alpha");
        QTest::addColumn<bool>("reachesButton");
        // Any alpha above 0, even 0.3, keeps the cover taking touches; only alpha 0 lets the tap
        // reach the button underneath.
        QTest::newRow("opaque") << 1.0 << false;
        QTest::newRow("translucent") << 0.3 << false;
        QTest::newRow("alpha 0") << 0.0 << true;
    }
    void alphaZeroLetsClicksThrough()
    {
        QFETCH(qreal, alpha);
        QFETCH(bool, reachesButton);
        QPushButton button(window.get());
        button.setGeometry(10, 100, 200, 40);
        button.show();
        auto* cover = new View(QRectF(0, 80, 300, 100), window.get());
        cover->setBackgroundColor(Qt::red);
        View::addSubview(window.get(), cover);
        View::setAlpha(cover, alpha);
        QSignalSpy clicked(&button, &QPushButton::clicked);
        tap(QPoint(100, 120));
        QCOMPARE(clicked.size(), reachesButton ? 1 : 0);
        // childAt is checked as well as the signal, so the window's own hit test agrees with what
        // the click reached.
        QCOMPARE(window->childAt(100, 120) == &button, reachesButton);
        // Back to 1: the cover takes the clicks again.
        View::setAlpha(cover, 1);
        tap(QPoint(100, 120));
        // The count stays where it was, since the opaque cover swallows this second tap in every
        // row.
        QCOMPARE(clicked.size(), reachesButton ? 1 : 0);
    }

    void hiddenAndAlphaCombine()
    {
        auto* view = new View(QRectF(0, 0, 50, 50), window.get());
        View::addSubview(window.get(), view);
        // Hidden wins even at alpha 1; after unhiding, alpha 0 again leaves the view invisible
        // while isHidden still reads false, so the two states are kept apart.
        View::setHidden(view, true);
        View::setAlpha(view, 1);
        QVERIFY(!view->isVisible());
        View::setHidden(view, false);
        QVERIFY(view->isVisible());
        View::setAlpha(view, 0);
        QVERIFY(!view->isVisible());
        QVERIFY(!View::isHidden(view));
    }

    void scaleDrawsTheViewLargerAboutItsCentre()
    {
        auto* back = new View(QRectF(0, 0, 200, 200), window.get());
        back->setBackgroundColor(Qt::white);
        View::addSubview(window.get(), back);
        auto* box = new View(QRectF(50, 50, 100, 100), back);
        box->setBackgroundColor(Qt::red);
        auto* inner = new View(QRectF(0, 0, 20, 20), box);
        inner->setBackgroundColor(Qt::blue);
        View::addSubview(back, box);

        auto colourAt = [&](int x, int y) { return back->grab().toImage().pixelColor(x, y); };
        // Before scaling: x 45 lies left of the box's edge at 50, and (55, 55) lies inside the
        // blue subview at 50 to 70.
        QCOMPARE(colourAt(45, 100), QColor(Qt::white));
        QCOMPARE(colourAt(55, 55), QColor(Qt::blue));
        View::setScale(box, 1.2);
        QCOMPARE(View::scale(box), 1.2);
        // 1.2 about the centre (100, 100): the box now reaches from 40 to 160, its subview with it.
        QCOMPARE(colourAt(45, 100), QColor(Qt::red));
        QCOMPARE(colourAt(155, 100), QColor(Qt::red));
        // The subview's 50 to 70 maps to 100 + (50 - 100) * 1.2 = 40 up to 100 + (70 - 100) * 1.2
        // = 64, so (45, 45) is blue.
        QCOMPARE(colourAt(45, 45), QColor(Qt::blue));
        // 35 lies beyond the drawn edge at 40, so the background still shows there.
        QCOMPARE(colourAt(35, 100), QColor(Qt::white));
        // Frames are unchanged.
        QCOMPARE(View::frame(box), QRectF(50, 50, 100, 100));
        View::setScale(box, 1.0);
        QCOMPARE(colourAt(45, 100), QColor(Qt::white));
        // Resetting to 1.0 restores the unscaled drawing and leaves no graphics effect on the box.
        QVERIFY(!box->graphicsEffect());
    }

    // A view drawn 10 % larger (an overlay over the whole screen) takes touches where it is drawn:
    // a panel with a picture-wide link button and a close button at its top right corner.
    void scaledViewTakesTouchesWhereDrawn_data()
    {
        QTest::addColumn<QPoint>("point");
        QTest::addColumn<QString>("reaches");
        // The close button's frame is (282, 93, 50, 50) in the window; drawn at 1.1 about the centre
        // (187.5, 333.5) it covers (291.45, 68.95) to (346.45, 123.95).
        QTest::newRow("drawn close button, top right band") << QPoint(340, 75) << "close";
        QTest::newRow("drawn close button, middle") << QPoint(319, 96) << "close";
        // (288, 138) is inside the close button's unscaled frame (282 to 332, 93 to 143), but left
        // of its drawn edge at 291.45, so the link underneath takes it.
        QTest::newRow("close button's frame, drawn picture") << QPoint(288, 138) << "link";
        // The panel's frame ends at x 332, but its drawn right edge is 187.5 + (332 - 187.5) * 1.1
        // = 346.45, so x 340 still hits the link.
        QTest::newRow("drawn picture beyond the panel's frame") << QPoint(340, 300) << "link";
        // The panel's drawn left edge is 187.5 + (43 - 187.5) * 1.1 = 28.55, so x 20 only meets
        // the background, which has no button.
        QTest::newRow("background beside the drawn panel") << QPoint(20, 300) << "none";
    }
    void scaledViewTakesTouchesWhereDrawn()
    {
        QFETCH(QPoint, point);
        QFETCH(QString, reaches);
        auto* background = new View(QRectF(0, 0, 375, 667), window.get());
        background->setBackgroundColor(QColor(0, 0, 0, 128));
        auto* panel = new View(QRectF(43, 93, 289, 422), background);
        panel->setBackgroundColor(Qt::white);
        auto* link = new ImageButton(QRectF(0, 0, 289, 422), panel);
        // In window points this is panel origin (43, 93) plus (239, 0), giving the (282, 93, 50,
        // 50) frame used in the rows.
        auto* close = new ImageButton(QRectF(239, 0, 50, 50), panel);
        View::addSubview(window.get(), background);
        background->show();
        View::setScale(background, 1.1);
        QSignalSpy linked(link, &ImageButton::touchUpInside);
        QSignalSpy closed(close, &ImageButton::touchUpInside);

        tap(point);
        QCOMPARE(closed.size(), reaches == QLatin1String("close") ? 1 : 0);
        QCOMPARE(linked.size(), reaches == QLatin1String("link") ? 1 : 0);

        // Back at its own size, the frames are where it is drawn.
        View::setScale(background, 1.0);
        // Unscaled, (300, 100) lies inside the close frame, so every row gets one more close: 2
        // where the first tap already closed, else 1.
        tap(QPoint(300, 100));
        QCOMPARE(closed.size(), reaches == QLatin1String("close") ? 2 : 1);
    }

    void alphaDrawsSubviewsAsOneLayer()
    {
        auto* back = new View(QRectF(0, 0, 100, 100), window.get());
        back->setBackgroundColor(Qt::white);
        View::addSubview(window.get(), back);
        auto* box = new View(QRectF(0, 0, 100, 100), back);
        box->setBackgroundColor(Qt::black);
        auto* inner = new View(QRectF(0, 0, 50, 50), box);
        inner->setBackgroundColor(Qt::black);
        View::addSubview(back, box);
        // Alpha is applied to the box with its subview as a single layer, not to each view in
        // turn.
        View::setAlpha(box, 0.5);
        const QImage shot = back->grab().toImage();
        // Black over black inside the layer, then the layer at half alpha: one shade everywhere.
        QCOMPARE(shot.pixelColor(10, 10), shot.pixelColor(80, 80));
        // Black at half alpha over white gives about 255 * 0.5 = 128 in each channel; blending the
        // inner view on its own would darken its corner to about 64 and break the equality.
        QVERIFY(qAbs(shot.pixelColor(80, 80).red() - 128) <= 2);
    }

    void spinnerShowsOnlyWhileTurning()
    {
        auto* spinner = new Spinner(Spinner::Gray, window.get());
        View::setFrame(spinner, QRectF(10, 10, 50, 50));
        QVERIFY(!spinner->isAnimating());
        QVERIFY(!spinner->isVisible());
        spinner->show();
        // show() alone is not enough: a stopped spinner stays invisible while it hides when
        // stopped.
        QVERIFY(!spinner->isVisible());
        spinner->startAnimating();
        QVERIFY(spinner->isAnimating());
        QVERIFY(spinner->isVisible());
        // Hidden overrides the spinning state both ways, and unhiding shows it again since it is
        // still animating.
        View::setHidden(spinner, true);
        QVERIFY(!spinner->isVisible());
        View::setHidden(spinner, false);
        QVERIFY(spinner->isVisible());
        spinner->stopAnimating();
        QVERIFY(!spinner->isVisible());
        // Turning off hide-when-stopped makes the stopped spinner visible at once.
        spinner->setHidesWhenStopped(false);
        QVERIFY(spinner->isVisible());
        // The WhiteLarge style sets its own size without any frame being given.
        QCOMPARE(Spinner(Spinner::WhiteLarge).size(), QSize(37, 37));
    }

    void imageButtonSendsTouchUpInsideOnly()
    {
        auto* button = new ImageButton(QRectF(20, 100, 24, 24), window.get());
        button->show();
        const QPixmap normal = Images::imageNamed(QStringLiteral("back-nor"));
        const QPixmap pressed = Images::imageNamed(QStringLiteral("back-down"));
        button->setBackgroundImage(normal, ImageButton::Normal);
        button->setBackgroundImage(pressed, ImageButton::Highlighted);
        QSignalSpy touched(button, &ImageButton::touchUpInside);

        QTest::mousePress(window->windowHandle(), Qt::LeftButton, {}, QPoint(30, 110));
        QVERIFY(button->isDown());
        // cacheKey identifies the very pixmap set for the state, so this proves the pressed image
        // is shown while the button is held.
        QCOMPARE(button->currentBackgroundImage().cacheKey(), pressed.cacheKey());
        QTest::mouseRelease(window->windowHandle(), Qt::LeftButton, {}, QPoint(30, 110));
        QCOMPARE(touched.size(), 1);
        QCOMPARE(button->currentBackgroundImage().cacheKey(), normal.cacheKey());

        // Released outside: no touch-up-inside.
        QTest::mousePress(window->windowHandle(), Qt::LeftButton, {}, QPoint(30, 110));
        // Moving off the 24 by 24 button before release must not count as a touch up inside, so
        // the count stays at 1.
        QTest::mouseMove(window->windowHandle(), QPoint(200, 300));
        QTest::mouseRelease(window->windowHandle(), Qt::LeftButton, {}, QPoint(200, 300));
        QCOMPARE(touched.size(), 1);
    }

    void packagedImagesAreInPoints_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QSize>("points");
        for (const char* n :
             {"back-nor", "back-down", "back-norx", "back-downx", "home-more-nor", "home-more-down"})
            QTest::newRow(n) << QString::fromLatin1(n) << QSize(24, 24);
        QTest::newRow("topbj") << QStringLiteral("topbj") << QSize(320, 44);
        QTest::newRow("topbj2") << QStringLiteral("topbj2") << QSize(320, 64);
        QTest::newRow("logo2") << QStringLiteral("logo2") << QSize(100, 30);
    }
    void packagedImagesAreInPoints()
    {
        QFETCH(QString, name);
        QFETCH(QSize, points);
        const QPixmap image = Images::imageNamed(name);
        QVERIFY(!image.isNull());
        QCOMPARE(image.deviceIndependentSize().toSize(), points);
        // Pixel size is twice the point size, so each packaged image is a 2x asset; topbj, for
        // example, is 640 by 88 pixels for 320 by 44 points.
        QCOMPARE(image.size(), points * 2);
    }

    void missingImageIsEmpty()
    {
        // An unknown name and an empty name both yield a null pixmap rather than a placeholder.
        QVERIFY(Images::imageNamed(QStringLiteral("no-such-image")).isNull());
        QVERIFY(Images::imageNamed(QString()).isNull());
    }

private:
    // Through the window, so the click lands on whatever view the window finds at that point.
    void tap(QPoint pos) { QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, pos); }

    std::unique_ptr<TestClock> clock;
    // Created in init and reset in cleanup, so no view from one test survives into the next.
    std::unique_ptr<Window> window;
};

QTEST_MAIN(tst_PlatformWidgets)
#include "tst_platformwidgets.moc"
