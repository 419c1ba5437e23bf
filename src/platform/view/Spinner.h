#pragma once

#include <QTimer>
#include <QWidget>

// The platform's activity indicator: twelve spokes turning. Hidden while it is not turning (the
// platform's default); the turning only repaints, nothing else depends on it.
class Spinner : public QWidget
{
    Q_OBJECT
public:
    enum Style { WhiteLarge, White, Gray };

    explicit Spinner(Style style, QWidget* parent = nullptr);

    Style style() const { return m_style; }
    void startAnimating();
    void stopAnimating();
    bool isAnimating() const { return m_animating; }
    bool hidesWhenStopped() const { return m_hidesWhenStopped; }
    void setHidesWhenStopped(bool hides);

    // Keeps the spinner out of sight while it is stopped, whoever asks to show it.
    void setVisible(bool visible) override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void updateVisibility();
    Style m_style;
    bool m_animating = false;
    bool m_hidesWhenStopped = true;
    bool m_wantsVisible = true;
    int m_step = 0;
    QTimer m_timer;
};
