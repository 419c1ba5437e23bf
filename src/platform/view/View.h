#pragma once

#include <QColor>
#include <QPixmap>
#include <QRectF>
#include <QWidget>

class QPainter;

// A plain view: absolute frame in points, background colour, corner radius and border. The static
// helpers give every widget the view semantics the screens rely on: alpha that also stops input at 0,
// hidden, and numeric tags with lookup.
class View : public QWidget
{
    Q_OBJECT
public:
    explicit View(QWidget* parent = nullptr);
    View(const QRectF& frame, QWidget* parent = nullptr);

    QColor backgroundColor() const { return m_background; }
    // A plain colour replaces a pattern, and a pattern a colour: the view has one background.
    void setBackgroundColor(const QColor& color);
    // The background tiled with `image` from the view's top left corner (a colour made from a pattern
    // image). A null image leaves no background.
    void setBackgroundPattern(const QPixmap& image);
    QPixmap backgroundPattern() const { return m_pattern; }
    qreal cornerRadius() const { return m_cornerRadius; }
    void setCornerRadius(qreal radius);
    void setBorder(qreal width, const QColor& color);

    // Frame in the parent's coordinates (points).
    static void setFrame(QWidget* view, const QRectF& frame);
    static QRectF frame(const QWidget* view);
    static QPointF center(const QWidget* view);
    static void setCenter(QWidget* view, const QPointF& center);

    // Alpha 0..1. At (nearly) 0 the view takes no input and does not hide the views under it, like the
    // phone platform's hit testing; an opacity effect alone would still swallow clicks.
    static void setAlpha(QWidget* view, qreal alpha);
    static qreal alpha(const QWidget* view);
    // Hidden as a state of its own, combined with alpha into the widget's visibility.
    static void setHidden(QWidget* view, bool hidden);
    static bool isHidden(const QWidget* view);

    // Scale about the view's centre, applied when drawing (the view and its subviews are drawn larger
    // or smaller); frames and layout keep the unscaled geometry, and touches inside the view's frame
    // reach the subview drawn under them (ScaledTouchRouter).
    static void setScale(QWidget* view, qreal scale);
    static qreal scale(const QWidget* view);

    static void setTag(QWidget* view, int tag);
    static int tag(const QWidget* view);
    // The view itself or its first descendant (depth first, in child order) with the tag.
    static QWidget* viewWithTag(QWidget* root, int tag);

    // Adds `child` to `parent` on top of its siblings, keeping the child's frame.
    static void addSubview(QWidget* parent, QWidget* child);
    static void removeFromSuperview(QWidget* view);

    // True when the view's own background covers its whole rectangle with an opaque colour, drawn
    // directly (no alpha or scale layer): nothing under it shows through.
    bool fillsOpaquely() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    // Draws the background (colour or pattern, corners, border) within `region`.
    void paintBackground(const QRegion& region);

private:
    bool hasBackground() const;
    void drawBackground(QPainter& painter);

    QColor m_background = Qt::transparent;
    QPixmap m_pattern;
    qreal m_cornerRadius = 0;
    // The view state that setHidden, setAlpha and setScale keep. Other widgets keep it in dynamic
    // properties; a View keeps it here, as a list asks for it several times for every row it builds
    // and a property lookup first searches every declared property of the class by name.
    bool m_hiddenState = false;
    qreal m_alphaState = 1;
    qreal m_scaleState = 1;
    qreal m_borderWidth = 0;
    QColor m_borderColor;
};
