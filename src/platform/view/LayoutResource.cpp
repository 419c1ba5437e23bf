/*
 * Builds views from a JSON layout named by the caller. The file comes from the application's
 * resources or from a folder set for tests, and parsed packaged layouts are cached by path.
 * Builder walks each node recursively: it looks up a factory by "class", applies the shared and
 * class-specific properties, builds the subviews into the right container, and records outlets by
 * name. load then hands the top-level views over without a parent and, given an owner, deletes
 * those still unparented when the owner is destroyed. registerClass adds to the same registry that
 * later loads read.
 */
#include "platform/view/LayoutResource.h"

#include "platform/core/LocalFile.h"
#include "platform/view/ImageButton.h"
#include "platform/view/ImageView.h"
#include "platform/view/Images.h"
#include "platform/view/Label.h"
#include "platform/view/RichTextView.h"
#include "platform/view/Switch.h"
#include "platform/view/TextView.h"
#include "platform/view/View.h"

#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>

#include <memory>
#include <optional>
#include <vector>

namespace {

// The largest layout file read from outside the resources; the packaged ones are a few KiB.
constexpr qint64 kMaxLayoutBytes = 1 << 20;

// The folder lives in a function-local static; while it is empty, load reads ":/layouts".
QString& folderOverride()
{
    static QString folder;
    return folder;
}

// The built-in factories are filled on first use. registerClass inserts into this same hash, so a
// registered name that matches a built-in one replaces it.
QHash<QString, LayoutResource::Factory>& registry()
{
    static QHash<QString, LayoutResource::Factory> factories = [] {
        QHash<QString, LayoutResource::Factory> f;
        f.insert(QStringLiteral("View"), [](const QJsonObject&) -> QWidget* { return new View(); });
        f.insert(QStringLiteral("Label"), [](const QJsonObject&) -> QWidget* { return new Label(); });
        f.insert(QStringLiteral("ImageView"), [](const QJsonObject&) -> QWidget* { return new ImageView(); });
        f.insert(QStringLiteral("ImageButton"),
                 [](const QJsonObject&) -> QWidget* { return new ImageButton(); });
        f.insert(QStringLiteral("Switch"), [](const QJsonObject&) -> QWidget* { return new Switch(); });
        f.insert(QStringLiteral("TextView"), [](const QJsonObject&) -> QWidget* { return new TextView(); });
        f.insert(QStringLiteral("RichTextView"),
                 [](const QJsonObject&) -> QWidget* { return new RichTextView(); });
        // A cell's constructor needs its style and reuse identifier, so this factory reads them
        // from the node rather than leaving them to apply.
        f.insert(QStringLiteral("TableViewCell"), [](const QJsonObject& node) -> QWidget* {
            return new TableViewCell(LayoutResource::cellStyle(node),
                                     node.value(QLatin1String("reuseIdentifier")).toString());
        });
        return f;
    }();
    return factories;
}

// A string goes through QColor::fromString. An array is clamped component by component: [300, 128,
// 0, 0.5] gives red 255, green 128, blue 0 and alpha lround(127.5) = 128. Any other value, or an
// invalid colour, yields nullopt, and callers then leave the colour alone.
std::optional<QColor> colorOf(const QJsonValue& value)
{
    if (value.isString()) {
        const QColor color = QColor::fromString(value.toString());
        return color.isValid() ? std::optional<QColor>(color) : std::nullopt;
    }
    if (value.isArray()) {
        const QJsonArray a = value.toArray();
        // A wrong length is ignored rather than treated as an error that fails the load.
        if (a.size() != 3 && a.size() != 4)
            return std::nullopt;
        auto component = [&](int i) { return std::clamp(a.at(i).toInt(), 0, 255); };
        const double alpha = a.size() == 4 ? std::clamp(a.at(3).toDouble(), 0.0, 1.0) : 1.0;
        return QColor(component(0), component(1), component(2), int(std::lround(alpha * 255)));
    }
    return std::nullopt;
}

// Returns the option whose name matches the node's value exactly, with case counting. A missing
// key or an unlisted value yields nullopt, so the caller keeps its current setting.
template <class Enum>
std::optional<Enum> choice(const QJsonObject& node, const char* key,
                           std::initializer_list<std::pair<const char*, Enum>> options)
{
    const QString value = node.value(QLatin1String(key)).toString();
    for (const auto& [name, e] : options) {
        if (value == QLatin1String(name))
            return e;
    }
    return std::nullopt;
}

// One Builder serves a whole load(): outlets collect across every top-level object, and error
// holds the message of the failure that stopped the build.
class Builder
{
public:
    // QPointer entries become null if a view is deleted later.
    QHash<QString, QPointer<QWidget>> outlets;
    QString error;

    // Makes the view of `node` and its subviews; nullptr (and `error` set) when the node is wrong.
    std::unique_ptr<QWidget> build(const QJsonObject& node)
    {
        const QString className = node.value(QLatin1String("class")).toString();
        const auto factory = registry().constFind(className);
        if (factory == registry().cend()) {
            error = QStringLiteral("unknown class \"%1\"").arg(className);
            return nullptr;
        }
        // The unique_ptr owns the new view until its caller takes it, so every early return below
        // deletes the half-built view.
        std::unique_ptr<QWidget> view((*factory)(node));
        if (!view) {
            error = QStringLiteral("class \"%1\" made no view").arg(className);
            return nullptr;
        }
        // Properties are applied before any subview is built, so a bad property stops the build
        // before its children are made.
        if (!apply(view.get(), node))
            return nullptr;
        QWidget* container = view.get();
        // A cell's subviews go into its content view, not the cell itself.
        if (auto* cell = qobject_cast<TableViewCell*>(view.get()))
            container = cell->contentView();
        const QJsonArray subviews = node.value(QLatin1String("subviews")).toArray();
        for (const QJsonValue& sub : subviews) {
            if (!sub.isObject()) {
                error = QStringLiteral("a subview of \"%1\" is not an object").arg(className);
                return nullptr;
            }
            std::unique_ptr<QWidget> child = build(sub.toObject());
            if (!child)
                return nullptr;
            // Once the child is added to its container, the unique_ptr lets go of it.
            View::addSubview(container, child.release());
        }
        // Layout runs only after all the children are in place.
        if (auto* cell = qobject_cast<TableViewCell*>(view.get()))
            cell->layoutSubviews();
        const QString outlet = node.value(QLatin1String("outlet")).toString();
        // The outlet is recorded after the subviews are built, so an inner view with the same name
        // is overwritten by its ancestor. Across top-level objects, the later one wins.
        if (!outlet.isEmpty())
            outlets.insert(outlet, view.get());
        return view;
    }

private:
    bool apply(QWidget* view, const QJsonObject& node)
    {
        // A frame that is present but does not have four entries fails the whole load. Negative
        // sizes become 0, and entries that are not numbers read as 0.
        if (node.contains(QLatin1String("frame"))) {
            const QJsonArray f = node.value(QLatin1String("frame")).toArray();
            if (f.size() != 4) {
                error = QStringLiteral("a frame is [x, y, width, height]");
                return false;
            }
            View::setFrame(view,
                           QRectF(f.at(0).toDouble(), f.at(1).toDouble(), std::max(0.0, f.at(2).toDouble()),
                                  std::max(0.0, f.at(3).toDouble())));
        }
        // The colour is tried as a View, then a Label, then a TextView; any other class ignores
        // it.
        if (const auto color = colorOf(node.value(QLatin1String("backgroundColor")))) {
            if (auto* v = qobject_cast<View*>(view))
                v->setBackgroundColor(*color);
            else if (auto* label = qobject_cast<Label*>(view))
                label->setBackgroundColor(*color);
            else if (auto* textView = qobject_cast<TextView*>(view))
                textView->setBackgroundColor(*color);
        }
        if (node.contains(QLatin1String("tag")))
            View::setTag(view, node.value(QLatin1String("tag")).toInt());
        // A non-numeric alpha falls back to 1.0.
        if (node.contains(QLatin1String("alpha")))
            View::setAlpha(view, node.value(QLatin1String("alpha")).toDouble(1.0));
        // Hidden is always set, and an absent key reads false, so a view is shown unless the node
        // says otherwise.
        View::setHidden(view, node.value(QLatin1String("hidden")).toBool());

        if (auto* v = qobject_cast<View*>(view); v && node.contains(QLatin1String("cornerRadius")))
            v->setCornerRadius(std::max(0.0, node.value(QLatin1String("cornerRadius")).toDouble()));
        // The name is read once and used both by the ImageView branch and by the ImageButton
        // branch.
        const QString image = node.value(QLatin1String("image")).toString();
        if (auto* imageView = qobject_cast<ImageView*>(view)) {
            if (!image.isEmpty())
                imageView->setImage(Images::imageNamed(image));
            using M = ImageView::ContentMode;
            if (const auto mode = choice<M>(node, "contentMode",
                                            {{"scaleToFill", M::ScaleToFill},
                                             {"scaleAspectFit", M::ScaleAspectFit},
                                             {"scaleAspectFill", M::ScaleAspectFill}}))
                imageView->setContentMode(*mode);
        }
        if (auto* button = qobject_cast<ImageButton*>(view)) {
            if (!image.isEmpty())
                button->setBackgroundImage(Images::imageNamed(image), ImageButton::Normal);
            const QString highlighted = node.value(QLatin1String("highlightedImage")).toString();
            if (!highlighted.isEmpty())
                button->setBackgroundImage(Images::imageNamed(highlighted), ImageButton::Highlighted);
        }
        if (auto* label = qobject_cast<Label*>(view)) {
            label->setText(node.value(QLatin1String("text")).toString());
            if (node.contains(QLatin1String("fontSize")) || node.contains(QLatin1String("bold"))) {
                // With only "bold", the label keeps its current pixel size. With only "fontSize",
                // bold reads false, so a bold label becomes regular.
                const qreal size = node.value(QLatin1String("fontSize")).toDouble(label->font().pixelSize());
                label->setSystemFont(size, node.value(QLatin1String("bold")).toBool());
            }
            if (const auto color = colorOf(node.value(QLatin1String("textColor"))))
                label->setTextColor(*color);
            if (const auto alignment = choice<Qt::Alignment>(
                    node, "alignment",
                    {{"left", Qt::AlignLeft}, {"center", Qt::AlignHCenter}, {"right", Qt::AlignRight}}))
                label->setTextAlignment(*alignment);
        }
        if (auto* textView = qobject_cast<TextView*>(view)) {
            textView->setText(node.value(QLatin1String("text")).toString());
            if (node.contains(QLatin1String("fontSize")) || node.contains(QLatin1String("bold"))) {
                const qreal size =
                    node.value(QLatin1String("fontSize")).toDouble(textView->font().pixelSize());
                textView->setSystemFont(size, node.value(QLatin1String("bold")).toBool());
            }
            if (const auto color = colorOf(node.value(QLatin1String("textColor"))))
                textView->setTextColor(*color);
            // An absent key leaves the text view editable and scrollable.
            textView->setEditable(node.value(QLatin1String("editable")).toBool(true));
            textView->setScrollEnabled(node.value(QLatin1String("scrollEnabled")).toBool(true));
        }
        if (auto* control = qobject_cast<Switch*>(view)) {
            // An absent "on" turns the switch off.
            control->setOn(node.value(QLatin1String("on")).toBool());
            if (const auto color = colorOf(node.value(QLatin1String("onTintColor"))))
                control->setOnTintColor(*color);
        }
        if (auto* cell = qobject_cast<TableViewCell*>(view)) {
            using S = TableViewCell::SelectionStyle;
            if (const auto style = choice<S>(
                    node, "selectionStyle",
                    {{"none", S::None}, {"blue", S::Blue}, {"gray", S::Gray}, {"default", S::Default}}))
                cell->setSelectionStyle(*style);
        }
        return true;
    }
};

} // namespace

// A missing or unknown style yields Default.
TableViewCell::Style LayoutResource::cellStyle(const QJsonObject& node)
{
    using S = TableViewCell::Style;
    return choice<S>(node, "style",
                     {{"default", S::Default},
                      {"value1", S::Value1},
                      {"value2", S::Value2},
                      {"subtitle", S::Subtitle}})
        .value_or(S::Default);
}

LayoutResource::Result LayoutResource::load(const QString& name, QObject* owner)
{
    Result result;
    // A name is one file name, never a path that could leave the layouts folder.
    if (name.isEmpty() || name.contains(u'/') || name.contains(u'\\') || name.startsWith(u'.')) {
        result.error = QStringLiteral("not a layout name");
        return result;
    }
    const QString folder = folderOverride().isEmpty() ? QStringLiteral(":/layouts") : folderOverride();
    const QString path = folder + u'/' + name + QStringLiteral(".json");
    // The packaged layouts never change while the program runs: each is read and parsed once, so a
    // table building its first rows from one does not parse it again for every row.
    static QHash<QString, QJsonArray> packaged;
    // An override folder that itself starts with ":/" counts as packaged and is cached too.
    const bool isPackaged = path.startsWith(QLatin1String(":/"));
    QJsonArray objectArray;
    // Only packaged paths consult the cache, so files in an override folder are read again on
    // every load.
    if (const auto cached = packaged.constFind(path); isPackaged && cached != packaged.constEnd()) {
        objectArray = *cached;
    } else {
        // A layout outside the resources is read as the application's other own files are: only a
        // regular file, never past a bound (a FIFO there would block the first screen for ever).
        QByteArray bytes;
        bool found = false;
        if (isPackaged) {
            QFile file(path);
            found = file.open(QIODevice::ReadOnly);
            if (found)
                bytes = file.readAll();
        } else {
            // The read is bounded by kMaxLayoutBytes, 1 MiB.
            LocalFile::Read file = LocalFile::read(path, kMaxLayoutBytes);
            found = file.ok();
            bytes = std::move(file.bytes);
        }
        if (!found) {
            result.error = QStringLiteral("no layout \"%1\"").arg(name);
            return result;
        }
        QJsonParseError parseError;
        const QJsonDocument document = QJsonDocument::fromJson(bytes, &parseError);
        const QJsonValue objects = document.object().value(QLatin1String("objects"));
        // The message reports the parse error when the JSON is malformed, and the missing array
        // when it parsed but lacks "objects".
        if (!document.isObject() || !objects.isArray()) {
            result.error = parseError.error != QJsonParseError::NoError
                               ? parseError.errorString()
                               : QStringLiteral("no \"objects\" array");
            return result;
        }
        objectArray = objects.toArray();
        // Only a successful parse is cached, so a failure is retried on the next load.
        if (isPackaged)
            packaged.insert(path, objectArray);
    }

    Builder builder;
    std::vector<std::unique_ptr<QWidget>> made;
    for (const QJsonValue& value : std::as_const(objectArray)) {
        // A top-level entry that is not an object leaves builder.error empty, and that empty
        // message selects the generic text below.
        std::unique_ptr<QWidget> view = value.isObject() ? builder.build(value.toObject()) : nullptr;
        if (!view) {
            result.error = builder.error.isEmpty() ? QStringLiteral("a top-level object is not an object")
                                                   : builder.error;
            return result; // what was made so far goes with `made`
        }
        made.push_back(std::move(view));
    }
    // QPointer entries let the owner's cleanup skip views already deleted elsewhere.
    QList<QPointer<QWidget>> unclaimed;
    for (auto& view : made) {
        unclaimed.append(view.get());
        // From here the result holds plain pointers; the caller or the owner's cleanup is
        // responsible for them.
        result.topLevelObjects.append(view.release());
    }
    result.outlets = builder.outlets;
    if (owner) {
        // The owner keeps what nobody has taken (given a parent) by the time it goes.
        QObject::connect(owner, &QObject::destroyed, [unclaimed] {
            for (const QPointer<QWidget>& view : unclaimed) {
                if (view && !view->parent())
                    delete view.data();
            }
        });
    }
    return result;
}

void LayoutResource::registerClass(const QString& className, Factory factory)
{
    // An empty name or an empty factory is ignored without notice.
    if (!className.isEmpty() && factory)
        registry().insert(className, std::move(factory));
}

void LayoutResource::setFolderOverride(const QString& folder)
{
    // The folder applies to the next load. Packaged entries already cached stay in the cache.
    folderOverride() = folder;
}
