/*
 * Builds and lays out a table row: a white cell holding a content view, with the text label,
 * detail label and image view made on first access, and the accessory, background and
 * selected-background views adopted into the cell when set. Each change of parts or size ends in
 * layoutSubviews, which fills the backgrounds to the bounds, pins the accessory to the right
 * margin, gives the content view the remaining width and places the labels by cell style.
 * Selection and highlight both feed updateSelectionBackground, which moves the custom or lazily
 * made default selected background between alpha 0 and 1, through Animator when animated or
 * already fading. prepareForReuse clears what a row set so the table can give the cell to another
 * row.
 */
#include "platform/view/TableViewCell.h"

#include "platform/view/Animator.h"
#include "platform/view/ImageView.h"
#include "platform/view/Label.h"

#include <QPointer>

#include <algorithm>

namespace {
// The platform's cell metrics (points) and colours.
constexpr qreal kMargin = 15;
constexpr qreal kAccessoryGlyphWidth = 20;
constexpr qreal kTextPointSize = 17;
constexpr qreal kSubtitlePointSize = 12;
constexpr double kSelectionFadeSeconds = 0.25;
const QColor kSelectionGray(217, 217, 217);
const QColor kSelectionBlue(0, 122, 255);
const QColor kDetailGray(142, 142, 147);
const QColor kSeparatorColor(200, 199, 204);
} // namespace

// Parts made on demand stay null until first asked for; the replaceable views are QPointers, so
// one deleted elsewhere reads as null instead of dangling.
class TableViewCell::Private
{
public:
    Style style;
    QString reuseIdentifier;
    View* contentView = nullptr;
    Label* textLabel = nullptr;
    Label* detailTextLabel = nullptr;
    ImageView* imageView = nullptr;
    QPointer<QWidget> accessoryView;
    Label* accessoryGlyph = nullptr;
    AccessoryType accessoryType = AccessoryType::None;
    QPointer<QWidget> backgroundView;
    QPointer<QWidget> selectedBackgroundView;
    View* defaultSelectedBackground = nullptr;
    View* separator = nullptr;
    SelectionStyle selectionStyle = SelectionStyle::Default;
    bool selected = false;
    bool highlighted = false;
};

TableViewCell::TableViewCell(Style style, const QString& reuseIdentifier, QWidget* parent)
    : View(parent), d(std::make_unique<Private>())
{
    d->style = style;
    d->reuseIdentifier = reuseIdentifier;
    setBackgroundColor(Qt::white);
    // The default selected background and the separator are made when first needed: many cells
    // have their own selected background or no separator, and a table builds a cell for every row
    // on the screen.
    d->contentView = new View(this);
    // A starting frame of 320 by 44 so the cell has a size before the table sets its row's.
    resize(320, 44);
    // Called directly because a widget not yet shown gets its resize event later, and the content
    // view would keep a zero frame until then.
    layoutSubviews();
}

TableViewCell::~TableViewCell() = default;

QString TableViewCell::reuseIdentifier() const
{
    return d->reuseIdentifier;
}

QWidget* TableViewCell::contentView() const
{
    return d->contentView;
}

Label* TableViewCell::textLabel()
{
    if (!d->textLabel) {
        d->textLabel = new Label({}, d->contentView);
        d->textLabel->setSystemFont(kTextPointSize);
        d->textLabel->show();
        // Lays out at once so the new label gets its frame now rather than at the next resize.
        layoutSubviews();
    }
    return d->textLabel;
}

Label* TableViewCell::detailTextLabel()
{
    if (!d->detailTextLabel) {
        d->detailTextLabel = new Label({}, d->contentView);
        // Subtitle sets only a smaller font under the title; Value1 right-aligns a grey detail
        // against the title, while Value2 and Default left-align it.
        if (d->style == Style::Subtitle) {
            d->detailTextLabel->setSystemFont(kSubtitlePointSize);
        } else {
            d->detailTextLabel->setSystemFont(kTextPointSize);
            d->detailTextLabel->setTextColor(kDetailGray);
            d->detailTextLabel->setTextAlignment(d->style == Style::Value1 ? Qt::AlignRight : Qt::AlignLeft);
        }
        d->detailTextLabel->show();
        layoutSubviews();
    }
    return d->detailTextLabel;
}

ImageView* TableViewCell::imageView()
{
    if (!d->imageView) {
        d->imageView = new ImageView(d->contentView);
        d->imageView->setContentMode(ImageView::ContentMode::ScaleAspectFit);
        d->imageView->show();
        layoutSubviews();
    }
    return d->imageView;
}

QWidget* TableViewCell::accessoryView() const
{
    return d->accessoryView;
}

void TableViewCell::setAccessoryView(QWidget* view)
{
    // Setting the same view again returns early, so it is neither deleted nor added twice.
    if (view == d->accessoryView)
        return;
    // The cell owns its accessory; one that is replaced goes with it, unless it was moved elsewhere.
    if (d->accessoryView && d->accessoryView->parentWidget() == this)
        delete d->accessoryView.data();
    d->accessoryView = view;
    if (view) {
        // The accessory is a child of the cell, not of the content view, so layoutSubviews can
        // place it in the strip to the right of the content.
        View::addSubview(this, view);
        view->show();
    }
    layoutSubviews();
}

TableViewCell::AccessoryType TableViewCell::accessoryType() const
{
    return d->accessoryType;
}

void TableViewCell::setAccessoryType(AccessoryType type)
{
    d->accessoryType = type;
    // None deletes the glyph; any other type makes it once and then only changes its text, colour
    // and size, so switching between indicator and checkmark reuses the label.
    if (type == AccessoryType::None) {
        delete d->accessoryGlyph;
        d->accessoryGlyph = nullptr;
    } else {
        if (!d->accessoryGlyph) {
            d->accessoryGlyph = new Label({}, this);
            d->accessoryGlyph->setTextAlignment(Qt::AlignCenter);
            d->accessoryGlyph->show();
        }
        const bool chevron = type == AccessoryType::DisclosureIndicator;
        d->accessoryGlyph->setText(chevron ? QStringLiteral("\u203A") : QStringLiteral("\u2713"));
        d->accessoryGlyph->setTextColor(chevron ? kSeparatorColor : kSelectionBlue);
        // Size 24 for the DisclosureIndicator glyph, 17 otherwise; the second argument is true
        // only for the checkmark.
        d->accessoryGlyph->setSystemFont(chevron ? 24 : 17, !chevron);
    }
    layoutSubviews();
}

QWidget* TableViewCell::backgroundView() const
{
    return d->backgroundView;
}

void TableViewCell::setBackgroundView(QWidget* view)
{
    if (view == d->backgroundView)
        return;
    if (d->backgroundView && d->backgroundView->parentWidget() == this)
        delete d->backgroundView.data();
    d->backgroundView = view;
    if (view) {
        View::addSubview(this, view);
        // Lowered beneath every sibling, including the content view and any selected background,
        // so it is drawn first.
        view->lower();
        view->show();
    }
    layoutSubviews();
}

QWidget* TableViewCell::selectedBackgroundView() const
{
    if (d->selectedBackgroundView)
        return d->selectedBackgroundView.data();
    // With no custom view the default is made on demand, which needs a non-const call from this
    // const getter.
    return const_cast<TableViewCell*>(this)->defaultSelectedBackground();
}

View* TableViewCell::defaultSelectedBackground()
{
    if (!d->defaultSelectedBackground) {
        // Made at the cell's current bounds and at alpha 0, so it stays invisible until a
        // selection shows it.
        d->defaultSelectedBackground = new View(QRectF(rect()), this);
        View::setAlpha(d->defaultSelectedBackground, 0);
        // Above the background, below the content.
        d->defaultSelectedBackground->stackUnder(d->contentView);
    }
    return d->defaultSelectedBackground;
}

void TableViewCell::setSelectedBackgroundView(QWidget* view)
{
    if (view == d->selectedBackgroundView)
        return;
    if (d->selectedBackgroundView && d->selectedBackgroundView->parentWidget() == this)
        delete d->selectedBackgroundView.data();
    d->selectedBackgroundView = view;
    if (view) {
        View::addSubview(this, view);
        // Above the background, below the content.
        view->stackUnder(d->contentView);
    }
    // The default may have been showing; zeroing it stops it lingering under a new view, and the
    // call below applies the current state to whichever view now shows.
    if (d->defaultSelectedBackground)
        View::setAlpha(d->defaultSelectedBackground, 0);
    layoutSubviews();
    updateSelectionBackground(false);
}

TableViewCell::SelectionStyle TableViewCell::selectionStyle() const
{
    return d->selectionStyle;
}

void TableViewCell::setSelectionStyle(SelectionStyle style)
{
    d->selectionStyle = style;
    // The style decides both whether anything shows (None hides it) and the default background's
    // colour.
    updateSelectionBackground(false);
}

bool TableViewCell::isSelected() const
{
    return d->selected;
}

void TableViewCell::setSelectedAnimated(bool selected, bool animated)
{
    // Selection and highlight share one background: clearing one while the other is set keeps it
    // shown.
    d->selected = selected;
    updateSelectionBackground(animated);
}

bool TableViewCell::isHighlighted() const
{
    return d->highlighted;
}

void TableViewCell::setHighlightedAnimated(bool highlighted, bool animated)
{
    d->highlighted = highlighted;
    updateSelectionBackground(animated);
}

bool TableViewCell::showsSelection() const
{
    // For example, a selected cell with style None shows nothing; a highlighted one with style
    // Gray does.
    return (d->selected || d->highlighted) && d->selectionStyle != SelectionStyle::None;
}

void TableViewCell::prepareForReuse()
{
    // What a row sets: its texts, its image and its selection. The cell's own make-up (styles, views
    // from its layout, accessory) stays.
    d->selected = false;
    d->highlighted = false;
    // Not animated, so a reused cell shows no fade from its last row's selection.
    updateSelectionBackground(false);
    if (d->textLabel)
        d->textLabel->clear();
    if (d->detailTextLabel)
        d->detailTextLabel->clear();
    if (d->imageView) {
        d->imageView->stopAnimating();
        d->imageView->setImage(QPixmap());
    }
    // With the image cleared the text moves back to the left margin (x = 15).
    layoutSubviews();
}

void TableViewCell::setSeparatorVisible(bool visible)
{
    // Hiding a cell that has no separator makes none; the first show makes it, and later calls
    // only toggle its hidden flag.
    if (!d->separator) {
        if (!visible)
            return;
        d->separator = new View(this);
        d->separator->setBackgroundColor(kSeparatorColor);
        placeSeparator();
    }
    View::setHidden(d->separator, !visible);
}

bool TableViewCell::isSeparatorVisible() const
{
    return d->separator && !View::isHidden(d->separator);
}

void TableViewCell::placeSeparator()
{
    if (!d->separator)
        return;
    const qreal w = width();
    // For a 320 by 44 cell this is (15, 43, 305, 1); max keeps the width at 0 for cells narrower
    // than the margin, and raise keeps the line above backgrounds and content.
    View::setFrame(d->separator, QRectF(kMargin, height() - 1, std::max<qreal>(0, w - kMargin), 1));
    d->separator->raise();
}

void TableViewCell::layoutSubviews()
{
    const qreal w = width();
    const qreal h = height();
    const QRectF bounds(0, 0, w, h);
    if (d->backgroundView)
        View::setFrame(d->backgroundView, bounds);
    if (d->selectedBackgroundView)
        View::setFrame(d->selectedBackgroundView, bounds);
    if (d->defaultSelectedBackground)
        View::setFrame(d->defaultSelectedBackground, bounds);

    qreal accessoryWidth = 0;
    if (d->accessoryView) {
        const QRectF f = View::frame(d->accessoryView);
        // A custom accessory keeps its own size and is centred vertically, its right edge kMargin
        // from the cell's edge.
        View::setFrame(d->accessoryView,
                       QRectF(w - kMargin - f.width(), (h - f.height()) / 2, f.width(), f.height()));
        // For example, a 30-wide accessory reserves 45, the glyph reserves 35, so a 320-wide cell
        // with a glyph gives the content view 285.
        accessoryWidth = f.width() + kMargin;
    } else if (d->accessoryGlyph) {
        View::setFrame(d->accessoryGlyph,
                       QRectF(w - kMargin - kAccessoryGlyphWidth, 0, kAccessoryGlyphWidth, h));
        accessoryWidth = kAccessoryGlyphWidth + kMargin;
    }
    const qreal contentWidth = std::max<qreal>(0, w - accessoryWidth);
    View::setFrame(d->contentView, QRectF(0, 0, contentWidth, h));
    placeSeparator();

    qreal x = kMargin;
    if (d->imageView && !d->imageView->image().isNull()) {
        // The image keeps its size up to a square of the cell's height: a 60 by 60 image in a
        // 44-high cell is drawn 44 by 44 at y 0, and text starts at 15 + 44 + 15 = 74.
        const QSizeF size = d->imageView->image().deviceIndependentSize().boundedTo(QSizeF(h, h));
        View::setFrame(d->imageView, QRectF(kMargin, (h - size.height()) / 2, size.width(), size.height()));
        x += size.width() + kMargin;
    } else if (d->imageView) {
        // An image view with no image gets zero width so the text starts at the margin.
        View::setFrame(d->imageView, QRectF(kMargin, 0, 0, h));
    }
    // The right margin is also taken off: content 285 with x 74 leaves 196 for the text.
    const qreal textWidth = std::max<qreal>(0, contentWidth - x - kMargin);
    switch (d->style) {
    case Style::Default:
        if (d->textLabel)
            View::setFrame(d->textLabel, QRectF(x, 0, textWidth, h));
        if (d->detailTextLabel)
            View::setHidden(d->detailTextLabel, true);
        break;
    case Style::Subtitle:
        if (d->textLabel)
            View::setFrame(d->textLabel, QRectF(x, 0, textWidth, h * 0.6));
        if (d->detailTextLabel)
            View::setFrame(d->detailTextLabel, QRectF(x, h * 0.55, textWidth, h * 0.4));
        break;
    case Style::Value1: {
        // The title keeps its whole text and the detail takes the rest; without a detail the title
        // has the whole width.
        const bool hasDetail = d->detailTextLabel && !d->detailTextLabel->text().isEmpty();
        qreal titleWidth = textWidth;
        if (hasDetail)
            titleWidth = d->textLabel ? std::min(textWidth, qreal(d->textLabel->sizeHint().width())) : 0;
        if (d->textLabel)
            View::setFrame(d->textLabel, QRectF(x, 0, titleWidth, h));
        if (d->detailTextLabel)
            View::setFrame(d->detailTextLabel, QRectF(x + titleWidth, 0, textWidth - titleWidth, h));
        break;
    }
    case Style::Value2:
        if (d->textLabel)
            View::setFrame(d->textLabel, QRectF(x, 0, textWidth / 2, h));
        if (d->detailTextLabel)
            View::setFrame(d->detailTextLabel, QRectF(x + textWidth / 2, 0, textWidth / 2, h));
        break;
    }
}

void TableViewCell::resizeEvent(QResizeEvent* event)
{
    View::resizeEvent(event);
    // Every size change relays out, so the backgrounds, separator and labels follow the table's
    // row height.
    layoutSubviews();
}

void TableViewCell::updateSelectionBackground(bool animated)
{
    // The target: fully shown while selected or highlighted with a visible style, otherwise
    // hidden.
    const qreal alpha = showsSelection() ? 1.0 : 0.0;
    // Nothing shows and nothing was made yet: the default background is made when it first shows.
    if (!d->selectedBackgroundView && !d->defaultSelectedBackground && alpha == 0)
        return;
    QWidget* shown = selectedBackgroundView();
    // When a custom view is the one shown, the default stays at 0 so only one background is ever
    // visible.
    if (d->defaultSelectedBackground && shown != d->defaultSelectedBackground)
        View::setAlpha(d->defaultSelectedBackground, 0);
    // Colour is set only when the default is the one shown; Gray and Default both give the grey.
    if (!d->selectedBackgroundView) {
        const bool blue = d->selectionStyle == SelectionStyle::Blue;
        d->defaultSelectedBackground->setBackgroundColor(blue ? kSelectionBlue : kSelectionGray);
    }
    const QList<Animator::AnimationInfo> running = Animator::running();
    // A fade already running on the shown view would overwrite a direct alpha change, so it is
    // then replaced through Animator instead.
    const bool fading = std::any_of(running.cbegin(), running.cend(),
                                    [shown](const Animator::AnimationInfo& a) { return a.target == shown; });
    if (animated || fading) {
        // A zero-length animation also stops a fade that is still running.
        Animator::animate(this, shown, Animator::Property::Alpha, alpha,
                          animated ? kSelectionFadeSeconds : 0.0);
    } else {
        View::setAlpha(shown, alpha);
    }
}
