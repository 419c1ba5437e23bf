#pragma once

#include "platform/view/TableViewCell.h"

#include <QPointer>
#include <QString>

class ImageView;
class Label;

// One row of the home list, drawn in the layout resources "TujiCell", "TujiCell6" and "TujiCell6p":
// the album's cover, its title (always plain text) and the unread marker.
class TujiCell : public TableViewCell
{
    Q_OBJECT
public:
    TujiCell(Style style, const QString& reuseIdentifier, QWidget* parent = nullptr);

    // Loads the layout resource `layoutName`: its last top-level object, with the outlets filled.
    // Null when the resource cannot be loaded.
    static TujiCell* fromLayout(const QString& layoutName);

    QPointer<ImageView> tujiImageView;
    QPointer<Label> tujiTitleLable;
    QPointer<ImageView> yueduImageView;
};
