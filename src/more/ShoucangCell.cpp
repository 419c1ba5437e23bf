/*
 * Builds a favourites row from the layout resource, remembers the resource's own geometry, and on
 * each layout stretches the card and its picture to the row's real width. fromLayout registers the
 * cell class before the first load, keeps the resource's last top-level object and deletes the
 * rest. prepareForReuse stops the picture's pending load before the table gives the cell another
 * row. useClearSelectedBackground swaps in the clear highlight view only when it is not already in
 * place.
 */
#include "more/ShoucangCell.h"

#include "platform/net/ImageLoader.h"
#include "platform/view/ImageView.h"
#include "platform/view/LayoutResource.h"
#include "platform/view/View.h"

ShoucangCell::ShoucangCell(Style style, const QString& reuseIdentifier, QWidget* parent)
    : TableViewCell(style, reuseIdentifier, parent)
{
}

ShoucangCell* ShoucangCell::fromLayout()
{
    // The function-local static runs the registration once per process, before the first load
    // needs the class to be known.
    static const bool registered = [] {
        LayoutResource::registerCellClass<ShoucangCell>(QStringLiteral("ShoucangCell"));
        return true;
    }();
    Q_UNUSED(registered)

    LayoutResource::Result layout = LayoutResource::load(QStringLiteral("ShoucangCell"));
    if (!layout.isValid() || layout.topLevelObjects.isEmpty())
        return nullptr;
    // Without an owner everything in the resource is ours; only the last object is used.
    QWidget* last = layout.topLevelObjects.takeLast();
    // The other top-level objects are deleted here, because without an owner nothing else frees
    // them.
    qDeleteAll(layout.topLevelObjects);
    auto* cell = qobject_cast<ShoucangCell*>(last);
    // A last object of another class is deleted too, and the null return makes the caller build a
    // plain cell.
    if (!cell) {
        delete last;
        return nullptr;
    }
    cell->shoucangPic = layout.outlet<ImageView>(QStringLiteral("shoucangPic"));
    cell->m_designWidth = View::frame(cell).width();
    if (cell->shoucangPic) {
        cell->m_designPic = View::frame(cell->shoucangPic);
        // The card's frame is kept only when the picture sits in a view of its own; otherwise
        // m_designCard stays empty and layoutSubviews leaves that view alone.
        if (QWidget* card = cell->shoucangPic->parentWidget(); card && card != cell->contentView())
            cell->m_designCard = View::frame(card);
    }
    return cell;
}

void ShoucangCell::prepareForReuse()
{
    TableViewCell::prepareForReuse();
    if (shoucangPic) {
        ImageLoader::shared().cancelCurrentImageLoad(shoucangPic);
        shoucangPic->setImage(QPixmap());
    }
}

void ShoucangCell::layoutSubviews()
{
    TableViewCell::layoutSubviews();
    // A cell built by the constructor has no design width, so its layout is not stretched.
    if (!shoucangPic || m_designWidth <= 0)
        return;
    // With a resource drawn 320 wide and a row 375 wide, grow is 55: each frame widens by 55 while
    // its left, top and height stay.
    const qreal grow = View::frame(this).width() - m_designWidth;
    if (QWidget* card = shoucangPic->parentWidget(); card && !m_designCard.isEmpty())
        View::setFrame(card, m_designCard.adjusted(0, 0, grow, 0));
    View::setFrame(shoucangPic, m_designPic.adjusted(0, 0, grow, 0));
}

void ShoucangCell::useClearSelectedBackground()
{
    // Returning early stops a new view being made each time the cell is dequeued for another row.
    if (m_clearSelectedBackground && selectedBackgroundView() == m_clearSelectedBackground)
        return;
    auto* clear = new View(View::frame(this));
    m_clearSelectedBackground = clear;
    setSelectedBackgroundView(clear);
}
