/*
 * A pull-to-refresh header above a scroll view's content, with a status line, a last-updated line,
 * an arrow and a spinner. Three scroll-view callbacks move it between PullDown, Release and
 * Refreshing: one for scrolling, one for the end of a drag and one for the end of loading. The
 * delegate is asked whether data is loading and when it was last updated, and is told when a
 * refresh starts. setState changes the text, the spinner and the arrow. The arrow turns in frames
 * driven by the clock, and a run counter stops an older turn once a newer one begins.
 */
#include "platform/view/PullToRefreshHeader.h"

#include "platform/core/Clock.h"
#include "platform/view/Animator.h"
#include "platform/view/Label.h"
#include "platform/view/PullToRefreshHeaderDelegate.h"
#include "platform/view/ScrollView.h"
#include "platform/view/Spinner.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace {
const QColor kBackground(226, 231, 237);
const QColor kTextColor(87, 108, 137);
// The look of the header's bottom strip, from its bottom edge (points).
constexpr qreal kStatusFromBottom = 48;
constexpr qreal kLastUpdatedFromBottom = 30;
constexpr qreal kLineHeight = 20;
// The arrow box and the spinner both start at x 25, so the spinner takes the arrow's place at the
// left.
constexpr qreal kArrowX = 25;
constexpr qreal kArrowFromBottom = 65;
constexpr qreal kArrowWidth = 30;
constexpr qreal kArrowHeight = 55;
constexpr qreal kSpinnerFromBottom = 38;
} // namespace

PullToRefreshHeader::PullToRefreshHeader(const QRectF& frame, QWidget* parent) : View(frame, parent)
{
    setBackgroundColor(kBackground);
    m_status = new Label({}, this);
    m_status->setSystemFont(13, true);
    m_status->setTextColor(kTextColor);
    m_status->setTextAlignment(Qt::AlignCenter);
    m_lastUpdated = new Label({}, this);
    m_lastUpdated->setSystemFont(12);
    m_lastUpdated->setTextColor(kTextColor);
    m_lastUpdated->setTextAlignment(Qt::AlignCenter);
    m_spinner = new Spinner(Spinner::Gray, this);
    m_status->show();
    m_lastUpdated->show();
    m_spinner->show();
    // Setting the state here fills the status text and the last-updated line before the first
    // paint.
    setState(State::PullDown);
    // A null event lays out the labels and the spinner for the first frame without calling the
    // base handler.
    resizeEvent(nullptr);
}

PullToRefreshHeader::~PullToRefreshHeader() = default;

void PullToRefreshHeader::setDelegate(PullToRefreshHeaderDelegate* delegate)
{
    m_delegate = delegate;
    if (delegate) {
        // Null entries left by destroyed headers are removed first. This header is added only
        // once, so setting the same delegate twice adds no duplicate.
        delegate->m_headers.removeAll(nullptr);
        if (!delegate->m_headers.contains(this))
            delegate->m_headers.append(this);
    }
}

PullToRefreshHeaderDelegate* PullToRefreshHeader::delegate() const
{
    return m_delegate;
}

void PullToRefreshHeader::refreshLastUpdatedDate()
{
    const QDateTime date =
        m_delegate ? m_delegate->pullToRefreshHeaderDataSourceLastUpdated(this) : QDateTime();
    // With no delegate, or an invalid date, the line is cleared.
    if (!date.isValid()) {
        m_lastUpdated->clear();
        return;
    }
    // One pass over the format: the date is put in as it stands.
    QString text = QStringLiteral("上次刷新: %@");
    // The date is shown in local time, as year-month-day hours:minutes.
    text.replace(QStringLiteral("%@"), date.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm")));
    m_lastUpdated->setText(text);
}

void PullToRefreshHeader::scrollViewDidScroll(ScrollView* scrollView)
{
    if (!scrollView)
        return;
    const qreal y = scrollView->contentOffset().y();
    QMarginsF inset = scrollView->contentInset();
    // While refreshing, the top inset follows the pull. An offset of -30 gives an inset of 30, a
    // pull beyond kRefreshingInset is held at kRefreshingInset, and a positive offset gives 0.
    if (m_state == State::Refreshing) {
        // Open as far as it is pulled, up to the header's strip, so rows scrolled up pass under
        // nothing.
        inset.setTop(std::clamp<qreal>(-y, 0, kRefreshingInset));
        scrollView->setContentInset(inset);
        return;
    }
    // Only an active drag changes the state, so a bounce or an animation after release leaves it
    // as it is.
    if (!scrollView->isDragging())
        return;
    const bool loading = delegateIsLoading();
    // Release goes back to PullDown only while the offset lies strictly between -kTriggerDistance
    // and 0. PullDown becomes Release once the offset passes -kTriggerDistance. Neither change
    // happens while the delegate reports loading, and an offset of exactly -kTriggerDistance
    // changes neither.
    if (m_state == State::Release && y > -kTriggerDistance && y < 0 && !loading)
        setState(State::PullDown);
    else if (m_state == State::PullDown && y < -kTriggerDistance && !loading)
        setState(State::Release);
    // Outside Refreshing the top inset is reset to 0, and only when it differs.
    if (inset.top() != 0) {
        inset.setTop(0);
        scrollView->setContentInset(inset);
    }
}

void PullToRefreshHeader::scrollViewDidEndDragging(ScrollView* scrollView)
{
    if (!scrollView || m_state == State::Refreshing)
        return;
    const QPointF offset = scrollView->contentOffset();
    // Letting go short of the trigger distance, or while loading, starts no refresh; a Release
    // state falls back to PullDown.
    if (offset.y() > -kTriggerDistance || delegateIsLoading()) {
        if (m_state == State::Release)
            setState(State::PullDown);
        return;
    }
    // The delegate's callback may destroy this header or the scroll view, so both are tracked and
    // checked before they are used.
    QPointer<PullToRefreshHeader> self(this);
    QPointer<ScrollView> view(scrollView);
    if (m_delegate)
        m_delegate->pullToRefreshHeaderDidTriggerRefresh(this);
    if (!self || !view)
        return;
    // The state becomes Refreshing, the inset opens to kRefreshingInset, and the content slides to
    // -kRefreshingInset so the header strip stays in view during the load.
    setState(State::Refreshing);
    QMarginsF inset = view->contentInset();
    inset.setTop(kRefreshingInset);
    view->setContentInset(inset);
    view->animateContentOffset(QPointF(offset.x(), -kRefreshingInset), kAnimationSeconds,
                               Animator::Easing::EaseOut);
}

void PullToRefreshHeader::scrollViewDataSourceDidFinishLoading(ScrollView* scrollView)
{
    if (scrollView) {
        // The inset closes at once, and the offset is animated separately.
        QMarginsF inset = scrollView->contentInset();
        inset.setTop(0);
        scrollView->setContentInset(inset);
        const QPointF offset = scrollView->contentOffset();
        // A list that shows the header closes; one the user holds springs back when let go.
        if (offset.y() < 0 && !scrollView->isTracking())
            scrollView->animateContentOffset(QPointF(offset.x(), 0), kAnimationSeconds,
                                             Animator::Easing::EaseInOut);
    }
    // The state goes back to PullDown even without a scroll view, which also reloads the
    // last-updated line.
    setState(State::PullDown);
}

bool PullToRefreshHeader::delegateIsLoading()
{
    return m_delegate && m_delegate->pullToRefreshHeaderDataSourceIsLoading(this);
}

void PullToRefreshHeader::setState(State state)
{
    const State previous = m_state;
    m_state = state;
    switch (state) {
    case State::PullDown:
        m_status->setText(QStringLiteral("下拉刷新..."));
        m_spinner->stopAnimating();
        // The arrow animates back to 0 only when coming from Release; any other way into PullDown
        // sets the angle at once.
        turnArrow(0, previous == State::Release);
        refreshLastUpdatedDate();
        break;
    case State::Release:
        m_status->setText(QStringLiteral("释放立即刷新..."));
        // At 180 the arrow, which points down at 0, points up.
        turnArrow(180, true);
        break;
    case State::Refreshing:
        m_status->setText(QStringLiteral("正在刷新..."));
        m_spinner->startAnimating();
        break;
    }
    update();
}

void PullToRefreshHeader::turnArrow(qreal to, bool animated)
{
    // Each turn increments m_arrowRun, so frames scheduled by an earlier turn find a stale run and
    // stop. A turn without animation therefore also cancels one that is running.
    ++m_arrowRun;
    if (!animated) {
        m_arrowAngle = to;
        update();
        return;
    }
    // A new turn starts from the current angle, so a turn reversed halfway goes on from where the
    // arrow is.
    m_arrowFrom = m_arrowAngle;
    m_arrowTo = to;
    m_arrowStart = Clock::shared().now();
    stepArrow(m_arrowRun);
}

void PullToRefreshHeader::stepArrow(quint64 run)
{
    if (run != m_arrowRun)
        return;
    // t is the fraction of kAnimationSeconds elapsed, clamped to 0..1 before easing. With linear
    // progress, halfway through a turn from 0 to 180 gives 90.
    const double t = m_arrowStart.msecsTo(Clock::shared().now()) / 1000.0 / kAnimationSeconds;
    m_arrowAngle = m_arrowFrom + (m_arrowTo - m_arrowFrom) *
                                     Animator::progress(Animator::Easing::Linear, std::clamp(t, 0.0, 1.0));
    update();
    // A new frame is scheduled until t reaches 1; the run captured in the lambda lets a newer turn
    // end this chain.
    if (t < 1.0)
        Clock::shared().after(Animator::kFrameSeconds, this, [this, run] { stepArrow(run); });
}

void PullToRefreshHeader::resizeEvent(QResizeEvent* event)
{
    if (event)
        View::resizeEvent(event);
    const qreal w = width();
    const qreal h = height();
    // The children are anchored to the bottom edge. In a header 400 high, the status line is at y
    // 352, the last-updated line at 370 and the spinner at 362, and each line is 20 high.
    View::setFrame(m_status, QRectF(0, h - kStatusFromBottom, w, kLineHeight));
    View::setFrame(m_lastUpdated, QRectF(0, h - kLastUpdatedFromBottom, w, kLineHeight));
    const QSize spinner = m_spinner->sizeHint();
    View::setFrame(m_spinner, QRectF(kArrowX, h - kSpinnerFromBottom, spinner.width(), spinner.height()));
}

void PullToRefreshHeader::paintEvent(QPaintEvent* event)
{
    View::paintEvent(event);
    if (!isArrowVisible())
        return;
    // A shaft with a head, pointing down at angle 0, turned about its centre.
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The box is 30×55 with its centre at (40, h-37.5). Turning about that centre keeps the arrow
    // in place as it rotates.
    const QRectF box(kArrowX, height() - kArrowFromBottom, kArrowWidth, kArrowHeight);
    p.translate(box.center());
    p.rotate(m_arrowAngle);
    p.setPen(QPen(kTextColor, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // The shaft runs 21.5 to each side of the centre (55/2 - 6). Each arm of the head reaches 10
    // back and 10 to the side from the tip.
    const qreal half = kArrowHeight / 2 - 6;
    p.drawLine(QPointF(0, -half), QPointF(0, half));
    QPainterPath head;
    head.moveTo(-kArrowWidth / 3, half - kArrowWidth / 3);
    head.lineTo(0, half);
    head.lineTo(kArrowWidth / 3, half - kArrowWidth / 3);
    p.drawPath(head);
}
