#pragma once

#include "platform/view/Label.h"
#include "platform/view/Spinner.h"
#include "platform/view/View.h"

#include <QObject>
#include <QPointer>
#include <QString>

// The busy box a screen shows on one of its views while it waits: a dark rounded box in the middle of
// the screen with a white spinner and a one-line message. The box takes no input, so the views under
// it stay usable. Each screen keeps its own for its whole life.
class WaitView : public QObject
{
    Q_OBJECT
public:
    explicit WaitView(QObject* parent = nullptr);
    ~WaitView() override;

    // Shows the box with `text` on `host`. The box is placed by the screen's size, not the host's:
    // (W / 2 - 50, H / 2 - 100, 100, 100) in the host's coordinates. A box still showing from an
    // earlier start is taken away first.
    void waitingStartAddView(const QString& text, QWidget* host);
    // Stops the spinner and takes the box away; nothing happens when no box shows.
    void waitingStop();

    // The views of the last start (they stay until the next start replaces them).
    Spinner* activity() const { return _activity; }
    Label* acticityLable() const { return _acticityLable; }
    View* greenBack() const { return _greenBack; }

private:
    void release();
    // The views belong to the host while they show; once taken away they belong to this object.
    QPointer<Spinner> _activity;
    QPointer<Label> _acticityLable;
    QPointer<View> _greenBack;
};
