#include "platform/view/Label.h"

#include "platform/view/View.h"

#include <QPainter>

#include <cmath>

namespace {
// The platform's default label font size.
constexpr qreal kDefaultPointSize = 17;
} // namespace

Label::Label(const QRectF& frame, QWidget* parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
    setAutoFillBackground(false);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setSystemFont(kDefaultPointSize);
    setTextColor(Qt::black);
    if (!frame.isNull())
        View::setFrame(this, frame);
}

void Label::setTextColor(const QColor& color)
{
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, color);
    pal.setColor(QPalette::Text, color);
    setPalette(pal);
}

QColor Label::textColor() const
{
    return palette().color(QPalette::WindowText);
}

void Label::setBackgroundColor(const QColor& color)
{
    m_background = color;
    update();
}

void Label::setSystemFont(qreal pointSize, bool bold)
{
    QFont f = font();
    f.setPixelSize(std::max(1, int(std::lround(pointSize))));
    f.setBold(bold);
    setFont(f);
}

void Label::setTextAlignment(Qt::Alignment alignment)
{
    // Only the horizontal part is the caller's: a one-line label centres its text vertically.
    setAlignment((alignment & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter);
}

void Label::sizeToFit()
{
    const QString t = text();
    if (t.isEmpty()) {
        resize(0, 0);
        return;
    }
    const QFontMetricsF fm(font());
    resize(int(std::ceil(fm.horizontalAdvance(t))), int(std::ceil(fm.height())));
}

void Label::paintEvent(QPaintEvent* event)
{
    if (m_background.alpha() > 0) {
        QPainter p(this);
        p.fillRect(rect(), m_background);
    }
    // Like the phone's labels, a line too long for the label ends in an ellipsis; QLabel would cut it
    // at both ends when centred.
    const QRect area = contentsRect();
    const QFontMetrics metrics(font());
    if (!wordWrap() && !text().contains(u'\n') && metrics.horizontalAdvance(text()) > area.width()) {
        QPainter p(this);
        p.setFont(font());
        p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
        p.drawText(area, int(alignment()), metrics.elidedText(text(), Qt::ElideRight, area.width()));
        return;
    }
    QLabel::paintEvent(event);
}
