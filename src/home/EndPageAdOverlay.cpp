/*
 * Builds the advertisement overlay's view tree and animates it in and out, keeping whether it
 * shows as a dynamic property on the background view. build() leaves everything at alpha 0. show()
 * and hide() set the property at once and then animate alpha, so isShowing() turns true or false
 * at the start of each animation, not at its end.
 */
#include "home/EndPageAdOverlay.h"

#include "platform/view/Animator.h"
#include "platform/view/ImageButton.h"
#include "platform/view/ImageView.h"
#include "platform/view/Images.h"
#include "platform/view/TapGestureRecognizer.h"
#include "platform/view/View.h"

namespace {
// Set from show until hide on the background view.
constexpr char kShowing[] = "endPageAdShowing";
} // namespace

EndPageAdOverlay::Views EndPageAdOverlay::build(QWidget* parent, const QRect& screen)
{
    const qreal W = screen.width();
    const qreal H = screen.height();
    // The card is sized from the screen width: on a 375-point-wide screen w is 0.77 × 375 = 288.75
    // and the card is about 421.6 high.
    const qreal A = W;
    Views views;

    // Starts 20 points above the screen's top; the card's centre is moved up by the same 20, so
    // the card sits at the middle of the background.
    views.background = new View(QRectF(0, -20, W, H), parent);
    views.background->setBackgroundColor(QColor(0, 0, 0, 204));
    views.background->setAttribute(Qt::WA_NoMousePropagation);

    const qreal w = 0.77 * A;
    views.card = new View(QRectF(0, 0, w, 1.46 * w), views.background);
    View::setCenter(views.card, QPointF(W / 2, H / 2 - 20));
    views.card->setBackgroundColor(Qt::white);
    views.card->setCornerRadius(4);
    views.card->setBorder(1, Qt::white);

    views.image = new ImageView(QRectF(0, 0, w, 1.46 * w), views.card);
    views.image->setContentMode(ImageView::ContentMode::ScaleAspectFit);

    views.link = new ImageButton(QRectF(0, 0, w, 1.46 * w), views.card);
    // A button's click comes on any release inside it, after a drag too; the link waits for a tap.
    views.linkTap = new TapGestureRecognizer(views.link);

    // A 50-point square in the card's top-right corner, made after the link so it lies above it
    // and takes the taps there.
    views.close = new ImageButton(QRectF(w - 50, 0, 50, 50), views.card);
    views.close->setBackgroundImage(Images::imageNamed(QStringLiteral("adeclose")), ImageButton::Normal);

    View::setAlpha(views.background, 0);
    views.background->raise();
    return views;
}

void EndPageAdOverlay::show(QObject* context, View* background)
{
    background->setProperty(kShowing, true);
    View::setScale(background, 1.1);
    Animator::animate(context, background, Animator::Property::Alpha, 1.0, 0.6);
}

void EndPageAdOverlay::hide(QObject* context, View* background, std::function<void()> gone)
{
    background->setProperty(kShowing, false);
    Animator::animate(context, background, Animator::Property::Alpha, 0.0, 0.3, Animator::Easing::EaseInOut,
                      [gone = std::move(gone)](bool finished) {
                          if (finished && gone)
                              gone();
                      });
}

bool EndPageAdOverlay::isShowing(const View* background)
{
    return background && background->property(kShowing).toBool();
}
