/*
 * Draws a modal panel as a child widget covering the host's window, dimming it and catching input,
 * and reports the chosen button through a stored callback instead of blocking. The static show
 * functions order the button titles and pick the cancel index. layoutPanel then rebuilds the
 * group, title, message and button rectangles from the widget size, and fitIntoWindow shifts them
 * all by the scroll offset when the panel is taller than the window. Mouse, wheel and key handlers
 * map positions to buttons through those rectangles. clickButtonAtIndex closes the alert before
 * running the callback.
 */
#include "platform/view/AlertController.h"

#include "platform/view/Window.h"

#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {
// Alerts in the order shown. QPointer entries turn null once their alert is deleted, which is why
// current() strips nulls before searching.
QList<QPointer<AlertController>>& showing()
{
    static QList<QPointer<AlertController>> list;
    return list;
}

const QColor kDim(0, 0, 0, 102);
const QColor kPanel(248, 248, 248, 245);
const QColor kPressed(222, 222, 222);
const QColor kSeparator(200, 200, 204);
const QColor kTint(0, 122, 255);
const QColor kTitleGrey(143, 143, 143);

constexpr qreal kSheetMargin = 8;
constexpr qreal kSheetRow = 57;
constexpr qreal kSheetRadius = 13;
constexpr qreal kAlertWidth = 270;
constexpr qreal kAlertRow = 44;
constexpr qreal kAlertRadius = 12;
constexpr qreal kTextPadding = 16;
// A panel taller than the window keeps clear of the status bar and the bottom edge, and scrolls.
constexpr qreal kFitTop = 20;
constexpr qreal kFitBottom = 8;
// A press that moves further than this scrolls the panel instead of choosing a button.
constexpr qreal kDragDistance = 10;
constexpr qreal kWheelStep = 40;

QFont pixelFont(const QFont& base, int pixels, bool bold)
{
    QFont f = base;
    f.setPixelSize(pixels);
    f.setBold(bold);
    return f;
}

// The 10000-point-tall box leaves the height unconstrained, so only the width wraps the text.
// Empty text measures 0, which lets callers drop the gap around it.
qreal wrappedHeight(const QFont& font, qreal width, const QString& text)
{
    if (text.isEmpty())
        return 0;
    const QFontMetricsF fm(font);
    return fm.boundingRect(QRectF(0, 0, width, 10000), Qt::TextWordWrap | Qt::AlignHCenter, text).height();
}
} // namespace

AlertController* AlertController::showActionSheet(QWidget* host, const QString& title,
                                                  const QStringList& otherButtons,
                                                  const QString& cancelButton,
                                                  std::function<void(int index)> onButton)
{
    // The cancel button goes last, so its index equals the count of other buttons: three others
    // put cancel at 3.
    QStringList buttons = otherButtons;
    int cancelIndex = -1;
    if (!cancelButton.isEmpty()) {
        cancelIndex = int(buttons.size());
        buttons.append(cancelButton);
    }
    return show(host, Style::ActionSheet, title, {}, buttons, cancelIndex, std::move(onButton));
}

AlertController* AlertController::showAlert(QWidget* host, const QString& title, const QString& message,
                                            const QString& cancelButton, const QStringList& otherButtons,
                                            std::function<void(int index)> onButton)
{
    // Here the cancel button comes first, at index 0, shifting the other buttons up by one.
    QStringList buttons;
    int cancelIndex = -1;
    if (!cancelButton.isEmpty()) {
        cancelIndex = 0;
        buttons.append(cancelButton);
    }
    buttons.append(otherButtons);
    return show(host, Style::Alert, title, message, buttons, cancelIndex, std::move(onButton));
}

AlertController* AlertController::show(QWidget* host, Style style, const QString& title,
                                       const QString& message, const QStringList& buttons, int cancelIndex,
                                       std::function<void(int)> onButton)
{
    // The alert covers the whole window that holds the host, like the platform's own alerts.
    QWidget* parent = host ? host->window() : Window::keyWindow();
    if (!parent)
        return nullptr;
    // When host is null the parent window doubles as host, so m_host is set and
    // clickButtonAtIndex's host check passes while the window lives.
    auto* alert = new AlertController(parent, host ? host : parent, style, title, message, buttons,
                                      cancelIndex, std::move(onButton));
    showing().append(alert);
    return alert;
}

AlertController* AlertController::current()
{
    auto& list = showing();
    list.removeAll(nullptr);
    // Searching from the newest end skips alerts closed by their host's destruction but not yet
    // deleted; those stay in the list with m_answered set.
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        if (!(*it)->m_answered)
            return *it;
    }
    return nullptr;
}

AlertController::AlertController(QWidget* parent, QWidget* host, Style style, const QString& title,
                                 const QString& message, const QStringList& buttons, int cancelIndex,
                                 std::function<void(int)> onButton)
    : QWidget(parent), m_style(style), m_title(title), m_message(message), m_buttons(buttons),
      m_cancelIndex(cancelIndex), m_onButton(std::move(onButton)), m_host(host)
{
    setFocusPolicy(Qt::StrongFocus);
    // The filter watches the parent's resizes so the overlay and its layout follow the window.
    parent->installEventFilter(this);
    // When host is the parent, its destruction deletes this child anyway, so no connection is
    // needed.
    if (host != parent) {
        // An answer must never reach a screen whose view is gone.
        connect(host, &QObject::destroyed, this, [this] {
            m_answered = true;
            hide();
            deleteLater();
        });
    }
    setGeometry(parent->rect());
    layoutPanel();
    QWidget::show();
    raise();
    setFocus(Qt::OtherFocusReason);
}

AlertController::~AlertController()
{
    showing().removeAll(this);
}

void AlertController::clickButtonAtIndex(int index)
{
    // The m_answered guard makes a second answer, or an answer after the host died, do nothing.
    if (m_answered || index < 0 || index >= m_buttons.size() || !m_host)
        return;
    m_answered = true;
    // Removed at once rather than in the destructor, so current() and a new alert shown by the
    // handler no longer see this one during the deleteLater delay.
    showing().removeAll(this);
    hide();
    deleteLater();
    // The handler runs after the alert is gone, so it may show another one.
    if (auto handler = std::move(m_onButton))
        handler(index);
}

void AlertController::cancel()
{
    if (m_cancelIndex >= 0)
        clickButtonAtIndex(m_cancelIndex);
}

void AlertController::layoutPanel()
{
    // Every rectangle is rebuilt from scratch on each call, including each scroll step, and
    // fitIntoWindow then re-applies the current scroll to them.
    m_groups.clear();
    m_slots.clear();
    m_titleRect = {};
    m_messageRect = {};
    if (m_style == Style::ActionSheet)
        layoutActionSheet();
    else
        layoutAlert();
    fitIntoWindow();
    update();
}

void AlertController::fitIntoWindow()
{
    QRectF content;
    for (const QRectF& g : m_groups)
        content = content.united(g);
    const QRectF viewport(0, kFitTop, width(), std::max<qreal>(0, height() - kFitTop - kFitBottom));
    // Example: a 480-point window gives a 452-point viewport (480 - 20 - 8); 600 points of content
    // then scroll through a range of 148.
    m_scrollRange = std::max<qreal>(0, content.height() - viewport.height());
    if (m_scrollRange <= 0) {
        m_scroll = 0;
        m_viewport = rect();
        return;
    }
    // Taller than the window: the panel starts at its top (its title and first buttons) and scrolls.
    m_viewport = viewport;
    // Clamped here because a resize can shrink the range below the current offset.
    m_scroll = std::clamp<qreal>(m_scroll, 0, m_scrollRange);
    // After this shift the content's top sits at 20 - m_scroll, so scroll 0 shows the title just
    // below the status bar.
    const qreal dy = viewport.top() - content.top() - m_scroll;
    for (QRectF& g : m_groups)
        g.translate(0, dy);
    for (Slot& slot : m_slots)
        slot.rect.translate(0, dy);
    m_titleRect.translate(0, dy);
    m_messageRect.translate(0, dy);
}

void AlertController::scrollBy(qreal dy)
{
    if (m_scrollRange <= 0)
        return;
    const qreal to = std::clamp<qreal>(m_scroll + dy, 0, m_scrollRange);
    if (to == m_scroll)
        return;
    m_scroll = to;
    layoutPanel();
}

void AlertController::layoutActionSheet()
{
    const qreal w = width() - 2 * kSheetMargin;
    const QFont titleFont = pixelFont(font(), 13, true);
    const qreal textWidth = w - 2 * kTextPadding;
    const qreal titleHeight =
        m_title.isEmpty() ? 0 : std::max<qreal>(44, wrappedHeight(titleFont, textWidth, m_title) + 28);
    const int others = m_cancelIndex >= 0 ? int(m_buttons.size()) - 1 : int(m_buttons.size());
    const qreal groupHeight = titleHeight + others * kSheetRow;
    const qreal cancelHeight = m_cancelIndex >= 0 ? kSheetRow : 0;
    // The gap separating the main group from the cancel group exists only when both are present.
    const qreal gap = groupHeight > 0 && cancelHeight > 0 ? kSheetMargin : 0;
    // The panel is laid out upwards from the bottom edge. Example: 480 tall, no title, two others
    // and cancel gives groupHeight 114 and y = 480 - 8 - 57 - 8 - 114 = 293. The cancel row then
    // runs from 415 to 472, leaving the 8-point margin below it.
    qreal y = height() - kSheetMargin - cancelHeight - gap - groupHeight;
    if (groupHeight > 0) {
        m_groups.append(QRectF(kSheetMargin, y, w, groupHeight));
        if (titleHeight > 0)
            m_titleRect = QRectF(kSheetMargin + kTextPadding, y, textWidth, titleHeight);
        y += titleHeight;
        for (int i = 0; i < others; ++i) {
            m_slots.append({i, QRectF(kSheetMargin, y, w, kSheetRow)});
            y += kSheetRow;
        }
        y += gap;
    }
    if (cancelHeight > 0) {
        const QRectF r(kSheetMargin, y, w, kSheetRow);
        m_groups.append(r);
        m_slots.append({m_cancelIndex, r});
    }
}

void AlertController::layoutAlert()
{
    // The alert is at most 270 wide and narrows to leave 16 points on each side of a smaller
    // window. The header has 20 points above and below the text, plus 4 between title and message
    // when both exist.
    const qreal w = std::min<qreal>(kAlertWidth, width() - 2 * kTextPadding);
    const qreal textWidth = w - 2 * kTextPadding;
    const qreal titleHeight = wrappedHeight(pixelFont(font(), 17, true), textWidth, m_title);
    const qreal messageHeight = wrappedHeight(pixelFont(font(), 13, false), textWidth, m_message);
    const qreal header =
        20 + titleHeight + (titleHeight > 0 && messageHeight > 0 ? 4 : 0) + messageHeight + 20;
    const int count = int(m_buttons.size());
    // Exactly two buttons share one row; any other count stacks one per row.
    const bool sideBySide = count == 2;
    const qreal buttonsHeight = sideBySide ? kAlertRow : count * kAlertRow;
    const qreal total = header + buttonsHeight;
    const qreal x = (width() - w) / 2;
    // With a tall panel this goes negative, and fitIntoWindow then moves the panel down into the
    // viewport.
    const qreal top = (height() - total) / 2;
    m_groups.append(QRectF(x, top, w, total));
    m_titleRect = QRectF(x + kTextPadding, top + 20, textWidth, titleHeight);
    m_messageRect =
        QRectF(x + kTextPadding, m_titleRect.bottom() + (titleHeight > 0 ? 4 : 0), textWidth, messageHeight);
    const qreal y = top + header;
    if (sideBySide) {
        // Two buttons share a row, the cancel button on the left as the platform draws it.
        const int left = m_cancelIndex >= 0 ? m_cancelIndex : 0;
        const int right = left == 0 ? 1 : 0;
        m_slots.append({left, QRectF(x, y, w / 2, kAlertRow)});
        m_slots.append({right, QRectF(x + w / 2, y, w / 2, kAlertRow)});
        return;
    }
    // Stacked: the other buttons in order, the cancel button last.
    QList<int> order;
    for (int i = 0; i < count; ++i) {
        if (i != m_cancelIndex)
            order.append(i);
    }
    if (m_cancelIndex >= 0)
        order.append(m_cancelIndex);
    for (int row = 0; row < order.size(); ++row)
        m_slots.append({order[row], QRectF(x, y + row * kAlertRow, w, kAlertRow)});
}

QRectF AlertController::buttonRect(int index) const
{
    for (const auto& slot : m_slots) {
        if (slot.index == index)
            return slot.rect;
    }
    return {};
}

int AlertController::buttonAt(const QPointF& pos) const
{
    // Buttons scrolled outside the viewport are clipped from view, so they cannot be hit either.
    if (!m_viewport.contains(pos))
        return -1;
    for (const auto& slot : m_slots) {
        if (slot.rect.contains(pos))
            return slot.index;
    }
    return -1;
}

bool AlertController::insidePanel(const QPointF& pos) const
{
    return std::any_of(m_groups.begin(), m_groups.end(), [&](const QRectF& r) { return r.contains(pos); });
}

void AlertController::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), kDim);
    const qreal radius = m_style == Style::ActionSheet ? kSheetRadius : kAlertRadius;
    // A panel taller than the window shows only its part inside the viewport.
    p.setClipRect(m_viewport);
    QPainterPath panels;
    for (const QRectF& g : m_groups)
        panels.addRoundedRect(g, radius, radius);
    p.fillPath(panels, kPanel);
    p.save();
    // This intersects with the viewport clip, so pressed fills and separators follow the rounded
    // corners and stay inside the visible part.
    p.setClipPath(panels, Qt::IntersectClip);
    for (const auto& slot : m_slots) {
        if (slot.index == m_pressed)
            p.fillRect(slot.rect, kPressed);
        p.setPen(QPen(kSeparator, 0.5));
        p.drawLine(slot.rect.topLeft(), slot.rect.topRight());
        // Only a button that starts right of its group's edge, the right half of a side-by-side
        // pair, gets a vertical separator. The extra point tolerates rounding.
        if (slot.rect.left() > m_groups.constFirst().left() + 1)
            p.drawLine(slot.rect.topLeft(), slot.rect.bottomLeft());
    }
    p.restore();
    const bool sheet = m_style == Style::ActionSheet;
    if (!m_title.isEmpty()) {
        p.setPen(sheet ? kTitleGrey : Qt::black);
        p.setFont(pixelFont(font(), sheet ? 13 : 17, true));
        p.drawText(m_titleRect, Qt::AlignCenter | Qt::TextWordWrap, m_title);
    }
    if (!m_message.isEmpty()) {
        p.setPen(Qt::black);
        p.setFont(pixelFont(font(), 13, false));
        p.drawText(m_messageRect, Qt::AlignCenter | Qt::TextWordWrap, m_message);
    }
    p.setPen(kTint);
    for (const auto& slot : m_slots) {
        // The cancel button is drawn bold, and it is the only one that is.
        p.setFont(pixelFont(font(), sheet ? 20 : 17, slot.index == m_cancelIndex));
        p.drawText(slot.rect, Qt::AlignCenter, m_buttons.at(slot.index));
    }
}

void AlertController::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        cancel();
        return;
    }
    if (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down) {
        scrollBy(event->key() == Qt::Key_Up ? -kWheelStep : kWheelStep);
        event->accept();
        return;
    }
    // Keys never reach the screen under an alert.
    event->accept();
}

void AlertController::mousePressEvent(QMouseEvent* event)
{
    const QPointF pos = event->position();
    m_pressed = buttonAt(pos);
    // A press counts as outside only when it is neither on a button nor anywhere on the panel,
    // such as a gap or the title.
    m_pressedOutside = m_pressed < 0 && !insidePanel(pos);
    m_pressAt = pos;
    // The offset at the press is kept so a drag scrolls by its total distance from the press
    // point, not by the step between move events.
    m_pressScroll = m_scroll;
    m_dragging = false;
    update();
}

void AlertController::mouseMoveEvent(QMouseEvent* event)
{
    if (!(event->buttons() & Qt::LeftButton) || m_scrollRange <= 0)
        return;
    const qreal dy = event->position().y() - m_pressAt.y();
    if (!m_dragging && std::abs(dy) <= kDragDistance)
        return;
    // A drag scrolls the panel; the press chooses nothing.
    m_dragging = true;
    m_pressed = -1;
    m_pressedOutside = false;
    // Restarting from the press offset makes the drag absolute: scroll 50 at the press and a
    // finger moved 30 points up gives 80.
    m_scroll = m_pressScroll;
    scrollBy(-dy);
}

void AlertController::wheelEvent(QWheelEvent* event)
{
    event->accept();
    // A wheel notch reports 120, and integer division drops anything smaller. Such partial deltas
    // fall back to pixelDelta, as trackpads report.
    const int steps = event->angleDelta().y() / 120;
    if (steps != 0)
        scrollBy(-steps * kWheelStep);
    else
        scrollBy(-event->pixelDelta().y());
}

void AlertController::mouseReleaseEvent(QMouseEvent* event)
{
    const QPointF pos = event->position();
    // The press state is reset before acting, since clickButtonAtIndex may run a handler that
    // shows another alert.
    const int pressed = std::exchange(m_pressed, -1);
    const bool outside = std::exchange(m_pressedOutside, false);
    m_dragging = false;
    update();
    // A button is chosen only when the release lands on the same button as the press, so sliding
    // off it cancels the choice.
    if (pressed >= 0 && buttonAt(pos) == pressed) {
        clickButtonAtIndex(pressed);
    } else if (outside && !insidePanel(pos) && m_style == Style::ActionSheet) {
        cancel();
    }
}

bool AlertController::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize) {
        setGeometry(parentWidget()->rect());
        layoutPanel();
    }
    return QWidget::eventFilter(watched, event);
}
