#include "platform/view/TextView.h"

#include "platform/view/View.h"

#include <QTextFrame>
#include <QTextFrameFormat>
#include <QWheelEvent>

#include <cmath>

namespace {
// The platform's default text-view font size.
constexpr qreal kDefaultPointSize = 12;

int points(qreal value)
{
    return std::isfinite(value) ? int(std::lround(value)) : 0;
}
} // namespace

TextView::TextView(const QRectF& frame, QWidget* parent) : QTextEdit(parent)
{
    setAcceptRichText(false);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setLineWrapMode(QTextEdit::WidgetWidth);
    setEditable(true);
    setSystemFont(kDefaultPointSize);
    setTextColor(Qt::black);
    setBackgroundColor(m_background);
    applyTextContainerInset();
    if (!frame.isNull())
        View::setFrame(this, frame);
}

void TextView::setText(const QString& text)
{
    setPlainText(text);
    applyTextContainerInset();
}

void TextView::setEditable(bool editable)
{
    setReadOnly(!editable);
    // A read-only text view still lets the user select and copy, as on the phone.
    setTextInteractionFlags(editable ? Qt::TextEditorInteraction
                                     : Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
}

QColor TextView::textColor() const
{
    return palette().color(QPalette::Text);
}

void TextView::setTextColor(const QColor& color)
{
    QPalette pal = palette();
    pal.setColor(QPalette::Text, color);
    pal.setColor(QPalette::WindowText, color);
    setPalette(pal);
}

void TextView::setSystemFont(qreal pointSize, bool bold)
{
    QFont f = font();
    f.setPixelSize(std::max(1, points(pointSize)));
    f.setBold(bold);
    setFont(f);
    document()->setDefaultFont(f);
}

void TextView::setBackgroundColor(const QColor& color)
{
    m_background = color;
    QPalette pal = palette();
    pal.setColor(QPalette::Base, color);
    setPalette(pal);
    const bool clear = color.alpha() == 0;
    viewport()->setAutoFillBackground(!clear);
    setAttribute(Qt::WA_TranslucentBackground, clear);
    viewport()->update();
}

void TextView::setContentInset(const QMarginsF& inset)
{
    m_contentInset = inset;
    // The viewport is the content's window: moved by the left and top insets and kept the view's own
    // width (the text wraps at the view's width, as the phone's text container does); the top and
    // bottom insets add to the scroll range. Negative insets make it larger than the view, which clips.
    const int left = points(inset.left());
    setViewportMargins(left, points(inset.top()), -left, points(inset.bottom()));
}

void TextView::setScrollEnabled(bool enabled)
{
    m_scrollEnabled = enabled;
}

QRectF TextView::firstLineRect() const
{
    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::Start);
    const QRect r = cursorRect(cursor);
    return QRectF(viewport()->mapTo(this, r.topLeft()), r.size());
}

void TextView::wheelEvent(QWheelEvent* event)
{
    if (!m_scrollEnabled) {
        event->ignore(); // to the views behind, as a touch would go
        return;
    }
    QTextEdit::wheelEvent(event);
}

void TextView::applyTextContainerInset()
{
    QTextFrameFormat format = document()->rootFrame()->frameFormat();
    format.setMargin(0);
    format.setTopMargin(kTextContainerInsetTop);
    format.setBottomMargin(kTextContainerInsetBottom);
    format.setLeftMargin(kLineFragmentPadding);
    format.setRightMargin(kLineFragmentPadding);
    document()->rootFrame()->setFrameFormat(format);
}
