#pragma once

#include "platform/view/TableViewCell.h"

#include <QPointer>

class Switch;

// A settings row with a switch as its accessory. The screen keeps its switches for its whole life,
// while the table drops rows on every reload or scroll: when this row goes, it gives its switch back
// (hidden, without a parent) instead of taking it along.
class SettingSwitchCell : public TableViewCell
{
    Q_OBJECT
public:
    SettingSwitchCell(Switch* accessory, QWidget* parent = nullptr);
    ~SettingSwitchCell() override;

private:
    QPointer<Switch> m_switch;
};
