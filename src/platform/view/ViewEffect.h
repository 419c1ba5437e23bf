#pragma once

#include <QGraphicsEffect>

// Draws a view and its subviews as one layer with an opacity and a scale about the layer's centre,
// the way the phone platform composites a view's alpha and transform. One effect carries both,
// because a widget holds only one graphics effect.
class ViewEffect : public QGraphicsEffect
{
    Q_OBJECT
public:
    explicit ViewEffect(QObject* parent = nullptr);

    qreal opacity() const { return m_opacity; }
    void setOpacity(qreal opacity);
    qreal scale() const { return m_scale; }
    void setScale(qreal scale);

    QRectF boundingRectFor(const QRectF& rect) const override;

protected:
    void draw(QPainter* painter) override;

private:
    qreal m_opacity = 1.0;
    qreal m_scale = 1.0;
};
