#pragma once

#include <QWidget>

// The phone's status bar strip: drawn over the top of the window in the application's style.
class StatusBar : public QWidget
{
    Q_OBJECT
public:
    explicit StatusBar(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
