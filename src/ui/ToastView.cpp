#include "ui/ToastView.h"

#include "platform/core/Clock.h"
#include "platform/view/Animator.h"
#include "platform/view/Label.h"

#include <QCoreApplication>
#include <QPointer>

#include <memory>

namespace {

struct QueuedToast
{
    // The queue owns a toast until it shows; while it shows, the view holding it owns it.
    QPointer<ToastView> toast;
    // The view the toast was made for (its frame was computed for that view).
    QPointer<QWidget> ownParent;
};

// The process-wide toast queue. It exists only while it holds toasts; its context object carries the
// queue's delayed calls and animations, so discarding the queue cancels them all.
struct ToastQueue
{
    std::unique_ptr<QObject> context = std::make_unique<QObject>();
    QList<QueuedToast> toasts;
    QPointer<QWidget> holder;
    bool showing = false;
};

// Never freed at exit on purpose: toasts still waiting then are widgets, which must not be deleted
// after the application object is gone.
ToastQueue* theQueue = nullptr;

bool isShowing(const ToastView* toast)
{
    return toast && theQueue && theQueue->showing && !theQueue->toasts.isEmpty() &&
           theQueue->toasts.constFirst().toast == toast;
}

void discardQueue()
{
    delete theQueue;
    theQueue = nullptr;
}

// A text too long for one line inside `parent` wraps, so the toast keeps its 10-point padding and as
// much again from the parent's edges.
void fitLabelInto(Label* label, const QWidget* parent)
{
    const int widest = int(parent->width() - 4 * ToastView::kPadding);
    if (label->width() <= widest || widest <= 0)
        return;
    label->setWordWrap(true);
    label->resize(widest, label->heightForWidth(widest));
}

} // namespace

ToastView::ToastView(const QString& text) : View(QRectF())
{
    setBackgroundColor(QColor(0, 0, 0, 178));
    setCornerRadius(5);
    _textLabel = new Label(QRectF(), this);
    _textLabel->setText(text);
    _textLabel->setSystemFont(14);
    _textLabel->setTextColor(Qt::white);
    _textLabel->setBackgroundColor(Qt::transparent);
    _textLabel->sizeToFit();
    _textLabel->move(10, 5);
}

ToastView::~ToastView()
{
    if (!theQueue)
        return;
    const bool wasShowing = isShowing(this);
    for (qsizetype i = 0; i < theQueue->toasts.size(); ++i) {
        if (theQueue->toasts.at(i).toast.data() == this) {
            theQueue->toasts.removeAt(i);
            break;
        }
    }
    if (!wasShowing)
        return;
    // The view holding this toast is going away with it: the queue moves on, in the next toast's own
    // view, once the destruction is over.
    theQueue->showing = false;
    theQueue->holder = nullptr;
    if (theQueue->toasts.isEmpty()) {
        discardQueue();
        return;
    }
    if (QCoreApplication::instance()) {
        Clock::shared().after(0, theQueue->context.get(), [] { nextToastInView(nullptr); });
    }
}

void ToastView::toastInViewWithText(QWidget* parent, const QString& text)
{
    if (!parent)
        return;
    auto* toast = new ToastView(text);
    fitLabelInto(toast->textLabel(), parent);
    const qreal lw = toast->textLabel()->width();
    const qreal lh = toast->textLabel()->height();
    const qreal pw = parent->width();
    const qreal ph = parent->height();
    View::setFrame(toast, QRectF((pw - lw - 20) / 2, ph - lh - 60, lw + 20, lh + 10));
    enqueue(toast, parent);
}

void ToastView::toastInViewTopWithText(QWidget* parent, const QString& text)
{
    if (!parent)
        return;
    auto* toast = new ToastView(text);
    fitLabelInto(toast->textLabel(), parent);
    QRectF frame(0, 0, toast->textLabel()->width() + 20, toast->textLabel()->height() + 10);
    frame.moveCenter(View::center(parent));
    View::setFrame(toast, frame);
    enqueue(toast, parent);
}

void ToastView::enqueue(ToastView* toast, QWidget* parent)
{
    View::setAlpha(toast, 0);
    const bool created = !theQueue;
    if (created)
        theQueue = new ToastQueue;
    theQueue->toasts.append({toast, parent});
    if (created)
        nextToastInView(parent);
    else if (!theQueue->showing)
        // The toast before went with its view and the queue has not moved on yet: it does now.
        nextToastInView(nullptr);
}

void ToastView::nextToastInView(QWidget* view)
{
    while (theQueue && !theQueue->showing && !theQueue->toasts.isEmpty()) {
        const QueuedToast first = theQueue->toasts.constFirst();
        // The toast shows in the view of the one before while that view is on screen. When it is gone,
        // or alive but out of the window (its screen was popped or covered), the toast goes to the view
        // it was made for, if that still exists.
        QWidget* host = view && view->isVisible() ? view : first.ownParent.data();
        if (!host)
            host = view;
        if (!first.toast || !host) {
            theQueue->toasts.removeFirst();
            delete first.toast.data();
            if (theQueue->toasts.isEmpty())
                discardQueue();
            view = nullptr;
            continue;
        }
        ToastView* toast = first.toast;
        theQueue->showing = true;
        theQueue->holder = host;
        View::addSubview(host, toast);
        QObject* context = theQueue->context.get();
        Animator::animate(context, toast, Animator::Property::Alpha, 1.0, kFadeInSeconds);
        Clock::shared().after(kFadeOutAfterSeconds, context, [toast = QPointer<ToastView>(toast)] {
            if (isShowing(toast))
                toast->fadeToastOut();
        });
        return;
    }
}

void ToastView::fadeToastOut()
{
    if (!isShowing(this))
        return;
    Animator::animate(theQueue->context.get(), this, Animator::Property::Alpha, 0.0, kFadeOutSeconds,
                      Animator::Easing::EaseInOut, [toast = QPointer<ToastView>(this)](bool) {
                          if (isShowing(toast))
                              finishShowing();
                      });
}

void ToastView::finishShowing()
{
    const QueuedToast done = theQueue->toasts.takeFirst();
    const QPointer<QWidget> holder = theQueue->holder;
    theQueue->showing = false;
    theQueue->holder = nullptr;
    // Nothing runs after this on the toast: the fade's completion is the last use of it.
    delete done.toast.data();
    if (theQueue->toasts.isEmpty()) {
        discardQueue();
        return;
    }
    nextToastInView(holder.data());
}

QList<ToastView*> ToastView::queuedToasts()
{
    QList<ToastView*> out;
    if (theQueue) {
        for (const auto& entry : theQueue->toasts)
            out.append(entry.toast.data());
    }
    return out;
}
