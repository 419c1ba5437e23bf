#pragma once

#include <QColor>
#include <QMarginsF>
#include <QRectF>
#include <QTextEdit>

// A multi-line plain-text view, read-only or editable, as the phone's text view: the text sits 8
// points from the top and bottom and 5 from the sides of its content, which scrolls vertically (unless
// scrolling is off) without visible scroll bars. The content inset moves the content inside the view
// (text, edges and scroll range); a negative one pulls the text toward and past the view's edges, where
// it is clipped. The text is never read as markup.
class TextView : public QTextEdit
{
    Q_OBJECT
public:
    explicit TextView(const QRectF& frame = {}, QWidget* parent = nullptr);

    QString text() const { return toPlainText(); }
    void setText(const QString& text);

    bool isEditable() const { return !isReadOnly(); }
    void setEditable(bool editable);

    QColor textColor() const;
    void setTextColor(const QColor& color);
    // The platform's system font at `pointSize` points (one point is one pixel of our window).
    void setSystemFont(qreal pointSize, bool bold = false);

    // White by default; a clear colour lets the views behind show through.
    QColor backgroundColor() const { return m_background; }
    void setBackgroundColor(const QColor& color);

    // Top, left, bottom, right as QMarginsF(left, top, right, bottom); values may be negative.
    QMarginsF contentInset() const { return m_contentInset; }
    void setContentInset(const QMarginsF& inset);

    // Off: the wheel passes to the views behind and the content stays where it is.
    bool isScrollEnabled() const { return m_scrollEnabled; }
    void setScrollEnabled(bool enabled);

    // Where the first character's line is drawn, in this view's coordinates (test hook and layout).
    QRectF firstLineRect() const;

    static constexpr qreal kTextContainerInsetTop = 8;
    static constexpr qreal kTextContainerInsetBottom = 8;
    static constexpr qreal kLineFragmentPadding = 5;

protected:
    void wheelEvent(QWheelEvent* event) override;

private:
    void applyTextContainerInset();

    QColor m_background = Qt::white;
    QMarginsF m_contentInset;
    bool m_scrollEnabled = true;
};
