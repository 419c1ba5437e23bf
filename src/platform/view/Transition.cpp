#include "platform/view/Transition.h"

#include "platform/core/Clock.h"
#include "platform/view/ImageView.h"
#include "platform/view/View.h"

#include <QEvent>
#include <QPointer>

#include <algorithm>
#include <vector>

namespace {

struct Entry
{
    QPointer<QWidget> overlay; // child of the target; drawn over it while the transition runs
    Transition::Info info;
};

std::vector<Entry>& entries()
{
    static std::vector<Entry> list;
    return list;
}

void dropEnded()
{
    auto& list = entries();
    list.erase(
        std::remove_if(list.begin(), list.end(), [](const Entry& e) { return !e.overlay || !e.info.target; }),
        list.end());
}

void end(QWidget* overlay)
{
    auto& list = entries();
    list.erase(
        std::remove_if(list.begin(), list.end(), [overlay](const Entry& e) { return e.overlay == overlay; }),
        list.end());
    delete overlay;
}

// Takes what `target` shows now, without the overlay drawn over it.
QPixmap liveContent(QWidget* target, QWidget* overlay)
{
    overlay->hide();
    const QPixmap shown = target->grab();
    overlay->show();
    overlay->raise();
    return shown;
}

// Keeps a moving snapshot current: each time the slide moves it, it shows the live content again, so
// what changes during the slide (a picture that arrives) shows on the next frame.
class LiveSnapshot : public QObject
{
public:
    LiveSnapshot(QWidget* target, QWidget* overlay, ImageView* moving)
        : QObject(overlay), m_target(target), m_overlay(overlay), m_moving(moving), m_watched(moving)
    {
        moving->installEventFilter(this);
    }

    void refresh()
    {
        if (m_target && m_overlay && m_moving)
            m_moving->setImage(liveContent(m_target, m_overlay));
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Compared as plain objects: the filter also hears the view's own destruction, when it is no
        // longer an image view.
        if (event->type() == QEvent::Move && watched == m_watched)
            refresh();
        return false;
    }

private:
    QPointer<QWidget> m_target;
    QPointer<QWidget> m_overlay;
    QPointer<ImageView> m_moving;
    const QObject* m_watched;
};

ImageView* snapshotView(QWidget* parent)
{
    auto* view = new ImageView(QRectF(parent->rect()), parent);
    view->setContentMode(ImageView::ContentMode::ScaleToFill);
    return view;
}

} // namespace

void Transition::moveIn(QWidget* view, double seconds, Animator::Easing easing)
{
    add(view, Type::MoveIn, seconds, easing);
}

void Transition::reveal(QWidget* view, double seconds, Animator::Easing easing)
{
    add(view, Type::Reveal, seconds, easing);
}

void Transition::add(QWidget* view, Type type, double seconds, Animator::Easing easing)
{
    if (!view)
        return;
    dropEnded();
    for (const Entry& e : std::vector<Entry>(entries())) {
        if (e.info.target == view)
            end(e.overlay);
    }
    // What the view shows before the change.
    const QPixmap before = view->grab();
    const QRectF bounds(view->rect());

    auto* overlay = new QWidget(view);
    overlay->setAttribute(Qt::WA_TransparentForMouseEvents);
    overlay->setGeometry(view->rect());
    QPointer<ImageView> moving;
    QRectF movingEnd;
    if (type == Type::MoveIn) {
        // The old content stays below; the new one, captured once the change has happened, slides
        // in from the right edge.
        snapshotView(overlay)->setImage(before);
        moving = snapshotView(overlay);
        View::setFrame(moving, bounds.translated(bounds.width(), 0));
        movingEnd = bounds;
    } else {
        // The old content slides out to the left; the live views, already changed, show behind it.
        moving = snapshotView(overlay);
        moving->setImage(before);
        movingEnd = bounds.translated(-bounds.width(), 0);
    }
    overlay->show();
    overlay->raise();
    entries().push_back({overlay, {view, type, std::max(0.0, seconds), easing}});

    QPointer<QWidget> target(view);
    QPointer<QWidget> guard(overlay);
    if (type == Type::MoveIn) {
        // The change happens in this turn of the event loop: take the new content at the next one,
        // and again at every frame of the slide.
        auto* live = new LiveSnapshot(view, overlay, moving);
        QPointer<LiveSnapshot> liveGuard(live);
        Clock::shared().after(0, overlay, [liveGuard] {
            if (liveGuard)
                liveGuard->refresh();
        });
    } else {
        // Views added over the target in this turn (a navigation bar raised by a pop) stay below.
        Clock::shared().after(0, overlay, [guard] {
            if (guard)
                guard->raise();
        });
    }
    Animator::animate(overlay, moving, Animator::Property::Frame, movingEnd, seconds, easing,
                      [guard](bool) { end(guard); });
}

QList<Transition::Info> Transition::running()
{
    dropEnded();
    QList<Info> out;
    for (const Entry& e : entries())
        out.append(e.info);
    return out;
}

void Transition::finishAll()
{
    dropEnded();
    const std::vector<Entry> list = entries();
    for (const Entry& e : list)
        end(e.overlay);
}
