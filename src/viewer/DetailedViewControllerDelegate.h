#pragma once

// What the album viewer tells the screen that opened it.
class DetailedViewControllerDelegate
{
public:
    virtual ~DetailedViewControllerDelegate() = default;

    // The viewer has been left: show the end-page advertisement picked for this visit, if any.
    virtual void showAde() = 0;
};
