#pragma once

#include <QColor>
#include <QLabel>
#include <QRectF>

// A one-style text label. Its text is always plain (text from a server never turns into markup), it
// draws no background unless given one, a line too long for it ends in an ellipsis, and like the
// phone's labels it takes no touches, so a tap on it reaches the view below.
class Label : public QLabel
{
    Q_OBJECT
public:
    explicit Label(const QRectF& frame = {}, QWidget* parent = nullptr);

    void setTextColor(const QColor& color);
    QColor textColor() const;
    // Clear by default.
    void setBackgroundColor(const QColor& color);
    QColor backgroundColor() const { return m_background; }
    // The platform's system font at `pointSize` points (one point is one pixel of our window).
    void setSystemFont(qreal pointSize, bool bold = false);
    void setTextAlignment(Qt::Alignment alignment);
    // Resizes the label to its text on one line: no wrapping and no shrinking of the font.
    void sizeToFit();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_background = Qt::transparent;
};
