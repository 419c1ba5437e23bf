#pragma once

#include <QList>
#include <QPointer>
#include <QRectF>
#include <QStringList>
#include <QWidget>

#include <functional>

// Alerts and action sheets drawn inside the window over everything else, without a nested event loop:
// the choice arrives later through a callback with the button's index. Escape, or a tap outside an
// action sheet, answers the cancel button. When the host view dies first, the alert closes silently.
// A panel taller than the window starts at its top, below the status bar, and scrolls (drag, wheel,
// arrow keys), so every button can be reached on the smallest screen.
class AlertController : public QWidget
{
    Q_OBJECT
public:
    enum class Style { Alert, ActionSheet };

    // Buttons are indexed in the order given: the other buttons 0..n-1, then the cancel button n.
    // Without a cancel text there is no cancel button.
    static AlertController* showActionSheet(QWidget* host, const QString& title,
                                            const QStringList& otherButtons, const QString& cancelButton,
                                            std::function<void(int index)> onButton);
    // The cancel button is index 0 and the other buttons 1..n. Without a cancel text there is no
    // cancel button and the other buttons are 0..n-1.
    static AlertController* showAlert(QWidget* host, const QString& title, const QString& message,
                                      const QString& cancelButton, const QStringList& otherButtons,
                                      std::function<void(int index)> onButton);
    // Both draw over the window that holds `host` (the key window when `host` is null) and answer
    // nullptr when there is no window to draw in.

    // The newest alert still showing (test hook).
    static AlertController* current();

    ~AlertController() override;

    Style style() const { return m_style; }
    QString title() const { return m_title; }
    QString message() const { return m_message; }
    // Button titles in index order.
    QStringList buttonTitles() const { return m_buttons; }
    // -1 when there is no cancel button.
    int cancelButtonIndex() const { return m_cancelIndex; }

    // Where button `index` is drawn, in the alert's coordinates (empty when there is no such button).
    // On a panel that scrolls it may lie partly or wholly outside visibleRect().
    QRectF buttonRect(int index) const;
    // The part of the alert where its panel shows: all of it unless the panel scrolls.
    QRectF visibleRect() const { return m_viewport; }
    // How far the panel scrolls (0 when it fits), and how far it is scrolled now.
    qreal scrollRange() const { return m_scrollRange; }
    qreal scrollOffset() const { return m_scroll; }
    // Scrolls the panel by `dy` points (positive: towards its end), within its range.
    void scrollBy(qreal dy);

    // Closes the alert and answers `index` (ignored when out of range or already answered).
    void clickButtonAtIndex(int index);
    // Answers the cancel button; nothing happens when there is none.
    void cancel();

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    AlertController(QWidget* parent, QWidget* host, Style style, const QString& title, const QString& message,
                    const QStringList& buttons, int cancelIndex, std::function<void(int)> onButton);
    static AlertController* show(QWidget* host, Style style, const QString& title, const QString& message,
                                 const QStringList& buttons, int cancelIndex,
                                 std::function<void(int)> onButton);
    void layoutPanel();
    void layoutActionSheet();
    void layoutAlert();
    void fitIntoWindow();
    int buttonAt(const QPointF& pos) const;
    bool insidePanel(const QPointF& pos) const;

    struct Slot
    {
        int index;
        QRectF rect;
    };
    Style m_style;
    QString m_title;
    QString m_message;
    QStringList m_buttons;
    int m_cancelIndex;
    std::function<void(int)> m_onButton;
    QPointer<QWidget> m_host;
    bool m_answered = false;
    int m_pressed = -1;
    bool m_pressedOutside = false;
    QList<QRectF> m_groups;
    QRectF m_titleRect;
    QRectF m_messageRect;
    QList<Slot> m_slots;
    QRectF m_viewport;
    qreal m_scroll = 0;
    qreal m_scrollRange = 0;
    QPointF m_pressAt;
    qreal m_pressScroll = 0;
    bool m_dragging = false;
};
