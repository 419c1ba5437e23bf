/*
 * Builds recommendation cells from the "AppTableViewCell" layout resource and fits them to the row
 * width. fromLayout registers the class with the layout loader once, keeps the last top-level
 * object as the cell and fills its four outlets. layoutSubviews then pins the download button to
 * the right edge and fits both labels before it.
 */
#include "more/AppTableViewCell.h"

#include "platform/view/ImageButton.h"
#include "platform/view/ImageView.h"
#include "platform/view/Label.h"
#include "platform/view/LayoutResource.h"
#include "platform/view/View.h"

namespace {
constexpr qreal kRightMargin = 12;
constexpr qreal kGap = 8;
} // namespace

AppTableViewCell::AppTableViewCell(Style style, const QString& reuseIdentifier, QWidget* parent)
    : TableViewCell(style, reuseIdentifier, parent)
{
}

AppTableViewCell* AppTableViewCell::fromLayout()
{
    // Runs once, on the first call, so the class is known to the loader before any load needs it.
    static const bool registered = [] {
        LayoutResource::registerCellClass<AppTableViewCell>(QStringLiteral("AppTableViewCell"));
        return true;
    }();
    Q_UNUSED(registered)

    LayoutResource::Result layout = LayoutResource::load(QStringLiteral("AppTableViewCell"));
    if (!layout.isValid() || layout.topLevelObjects.isEmpty())
        return nullptr;
    QWidget* last = layout.topLevelObjects.takeLast();
    // The other top-level objects are deleted; only the last one is handed out.
    qDeleteAll(layout.topLevelObjects);
    auto* cell = qobject_cast<AppTableViewCell*>(last);
    if (!cell) {
        delete last;
        return nullptr;
    }
    cell->appIconImg = layout.outlet<ImageView>(QStringLiteral("appIconImg"));
    cell->appNameLab = layout.outlet<Label>(QStringLiteral("appNameLab"));
    cell->appJieshaoLab = layout.outlet<Label>(QStringLiteral("appJieshaoLab"));
    cell->donBtn = layout.outlet<ImageButton>(QStringLiteral("donBtn"));
    return cell;
}

void AppTableViewCell::layoutSubviews()
{
    TableViewCell::layoutSubviews();
    // The layout is drawn for the narrowest screen: on wider rows the button keeps to the right edge
    // and the texts take the room between.
    if (!donBtn)
        return;
    QRectF button = View::frame(donBtn);
    button.moveLeft(width() - kRightMargin - button.width());
    View::setFrame(donBtn, button);
    for (Label* label : {appNameLab.data(), appJieshaoLab.data()}) {
        if (!label)
            continue;
        QRectF frame = View::frame(label);
        // On a 375-wide row with a 60-wide button, the button's left edge is 375 - 12 - 60 = 303.
        // A label starting at 80 gets 303 - 8 - 80 = 215. A label starting past the button is
        // clamped to width 0.
        frame.setWidth(std::max<qreal>(0, button.left() - kGap - frame.left()));
        View::setFrame(label, frame);
    }
}
