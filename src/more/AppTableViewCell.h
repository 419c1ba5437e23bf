#pragma once

#include "platform/view/TableViewCell.h"

#include <QPointer>

class ImageButton;
class ImageView;
class Label;

// One row of the recommendations, drawn in the layout resource "AppTableViewCell": the application's
// icon, its name, its description (all plain text) and a download button at the right edge.
class AppTableViewCell : public TableViewCell
{
    Q_OBJECT
public:
    AppTableViewCell(Style style, const QString& reuseIdentifier, QWidget* parent = nullptr);

    // The last top-level object of the layout resource, with its outlets; null when it cannot load.
    static AppTableViewCell* fromLayout();

    QPointer<ImageView> appIconImg;
    QPointer<Label> appNameLab;
    QPointer<Label> appJieshaoLab;
    QPointer<ImageButton> donBtn;

    void layoutSubviews() override;
};
