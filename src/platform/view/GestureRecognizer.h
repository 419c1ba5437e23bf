#pragma once

#include <QList>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QMouseEvent;
class QWindow;

// A gesture recogniser attached to a view, as on the phone: it watches the touches that land on the
// view (a left mouse button press, its moves and its release; a Qt double click counts as a press) and
// sends its action when it recognises its gesture. Touches reach it only where the view takes them: a
// view at alpha 0, hidden, or transparent for mouse events (with its subviews) lets them through to
// what lies below. The recogniser only watches: the view and the views around it (a scroll view) still
// get every event.
//
// Discrete gestures (taps, swipes) go Possible -> Ended or Failed and send their action once;
// continuous ones (long press, pinch) go Began -> Changed... -> Ended (or Cancelled) and send it at each
// step. A recogniser told to require another one to fail holds back its recognition until the other
// has failed, and fails itself when the other recognises. Times run on the shared Clock.
class GestureRecognizer : public QObject
{
    Q_OBJECT
public:
    enum class State { Possible, Began, Changed, Ended, Cancelled, Failed };

    // Attaches the recogniser to `view`, which owns it.
    explicit GestureRecognizer(QWidget* view);
    ~GestureRecognizer() override;

    QWidget* view() const { return m_view; }
    State state() const { return m_state; }

    bool isEnabled() const { return m_enabled; }
    // Disabling stops a gesture in progress (a continuous one is cancelled, any other fails) and
    // ignores touches until enabled again.
    void setEnabled(bool enabled);

    // Where the gesture is (the last touch of a tap, the point of a pinch), in `view`'s coordinates;
    // in the window's when `view` is null.
    QPointF locationInView(const QWidget* view) const;

    // This recogniser recognises only once `other` has failed (or is not following a gesture), and
    // fails when `other` recognises. Not owned; a recogniser that goes away counts as failed.
    void requireGestureRecognizerToFail(GestureRecognizer* other);

signals:
    // The action: sent once when a discrete gesture is recognised, and at every step of a continuous
    // one (began, changed, ended, cancelled). state() and locationInView() describe the step.
    void triggered(GestureRecognizer* recognizer);
    // Every change of state, failures included (after it the recogniser is Possible again).
    void stateChanged(GestureRecognizer::State state);

protected:
    // The touch, in global coordinates. touchBegan comes for every press while the recogniser follows
    // a gesture (several for a multi-tap); touchMoved and touchEnded only for the press it saw.
    virtual void touchBegan(const QPointF& global) = 0;
    virtual void touchMoved(const QPointF& global) { Q_UNUSED(global) }
    virtual void touchEnded(const QPointF& global) { Q_UNUSED(global) }
    // Events other than touches (wheel, native gestures) that reach the view; answer true to consume.
    virtual bool otherEvent(QEvent* event)
    {
        Q_UNUSED(event)
        return false;
    }
    // Whether presses start a gesture (false for recognisers fed by other events only).
    virtual bool followsTouches() const { return true; }
    // Drops the subclass's gesture state; the recogniser is Possible again.
    virtual void resetGesture() {}

    // Moves to `state`. Ended and Began wait while a required recogniser may still recognise; Ended,
    // Failed and Cancelled reset the recogniser afterwards.
    void setState(State state);
    // Marks the recogniser as following a gesture (it counts as undecided for those that wait on it).
    // Presses do it by themselves; recognisers fed by other events call it when their gesture starts.
    void setFollowing() { m_following = true; }
    void setLocation(const QPointF& global) { m_location = global; }
    // Runs `fn` after `seconds` on the Clock unless another timer is started or the gesture resets.
    void startTimer(double seconds, std::function<void()> fn);
    void cancelTimer() { ++m_timerGeneration; }

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool isUndecided() const;
    bool anyRequiredUndecided() const;
    void onRequiredStateChanged(State state);
    void apply(State state);
    void reset();
    void stop();
    void watchWindow();
    bool takesTouches() const;
    bool mouseEvent(QMouseEvent* event, bool fromWindow);

    QPointer<QWidget> m_view;
    QPointer<QWindow> m_window;
    QList<QPointer<GestureRecognizer>> m_required;
    State m_state = State::Possible;
    bool m_enabled = true;
    bool m_following = false;
    bool m_touchDown = false;
    // A recognition held back until the required recognisers have failed.
    bool m_waiting = false;
    State m_waitingState = State::Possible;
    std::optional<QPointF> m_heldPress;
    QPointF m_location;
    QPointF m_lastMove;
    quint64 m_lastMoveTimestamp = 0;
    quint64 m_timerGeneration = 0;
};
