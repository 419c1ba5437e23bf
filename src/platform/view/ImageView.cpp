/*
 * Shows either one pixmap scaled by a content mode or a list of pixmaps as a frame animation, and
 * marks an image loader's failed load with a line of text. The frame shown is computed from the
 * shared Clock's time since startAnimating, and the QTimer only asks for repaints. A counted run
 * ends in two ways: a deferred Clock callback that is ignored once the run counter has moved on,
 * and isAnimating's own time check. setLoadState is fed by the loader, and paintEvent uses it to
 * draw the failure text under the visible part of the placeholder.
 */
#include "platform/view/ImageView.h"

#include "platform/core/Clock.h"

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// Between a picture shown when its load failed and the line that says so.
constexpr qreal kFailureTextGap = 8;

// The part of `target` where `pixmap` draws something (not fully transparent): a placeholder is often
// a small drawing in a large clear picture. The last pixmap's answer is kept, so a repaint costs no
// scan.
QRectF drawnPart(const QPixmap& pixmap, const QRectF& target)
{
    // These statics are shared by every ImageView, so painting a different pixmap between two
    // repaints of the same one forces a new scan.
    static qint64 lastKey = 0;
    static QRect lastBounds;
    if (pixmap.cacheKey() != lastKey) {
        const QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
        // The bounds start inverted so the first opaque pixel sets all four; if no pixel is
        // opaque, right stays -1 and the result is a null rect.
        int left = image.width(), top = image.height(), right = -1, bottom = -1;
        for (int y = 0; y < image.height(); ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                if (qAlpha(line[x]) == 0)
                    continue;
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
        lastKey = pixmap.cacheKey();
        lastBounds = right < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
    }
    // A null rect or a zero-sized pixmap yields an empty rect, and paintEvent then centres the
    // text in the whole view.
    if (lastBounds.isNull() || pixmap.width() <= 0 || pixmap.height() <= 0)
        return {};
    // The scan ran in device pixels, so the scale goes from pixels to target: a 200x100 px pixmap
    // in a 100x50 target gives sx = 0.5, and a left bound of 40 lands 20 points inside the target.
    const qreal sx = target.width() / pixmap.width();
    const qreal sy = target.height() / pixmap.height();
    // A QRect built from two corner points has an inclusive width: left 40 and right 59 give a
    // width of 20.
    return QRectF(target.left() + lastBounds.left() * sx, target.top() + lastBounds.top() * sy,
                  (lastBounds.width()) * sx, (lastBounds.height()) * sy);
}
constexpr double kDefaultFrameSeconds = 1.0 / 30.0;
} // namespace

ImageView::ImageView(QWidget* parent) : View(parent)
{
    // Matches m_userInteraction's default of false, so touches pass through until
    // setUserInteractionEnabled(true).
    setAttribute(Qt::WA_TransparentForMouseEvents, true);
    // The timer only triggers a repaint; displayedPixmap works out which frame that repaint draws.
    connect(&m_repaintTimer, &QTimer::timeout, this, [this] { update(); });
}

ImageView::ImageView(const QRectF& frame, QWidget* parent) : ImageView(parent)
{
    setFrame(this, frame);
}

void ImageView::setImage(const QPixmap& image)
{
    // Whatever comes now is not known to be a loaded picture until the loader says so.
    m_shownUrl.clear();
    m_image = image;
    updateGeometry();
    update();
}

void ImageView::setImage(const QImage& image)
{
    // A null QImage becomes a null QPixmap, so paintImage and sizeHint take their isNull paths.
    setImage(image.isNull() ? QPixmap() : QPixmap::fromImage(image));
}

void ImageView::setLoadState(LoadState state, const QUrl& shownUrl)
{
    // The address is stored even when the state is unchanged, so a Shown to Shown call still
    // updates shownUrl.
    m_shownUrl = shownUrl;
    if (state == m_loadState)
        return;
    // Only entering or leaving Failed changes what is painted, because only Failed draws text. The
    // signal is still emitted for every change of state.
    const bool repaint = state == LoadState::Failed || m_loadState == LoadState::Failed;
    m_loadState = state;
    if (repaint && !m_failureText.isEmpty())
        update();
    emit loadStateChanged(state);
}

void ImageView::setFailureText(const QString& text)
{
    m_failureText = text;
    if (m_loadState == LoadState::Failed)
        update();
}

void ImageView::setContentMode(ContentMode mode)
{
    m_contentMode = mode;
    update();
}

void ImageView::setUserInteractionEnabled(bool enabled)
{
    m_userInteraction = enabled;
    setAttribute(Qt::WA_TransparentForMouseEvents, !enabled);
}

void ImageView::setAnimationImages(const QList<QPixmap>& images)
{
    // Changing the frames ends a running animation, so a stale frame index never outlives its list.
    if (m_animating)
        stopAnimating();
    m_animationImages = images;
}

void ImageView::setAnimationDuration(double seconds)
{
    m_animationDuration = seconds;
}

void ImageView::setAnimationRepeatCount(int count)
{
    // A negative count is clamped to 0, which plays the animation until stopAnimating.
    m_repeatCount = std::max(0, count);
}

double ImageView::effectiveDuration() const
{
    if (m_animationDuration > 0)
        return m_animationDuration;
    // With no duration set, 12 frames play in 12 / 30 = 0.4 seconds.
    return kDefaultFrameSeconds * double(m_animationImages.size());
}

qint64 ImageView::elapsedMs() const
{
    return std::max<qint64>(0, m_animationStart.msecsTo(Clock::shared().now()));
}

void ImageView::startAnimating()
{
    if (m_animationImages.isEmpty())
        return;
    // The run number is captured by the deferred stop below, so a stop or restart in between makes
    // that callback do nothing.
    const quint64 run = ++m_animationRun;
    m_animating = true;
    m_animationStart = Clock::shared().now();
    const double frameSeconds = effectiveDuration() / double(m_animationImages.size());
    // One repaint per frame, never faster than 16 ms: 12 frames over 0.4 s give 33 ms, while 100
    // frames over 1 s would give 10 ms and are raised to 16.
    m_repaintTimer.start(std::max(16, int(std::lround(frameSeconds * 1000.0))));
    if (m_repeatCount > 0) {
        Clock::shared().after(effectiveDuration() * m_repeatCount, this, [this, run] {
            if (run == m_animationRun && m_animating)
                stopAnimating();
        });
    }
    update();
}

void ImageView::stopAnimating()
{
    // Bumping the run here cancels any pending end-of-run callback from the last start.
    ++m_animationRun;
    m_animating = false;
    m_repaintTimer.stop();
    update();
}

bool ImageView::isAnimating() const
{
    if (!m_animating)
        return false;
    if (m_repeatCount > 0)
        return double(elapsedMs()) < effectiveDuration() * 1000.0 * m_repeatCount;
    return true;
}

int ImageView::currentAnimationFrame() const
{
    if (!isAnimating())
        return -1;
    const int count = int(m_animationImages.size());
    const double frameMs = effectiveDuration() * 1000.0 / double(count);
    if (frameMs <= 0)
        return 0;
    const qint64 index = qint64(std::floor(double(elapsedMs()) / frameMs));
    // For example, 500 ms into a run of 12 frames at 33.3 ms each gives index 15, and 15 % 12
    // shows frame 3.
    return int(index % count);
}

QPixmap ImageView::displayedPixmap() const
{
    const int frame = currentAnimationFrame();
    // When no frame is current, m_image is drawn, so after a counted run the static image returns.
    return frame >= 0 ? m_animationImages.at(frame) : m_image;
}

QRectF ImageView::contentRect(ContentMode mode, const QSizeF& imageSize, const QRectF& bounds)
{
    if (imageSize.isEmpty() || bounds.isEmpty())
        return {};
    if (mode == ContentMode::ScaleToFill)
        return bounds;
    const double sx = bounds.width() / imageSize.width();
    const double sy = bounds.height() / imageSize.height();
    // Take a 100x50 image in 200x200 bounds: sx is 2 and sy is 4. Fit uses 2, giving 200x100
    // centred at y 50. Fill uses 4, giving 400x200 centred, which paintImage's clip then crops.
    const double scale = mode == ContentMode::ScaleAspectFit ? std::min(sx, sy) : std::max(sx, sy);
    QRectF rect(QPointF(), imageSize * scale);
    rect.moveCenter(bounds.center());
    return rect;
}

QRectF ImageView::imageRect() const
{
    const QPixmap pixmap = displayedPixmap();
    if (pixmap.isNull())
        return {};
    // deviceIndependentSize is used so a 2x pixmap is placed by its size in points.
    return contentRect(m_contentMode, pixmap.deviceIndependentSize(), QRectF(rect()));
}

QSize ImageView::sizeHint() const
{
    if (m_image.isNull())
        return View::sizeHint();
    // The hint follows the static image only, never the animation frames.
    return m_image.deviceIndependentSize().toSize();
}

void ImageView::paintEvent(QPaintEvent* event)
{
    // The base paints first, then the image, then the text, so the text stays on top.
    View::paintEvent(event);
    paintImage();
    if (m_loadState == LoadState::Failed && !m_failureText.isEmpty()) {
        QPainter painter(this);
        painter.setPen(Qt::white);
        // Under the picture still shown (the placeholder), where it fits; centred otherwise.
        QRectF textRect = rect();
        const QPixmap pixmap = displayedPixmap();
        if (!pixmap.isNull()) {
            const QRectF target = contentRect(m_contentMode, pixmap.deviceIndependentSize(), QRectF(rect()));
            const QRectF shown = drawnPart(pixmap, target);
            // This is the strip from the gap under the drawn part down to the view's bottom.
            const QRectF below(0, shown.bottom() + kFailureTextGap, width(),
                               height() - shown.bottom() - kFailureTextGap);
            const QRectF needed = painter.boundingRect(
                below, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, m_failureText);
            // The text sits under the drawn part only if something is drawn and the wrapped text
            // fits the strip's height. Otherwise it is centred in the whole view.
            if (!shown.isEmpty() && needed.height() <= below.height())
                textRect = needed;
        }
        painter.drawText(textRect, Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextWordWrap, m_failureText);
    }
}

void ImageView::paintImage()
{
    const QPixmap pixmap = displayedPixmap();
    if (pixmap.isNull())
        return;
    const QRectF target = contentRect(m_contentMode, pixmap.deviceIndependentSize(), QRectF(rect()));
    if (target.isEmpty())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The clip keeps an aspect-fill target, which can be larger than the view, inside the view.
    painter.setClipRect(rect());
    painter.drawPixmap(target, pixmap, QRectF(pixmap.rect()));
    // A counted run that ran out between repaints: stop asking for frames.
    if (m_animating && !isAnimating())
        m_repaintTimer.stop();
}
