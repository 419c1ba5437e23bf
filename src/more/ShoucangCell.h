#pragma once

#include "platform/view/TableViewCell.h"

#include <QPointer>
#include <QRectF>
#include <QString>

class ImageView;

// One row of the favourites list, drawn in the layout resource "ShoucangCell": the favourite's
// picture on a card.
class ShoucangCell : public TableViewCell
{
    Q_OBJECT
public:
    ShoucangCell(Style style, const QString& reuseIdentifier, QWidget* parent = nullptr);

    // Loads the layout resource "ShoucangCell": its last top-level object, with the outlet filled.
    // Null when the resource cannot be loaded.
    static ShoucangCell* fromLayout();

    // A reused cell forgets its last row's picture, and a load still on its way for that row is
    // dropped: only the new row's picture may arrive.
    void prepareForReuse() override;
    // The resource is drawn for one width; the card and its picture follow the row's width, keeping
    // the resource's margins.
    void layoutSubviews() override;
    // A touched row shows no highlight: a clear view stands in for the selected background. It is
    // made once and kept while the cell is reused for other rows.
    void useClearSelectedBackground();

    QPointer<ImageView> shoucangPic;

private:
    QPointer<QWidget> m_clearSelectedBackground;
    qreal m_designWidth = 0;
    QRectF m_designCard;
    QRectF m_designPic;
};
