/*
 * Builds a home-list row from a named layout resource. The cell class is registered with the
 * layout loader once, the resource's last top-level object becomes the cell, and its three outlets
 * are looked up by name.
 */
#include "home/TujiCell.h"

#include "platform/view/ImageView.h"
#include "platform/view/Label.h"
#include "platform/view/LayoutResource.h"

TujiCell::TujiCell(Style style, const QString& reuseIdentifier, QWidget* parent)
    : TableViewCell(style, reuseIdentifier, parent)
{
}

TujiCell* TujiCell::fromLayout(const QString& layoutName)
{
    // The static local's initialiser runs the registration once, on the first call, before any
    // layout is loaded. This lets the resource create TujiCell objects.
    static const bool registered = [] {
        LayoutResource::registerCellClass<TujiCell>(QStringLiteral("TujiCell"));
        return true;
    }();
    Q_UNUSED(registered)

    LayoutResource::Result layout = LayoutResource::load(layoutName);
    if (!layout.isValid() || layout.topLevelObjects.isEmpty())
        return nullptr;
    // Without an owner everything in the resource is ours; only the last object is used.
    QWidget* last = layout.topLevelObjects.takeLast();
    qDeleteAll(layout.topLevelObjects);
    auto* cell = qobject_cast<TujiCell*>(last);
    if (!cell) {
        delete last;
        return nullptr;
    }
    cell->tujiImageView = layout.outlet<ImageView>(QStringLiteral("tujiImageView"));
    cell->tujiTitleLable = layout.outlet<Label>(QStringLiteral("tujiTitleLable"));
    cell->yueduImageView = layout.outlet<ImageView>(QStringLiteral("yueduImageView"));
    if (cell->tujiTitleLable)
        cell->tujiTitleLable->setTextFormat(Qt::PlainText);
    return cell;
}
