#pragma once

#include <QAbstractButton>
#include <QPixmap>
#include <QRectF>

// A custom button drawn only from its background images: the normal one, and the highlighted one
// while it is pressed. touchUpInside() is sent when a press is released inside the button.
class ImageButton : public QAbstractButton
{
    Q_OBJECT
public:
    enum State { Normal, Highlighted };

    explicit ImageButton(QWidget* parent = nullptr);
    explicit ImageButton(const QRectF& frame, QWidget* parent = nullptr);

    void setBackgroundImage(const QPixmap& image, State state);
    QPixmap backgroundImage(State state) const;
    // The image drawn now: the highlighted one while pressed (when there is one), else the normal one.
    QPixmap currentBackgroundImage() const;

    QSize sizeHint() const override;

signals:
    void touchUpInside();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap m_normal;
    QPixmap m_highlighted;
};
