#pragma once

#include <QColor>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

class NavigationItem;

// The bar a navigation stack draws: background image (or a plain bar), the top screen's title or title
// view centred, its left and right items at the edges.
class NavigationBar : public QWidget
{
    Q_OBJECT
public:
    explicit NavigationBar(QWidget* parent = nullptr);

    void setBackgroundImage(const QPixmap& image);
    QPixmap backgroundImage() const { return m_background; }
    // The bar's colour where no background image is set; invalid means the platform's light grey.
    void setBarTintColor(const QColor& color);
    QColor barTintColor() const { return m_tint; }
    // Shows `item` (nullptr for none); the previous item's views are hidden, not destroyed.
    void setItem(NavigationItem* item);
    QString titleText() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void layoutItem();
    QPixmap m_background;
    QColor m_tint;
    NavigationItem* m_item = nullptr;
    QPointer<QWidget> m_shownTitle;
    QPointer<QWidget> m_shownLeft;
    QPointer<QWidget> m_shownRight;
};
