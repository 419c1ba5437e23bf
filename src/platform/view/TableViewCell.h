#pragma once

#include "platform/view/View.h"

#include <QString>

#include <memory>

class ImageView;
class Label;

// A table row's view: content view with text label, detail text and image view (made on first use),
// an accessory view, a background and a selected background, and a selection style. Cells are reused:
// prepareForReuse clears what a row set, so a reused cell shows nothing of its last row.
class TableViewCell : public View
{
    Q_OBJECT
public:
    enum class Style { Default, Value1, Value2, Subtitle };
    enum class SelectionStyle { None, Blue, Gray, Default };
    enum class AccessoryType { None, DisclosureIndicator, Checkmark };

    TableViewCell(Style style, const QString& reuseIdentifier, QWidget* parent = nullptr);
    ~TableViewCell() override;

    QString reuseIdentifier() const;
    QWidget* contentView() const;
    Label* textLabel();
    Label* detailTextLabel();
    ImageView* imageView();
    QWidget* accessoryView() const;
    void setAccessoryView(QWidget* view);
    AccessoryType accessoryType() const;
    void setAccessoryType(AccessoryType type);
    QWidget* backgroundView() const;
    void setBackgroundView(QWidget* view);
    QWidget* selectedBackgroundView() const;
    void setSelectedBackgroundView(QWidget* view);
    SelectionStyle selectionStyle() const;
    void setSelectionStyle(SelectionStyle style);

    bool isSelected() const;
    virtual void setSelectedAnimated(bool selected, bool animated);
    bool isHighlighted() const;
    virtual void setHighlightedAnimated(bool highlighted, bool animated);

    // Whether the selection highlight shows now: selected or highlighted, and a style other than None.
    bool showsSelection() const;

    virtual void prepareForReuse();

    // The line under the cell; the table shows it unless its separators are off.
    void setSeparatorVisible(bool visible);
    bool isSeparatorVisible() const;
    // Places the background, content, labels, image and accessory in the cell's bounds. The table
    // calls it after a row has been configured; subclasses may add their own placing.
    virtual void layoutSubviews();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    View* defaultSelectedBackground();
    void placeSeparator();
    void updateSelectionBackground(bool animated);

    class Private;
    std::unique_ptr<Private> d;
};
