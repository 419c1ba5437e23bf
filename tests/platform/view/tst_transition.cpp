// Move-in and reveal transitions: what the view shows while the slide runs, on the test clock.
#include "platform/view/Transition.h"
#include "platform/view/View.h"

#include "TestClock.h"

#include <QPushButton>
#include <QtTest>

#include <memory>

namespace {
const QColor kOld(Qt::red);
const QColor kNew(Qt::blue);
const QColor kOldStripe(Qt::green);
const QColor kNewStripe(Qt::yellow);
} // namespace

class tst_Transition : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_clock = std::make_unique<TestClock>();
        m_host = std::make_unique<View>(QRectF(0, 0, 200, 100));
        m_content = new View(QRectF(0, 0, 200, 100), m_host.get());
        m_content->setBackgroundColor(kOld);
        // A stripe on the content's left edge shows which content moves.
        m_stripe = new View(QRectF(0, 0, 20, 100), m_content);
        m_stripe->setBackgroundColor(kOldStripe);
        m_host->show();
    }
    void cleanup()
    {
        Transition::finishAll();
        m_host.reset();
        m_clock.reset();
    }

    void slidesFromTheRight_data();
    void slidesFromTheRight();
    void moveInShowsChangesDuringTheSlide();
    void touchesReachTheLiveViews();
    void finishAllShowsTheLiveViews();
    void newTransitionEndsTheRunningOne();
    void targetGoingAwayMidSlide();

private:
    // The colour shown at x (points) across the middle of the host.
    QColor shownAt(int x) const { return m_host->grab().toImage().pixelColor(x, 50); }

    std::unique_ptr<TestClock> m_clock;
    std::unique_ptr<View> m_host;
    void change()
    {
        m_content->setBackgroundColor(kNew);
        m_stripe->setBackgroundColor(kNewStripe);
    }
    QSet<QRgb> colorsShown() const
    {
        QSet<QRgb> out;
        const QImage image = m_host->grab().toImage();
        for (int x = 0; x < image.width(); ++x)
            out.insert(image.pixel(x, 50));
        return out;
    }

    View* m_content = nullptr;
    View* m_stripe = nullptr;
};

void tst_Transition::slidesFromTheRight_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QColor>("leftEdgeMidway");
    QTest::addColumn<bool>("oldStripeShown");
    QTest::addColumn<bool>("newStripeShown");
    // Move-in: the old content stays (its stripe too); the new one's stripe travels in from the right.
    QTest::newRow("move-in") << int(Transition::Type::MoveIn) << kOldStripe << true << true;
    // Reveal: the old content travels left (its stripe leaves first) over the new one, which stays
    // in place and whose stripe is still covered at half-way.
    QTest::newRow("reveal") << int(Transition::Type::Reveal) << kOld << false << false;
}

void tst_Transition::slidesFromTheRight()
{
    QFETCH(int, type);
    QFETCH(QColor, leftEdgeMidway);
    QFETCH(bool, oldStripeShown);
    QFETCH(bool, newStripeShown);
    Transition::add(m_host.get(), Transition::Type(type), 0.3);
    // The change the transition animates happens in the same turn.
    change();

    const auto running = Transition::running();
    QCOMPARE(running.size(), 1);
    QCOMPARE(running.first().target, QPointer<QWidget>(m_host.get()));
    QCOMPARE(int(running.first().type), type);
    QCOMPARE(running.first().duration, 0.3);
    QCOMPARE(running.first().easing, Animator::Easing::EaseInOut);

    m_clock->advance(0); // the next turn of the event loop: nothing has moved yet
    QCOMPARE(colorsShown(), (QSet<QRgb>{kOldStripe.rgb(), kOld.rgb()}));

    // Ease-in-ease-out is symmetric: the edge is near the middle at half the time (frames come at
    // the display's rate, so near, not on it).
    m_clock->advance(0.15);
    QCOMPARE(shownAt(5), leftEdgeMidway);
    QCOMPARE(shownAt(60), kOld);
    QCOMPARE(shownAt(190), kNew);
    const QSet<QRgb> midway = colorsShown();
    QCOMPARE(midway.contains(kOldStripe.rgb()), oldStripeShown);
    QCOMPARE(midway.contains(kNewStripe.rgb()), newStripeShown);

    m_clock->advance(0.15);
    QVERIFY(Transition::running().isEmpty());
    QCOMPARE(colorsShown(), (QSet<QRgb>{kNewStripe.rgb(), kNew.rgb()}));
    QCOMPARE(m_host->findChildren<QWidget*>().size(), 2); // only the live content is left
}

void tst_Transition::moveInShowsChangesDuringTheSlide()
{
    // What arrives while the new content slides in (a picture loaded mid-slide) shows on the next
    // frame, not only once the slide has ended.
    Transition::moveIn(m_host.get(), 0.3);
    change();
    m_clock->advance(0.05);
    const QColor late(Qt::magenta);
    m_content->setBackgroundColor(late);
    m_clock->advance(0.1);
    QVERIFY(!Transition::running().isEmpty());
    QCOMPARE(shownAt(190), late);
    QCOMPARE(shownAt(5), kOldStripe);
}

void tst_Transition::touchesReachTheLiveViews()
{
    auto* button = new QPushButton(m_content);
    button->setGeometry(10, 10, 50, 50);
    button->show();
    Transition::moveIn(m_host.get(), 0.3);
    m_clock->advance(0.1);
    QCOMPARE(m_host->childAt(30, 30), button);
    QSignalSpy clicked(button, &QPushButton::clicked);
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(clicked.size(), 1);
}

void tst_Transition::finishAllShowsTheLiveViews()
{
    Transition::reveal(m_host.get(), 0.3);
    change();
    m_clock->advance(0.05);
    QCOMPARE(shownAt(150), kOld);
    Transition::finishAll();
    QVERIFY(Transition::running().isEmpty());
    QCOMPARE(shownAt(150), kNew);
    m_clock->advance(1); // the ended slide's calls find nothing to touch
    QCOMPARE(shownAt(150), kNew);
}

void tst_Transition::newTransitionEndsTheRunningOne()
{
    Transition::moveIn(m_host.get(), 0.3);
    change();
    m_clock->advance(0.1);
    Transition::reveal(m_host.get(), 0.3);
    const auto running = Transition::running();
    QCOMPARE(running.size(), 1);
    QCOMPARE(running.first().type, Transition::Type::Reveal);
    m_clock->advance(0.3);
    QVERIFY(Transition::running().isEmpty());
    QCOMPARE(shownAt(5), kNewStripe);
}

void tst_Transition::targetGoingAwayMidSlide()
{
    Transition::moveIn(m_host.get(), 0.3);
    m_host.reset();
    m_clock->advance(1);
    QVERIFY(Transition::running().isEmpty());
}

QTEST_MAIN(tst_Transition)
#include "tst_transition.moc"
