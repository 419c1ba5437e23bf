#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

// What a screen shows in the navigation bar while it is on top: a title or a title view, and a view
// on each side. The item owns the views it was given.
class NavigationItem
{
public:
    NavigationItem() = default;
    ~NavigationItem();
    NavigationItem(const NavigationItem&) = delete;
    NavigationItem& operator=(const NavigationItem&) = delete;

    QString title() const { return m_title; }
    void setTitle(const QString& title) { m_title = title; }
    QWidget* titleView() const { return m_titleView; }
    void setTitleView(QWidget* view);
    QWidget* leftBarButtonItem() const { return m_left; }
    void setLeftBarButtonItem(QWidget* view);
    QWidget* rightBarButtonItem() const { return m_right; }
    void setRightBarButtonItem(QWidget* view);
    bool hidesBackButton() const { return m_hidesBackButton; }
    void setHidesBackButton(bool hides) { m_hidesBackButton = hides; }

private:
    void replace(QPointer<QWidget>& slot, QWidget* view);
    QString m_title;
    QPointer<QWidget> m_titleView;
    QPointer<QWidget> m_left;
    QPointer<QWidget> m_right;
    bool m_hidesBackButton = false;
};
