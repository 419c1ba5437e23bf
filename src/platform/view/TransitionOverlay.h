#pragma once

#include <QPixmap>
#include <QVariantAnimation>
#include <QWidget>

// Draws a slide between two snapshots while a screen change runs, so the live views need not move.
// It only paints: the screen change itself completes on the Clock and then removes the overlay.
class TransitionOverlay : public QWidget
{
    Q_OBJECT
public:
    enum Kind { PushFromRight, PopToRight, CoverFromBottom, UncoverToBottom };

    TransitionOverlay(QWidget* parent, const QPixmap& from, const QPixmap& to, Kind kind, double seconds);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap m_from;
    QPixmap m_to;
    Kind m_kind;
    qreal m_progress = 0;
    QVariantAnimation m_animation;
};
