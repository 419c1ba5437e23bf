#pragma once

#include "platform/view/View.h"

#include <QList>
#include <QString>

class Label;

// A short message in a black rounded box. Toasts wait in one process-wide queue: the first one fades
// in for 0.5 s, starts to fade out 2.0 s after it began to appear, fades out for 0.2 s and is
// removed; then the next one shows, in the view that held the one before it if that view is still on
// screen (else in its own view), at the frame computed for its own view.
class ToastView : public View
{
    Q_OBJECT
public:
    // A toast with an empty frame showing `text` on one line, not shrunk. Placed in a parent, a text
    // too long for one line wraps so that the toast stays kPadding points inside the parent's edges.
    explicit ToastView(const QString& text);
    ~ToastView() override;

    Label* textLabel() const { return _textLabel; }

    // Queues a toast centred across `parent`, its bottom edge 50 points above the parent's bottom.
    static void toastInViewWithText(QWidget* parent, const QString& text);
    // Queues a toast whose centre is the parent's centre in the parent's own parent's coordinates.
    static void toastInViewTopWithText(QWidget* parent, const QString& text);
    // Shows the first queued toast in `view`; nothing when the queue is empty or a toast shows.
    static void nextToastInView(QWidget* view);
    // Ends this toast when it is the one showing: fades it out, removes it and shows the next.
    void fadeToastOut();

    // The queue, the toast on screen first (test hook); empty when there is no queue.
    static QList<ToastView*> queuedToasts();

    static constexpr double kFadeInSeconds = 0.5;
    static constexpr double kFadeOutAfterSeconds = 2.0;
    static constexpr double kFadeOutSeconds = 0.2;
    // The space between the text and the toast's sides, and between the toast and the parent's sides.
    static constexpr qreal kPadding = 10;

private:
    static void enqueue(ToastView* toast, QWidget* parent);
    static void finishShowing();
    Label* _textLabel;
};
