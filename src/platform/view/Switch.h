#pragma once

#include <QAbstractButton>
#include <QColor>

// An on/off switch drawn like the phone's: a 51 x 31 point rounded track, filled with the on-tint
// colour when on and white with a grey rim when off, and a white round thumb that slides between the
// ends. Its size is fixed (a frame of any size keeps 51 x 31). A click toggles it with the slide and
// sends valueChanged; setting the state from code sends nothing. The slide runs on the Clock.
class Switch : public QAbstractButton
{
    Q_OBJECT
public:
    explicit Switch(QWidget* parent = nullptr);

    bool isOn() const { return isChecked(); }
    void setOn(bool on, bool animated = false);

    QColor onTintColor() const { return m_onTint; }
    void setOnTintColor(const QColor& color);

    // Where the thumb is drawn now: 0 at the off end, 1 at the on end (moves during the slide).
    qreal thumbPosition() const { return m_thumb; }

    QSize sizeHint() const override { return kSize; }

    static constexpr QSize kSize{51, 31};
    static constexpr double kSlideSeconds = 0.25;

signals:
    // The user changed the state (a click); not sent for setOn.
    void valueChanged(bool on);

protected:
    void paintEvent(QPaintEvent* event) override;
    void nextCheckState() override;
    bool hitButton(const QPoint& pos) const override;

private:
    void slideTo(qreal target, bool animated);
    void slideStep(quint64 generation);

    QColor m_onTint = QColor(76, 217, 100);
    qreal m_thumb = 0;
    qreal m_slideFrom = 0;
    qreal m_slideTarget = 0;
    double m_slideElapsed = 0;
    quint64 m_slideGeneration = 0;
};
