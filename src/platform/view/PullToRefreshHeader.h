#pragma once

#include "platform/view/View.h"

#include <QDateTime>

class Label;
class PullToRefreshHeaderDelegate;
class ScrollView;
class Spinner;

// The header above a list that reloads it when pulled down. It sits in the list's content view at
// (0, -h, w, h), above the first row, and the screen feeds it the list's scroll and end-of-drag events.
//
// While the list is dragged: pulled less than kTriggerDistance (65 points) above its top it reads
// "下拉刷新..." (pull down to refresh) with the arrow pointing down; pulled further it reads
// "释放立即刷新..." (release to refresh) with the arrow turned up. Let go past the trigger while no load
// runs, it tells its delegate to refresh and reads "正在刷新..." (refreshing) with a spinner, holding
// the list open with a top content inset of kRefreshingInset (60 points), reached in
// kAnimationSeconds (0.2 s). Told that loading finished, it closes the list again in 0.2 s and shows
// "上次刷新: %@" with the delegate's last-updated date. The arrow turns in 0.2 s too. All timing runs
// on the Clock.
class PullToRefreshHeader : public View
{
    Q_OBJECT
public:
    static constexpr qreal kTriggerDistance = 65;
    static constexpr qreal kRefreshingInset = 60;
    static constexpr double kAnimationSeconds = 0.2;

    enum class State { PullDown, Release, Refreshing };

    explicit PullToRefreshHeader(const QRectF& frame, QWidget* parent = nullptr);
    ~PullToRefreshHeader() override;

    // Not owned; see PullToRefreshHeaderDelegate.
    void setDelegate(PullToRefreshHeaderDelegate* delegate);
    PullToRefreshHeaderDelegate* delegate() const;

    State state() const { return m_state; }
    // Asks the delegate for the last-updated date and shows it.
    void refreshLastUpdatedDate();

    // Fed by the screen from its list's delegate events.
    void scrollViewDidScroll(ScrollView* scrollView);
    void scrollViewDidEndDragging(ScrollView* scrollView);
    // The load the header started (or any load) finished: close the list again.
    void scrollViewDataSourceDidFinishLoading(ScrollView* scrollView);

    Label* statusLabel() const { return m_status; }
    Label* lastUpdatedLabel() const { return m_lastUpdated; }
    Spinner* spinner() const { return m_spinner; }
    // The arrow's turn in degrees: 0 points down, 180 up. Not drawn while refreshing.
    qreal arrowAngle() const { return m_arrowAngle; }
    bool isArrowVisible() const { return m_state != State::Refreshing; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void setState(State state);
    bool delegateIsLoading();
    void turnArrow(qreal to, bool animated);
    void stepArrow(quint64 run);

    PullToRefreshHeaderDelegate* m_delegate = nullptr;
    State m_state = State::PullDown;
    Label* m_status = nullptr;
    Label* m_lastUpdated = nullptr;
    Spinner* m_spinner = nullptr;
    qreal m_arrowAngle = 0;
    qreal m_arrowFrom = 0;
    qreal m_arrowTo = 0;
    QDateTime m_arrowStart;
    quint64 m_arrowRun = 0;
};
