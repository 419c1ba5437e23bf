#pragma once

#include <QString>
#include <QWidget>

// The phone's status bar strip: drawn over the top of the window in the application's style, with a
// clock that turns with each minute of the Clock.
class StatusBar : public QWidget
{
    Q_OBJECT
public:
    explicit StatusBar(QWidget* parent = nullptr);

    // The time the bar shows ("HH:mm").
    QString timeText() const { return m_time; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // Takes the Clock's minute now and asks to be called again when the next one begins.
    void tick();

    QString m_time;
};
