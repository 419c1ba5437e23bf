#include "more/SettingSwitchCell.h"

#include "platform/view/Switch.h"

SettingSwitchCell::SettingSwitchCell(Switch* accessory, QWidget* parent)
    : TableViewCell(Style::Value1, QString(), parent), m_switch(accessory)
{
    setAccessoryView(accessory);
}

SettingSwitchCell::~SettingSwitchCell()
{
    // Runs before the base class deletes the cell's children: a switch still inside leaves first. A
    // newer row may already have taken it.
    if (m_switch && m_switch->parentWidget() == this) {
        m_switch->hide();
        m_switch->setParent(nullptr);
    }
}
