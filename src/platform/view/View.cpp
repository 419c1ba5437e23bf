/*
 * Gives any widget view state (alpha, hidden, scale, tag), and gives View its own painted
 * background. The three state values live in fields on a View and in dynamic properties on other
 * widgets. applyVisibility merges them into the widget's visibility and a shared ViewEffect, so
 * every setter ends by calling it. The background is a colour or a tiled pattern, filled straight
 * or through a rounded, bordered path.
 */
#include "platform/view/View.h"

#include "platform/view/ScaledTouchRouter.h"
#include "platform/view/ViewEffect.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {
const char* const kAlpha = "lv_alpha";
const char* const kHidden = "lv_hidden";
const char* const kTag = "lv_tag";
const char* const kScale = "lv_scale";
// Below this alpha a view counts as invisible and is hidden outright, so it takes no input; alpha
// 0.005 hides the view, while 0.01 keeps it shown.
constexpr qreal kInvisibleAlpha = 0.01;

// Reads the state through the static getters, so it works the same for a View and for any other
// widget. When the view is not visible, its effect is left as it is.
void applyVisibility(QWidget* view)
{
    const bool hidden = View::isHidden(view);
    const qreal alpha = View::alpha(view);
    const qreal scale = View::scale(view);
    const bool visible = !hidden && alpha >= kInvisibleAlpha;
    if (visible) {
        // Alpha and scale share one effect; a view at alpha 1 and scale 1 draws directly.
        auto* effect = qobject_cast<ViewEffect*>(view->graphicsEffect());
        // For example, alpha 0.5 with scale 1 gives an effect with opacity 0.5. Returning to alpha
        // 1 and scale 1 removes the effect again.
        if (alpha < 1.0 || !qFuzzyCompare(scale, 1.0)) {
            if (!effect) {
                effect = new ViewEffect(view);
                view->setGraphicsEffect(effect);
            }
            effect->setOpacity(alpha);
            effect->setScale(scale);
        } else if (effect) {
            view->setGraphicsEffect(nullptr);
        }
    }
    // A top-level window is shown by its owner; only children follow the view state.
    if (view->parentWidget())
        view->setVisible(visible);
}
} // namespace

View::View(QWidget* parent) : QWidget(parent) {}

View::View(const QRectF& frame, QWidget* parent) : QWidget(parent)
{
    setFrame(this, frame);
}

void View::setBackgroundColor(const QColor& color)
{
    m_background = color;
    m_pattern = QPixmap();
    update();
}

void View::setBackgroundPattern(const QPixmap& image)
{
    m_pattern = image;
    m_background = Qt::transparent;
    update();
}

void View::setCornerRadius(qreal radius)
{
    m_cornerRadius = radius;
    update();
}

void View::setBorder(qreal width, const QColor& color)
{
    m_borderWidth = width;
    m_borderColor = color;
    update();
}

// Any graphics effect counts against it, including the ViewEffect that a fractional alpha or a
// scale adds.
bool View::fillsOpaquely() const
{
    return m_pattern.isNull() && m_background.alpha() == 255 && m_cornerRadius <= 0 && m_borderWidth <= 0 &&
           !graphicsEffect();
}

void View::paintEvent(QPaintEvent*)
{
    // With no colour, pattern or border, nothing is painted and the widget stays see-through.
    if (!hasBackground())
        return;
    QPainter p(this);
    drawBackground(p);
}

void View::paintBackground(const QRegion& region)
{
    // Drawing is clipped to `region`, so a caller can repaint only part of the background.
    if (region.isEmpty() || !hasBackground())
        return;
    QPainter p(this);
    p.setClipRegion(region);
    drawBackground(p);
}

bool View::hasBackground() const
{
    // A border alone counts as a background, even over a fully transparent fill.
    return m_background.alpha() != 0 || !m_pattern.isNull() || m_borderWidth > 0;
}

void View::drawBackground(QPainter& p)
{
    // A pattern takes precedence over the colour when both are set.
    const QBrush brush = m_pattern.isNull() ? QBrush(m_background) : QBrush(m_pattern);
    if (m_cornerRadius <= 0 && m_borderWidth <= 0) {
        // A plain rectangle: filled directly, not through the path rasterizer, which costs a list
        // several times more for the backgrounds of every row it draws.
        p.fillRect(rect(), brush);
        return;
    }
    // Antialiasing is turned on only for rounded corners, which keeps square borders crisp.
    p.setRenderHint(QPainter::Antialiasing, m_cornerRadius > 0);
    QPainterPath path;
    // The path is inset by half the border width because the pen's stroke is centred on the path.
    // With width 2, a 100x40 view gets a 98x38 path at (1,1), so the whole stroke stays inside the
    // widget.
    const QRectF r =
        QRectF(rect()).adjusted(m_borderWidth / 2, m_borderWidth / 2, -m_borderWidth / 2, -m_borderWidth / 2);
    path.addRoundedRect(r, m_cornerRadius, m_cornerRadius);
    p.fillPath(path, brush);
    if (m_borderWidth > 0) {
        p.setPen(QPen(m_borderColor, m_borderWidth));
        p.drawPath(path);
    }
}

void View::setFrame(QWidget* view, const QRectF& frame)
{
    // The origin is rounded down and the size rounded up. The frame (10.5, 3.2, 99.4, 20.1)
    // becomes (10, 3, 100, 21), so frame() afterwards returns whole numbers.
    view->setGeometry(QRect(int(std::floor(frame.x())), int(std::floor(frame.y())),
                            int(std::ceil(frame.width())), int(std::ceil(frame.height()))));
}

QRectF View::frame(const QWidget* view)
{
    return QRectF(view->geometry());
}

QPointF View::center(const QWidget* view)
{
    return frame(view).center();
}

void View::setCenter(QWidget* view, const QPointF& center)
{
    QRectF f = frame(view);
    f.moveCenter(center);
    setFrame(view, f);
}

void View::setAlpha(QWidget* view, qreal alpha)
{
    // Out-of-range values are clamped: -0.2 is stored as 0 and 1.5 as 1.
    alpha = std::clamp(alpha, 0.0, 1.0);
    if (auto* own = qobject_cast<View*>(view))
        own->m_alphaState = alpha;
    else
        view->setProperty(kAlpha, alpha);
    applyVisibility(view);
}

qreal View::alpha(const QWidget* view)
{
    if (const auto* own = qobject_cast<const View*>(view))
        return own->m_alphaState;
    const QVariant v = view->property(kAlpha);
    // A widget whose alpha was never set reports 1.
    return v.isValid() ? v.toReal() : 1.0;
}

void View::setHidden(QWidget* view, bool hidden)
{
    if (auto* own = qobject_cast<View*>(view))
        own->m_hiddenState = hidden;
    else
        view->setProperty(kHidden, hidden);
    applyVisibility(view);
}

bool View::isHidden(const QWidget* view)
{
    if (const auto* own = qobject_cast<const View*>(view))
        return own->m_hiddenState;
    // A widget whose hidden state was never set reports false.
    return view->property(kHidden).toBool();
}

void View::setScale(QWidget* view, qreal scale)
{
    // Unlike alpha, the scale is stored unclamped.
    if (auto* own = qobject_cast<View*>(view))
        own->m_scaleState = scale;
    else
        view->setProperty(kScale, scale);
    applyVisibility(view);
    // Touches follow what is drawn while the view is scaled.
    auto* router = view->findChild<ScaledTouchRouter*>(QString(), Qt::FindDirectChildrenOnly);
    // At most one router exists per view: it is made when the scale first leaves 1 and deleted
    // when the scale returns to 1.
    if (qFuzzyCompare(scale, 1.0))
        delete router;
    else if (!router)
        new ScaledTouchRouter(view);
}

qreal View::scale(const QWidget* view)
{
    if (const auto* own = qobject_cast<const View*>(view))
        return own->m_scaleState;
    const QVariant v = view->property(kScale);
    return v.isValid() ? v.toReal() : 1.0;
}

void View::setTag(QWidget* view, int tag)
{
    view->setProperty(kTag, tag);
}

int View::tag(const QWidget* view)
{
    // An untagged widget reports 0, so viewWithTag(root, 0) matches the first untagged widget,
    // usually root itself.
    return view->property(kTag).toInt();
}

QWidget* View::viewWithTag(QWidget* root, int tag)
{
    if (!root)
        return nullptr;
    if (View::tag(root) == tag)
        return root;
    // children() can hold non-widget objects; those are skipped.
    for (QObject* child : root->children()) {
        if (auto* w = qobject_cast<QWidget*>(child)) {
            if (QWidget* found = viewWithTag(w, tag))
                return found;
        }
    }
    return nullptr;
}

void View::addSubview(QWidget* parent, QWidget* child)
{
    // The geometry is captured before reparenting and put back afterwards, so the child keeps its
    // frame in the new parent's coordinates.
    const QRect geometry = child->geometry();
    // Reparenting hides a widget, so it is done only when the parent actually changes.
    if (child->parentWidget() != parent)
        child->setParent(parent);
    child->setGeometry(geometry);
    child->raise();
    // This shows the child again, unless its hidden or alpha state keeps it hidden.
    applyVisibility(child);
}

void View::removeFromSuperview(QWidget* view)
{
    view->hide();
    // The widget is only detached here, not deleted.
    view->setParent(nullptr);
}
