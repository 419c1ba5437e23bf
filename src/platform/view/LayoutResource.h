#pragma once

#include "platform/view/TableViewCell.h"

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

// Views described in layout resources: the application's cells, About screen and viewers are drawn
// in files rather than built in code, and loaded by name.
//
// A layout resource is resources/layouts/<Name>.json in the application package (":/layouts/"):
//
//   { "objects": [ <view>, ... ] }        the top-level objects, in order (the last one is usually
//                                         what the caller takes)
//
// and each <view> is an object with
//   "class"       required: "View", "Label", "ImageView", "ImageButton", "TableViewCell", or a name
//                 the application registered (registerClass, registerCellClass)
//   "frame"       [x, y, width, height] in points, in the parent's coordinates (for a cell's
//                 subviews: its content view's)
//   "outlet"      a name under which load() hands the view back
//   "subviews"    [ <view>, ... ], back to front; a cell's go into its content view
// and, where the class has them:
//   "backgroundColor" colour    "alpha" 0..1    "hidden" bool    "tag" integer   (every view; the
//   colour for View, Label and cells)
//   "cornerRadius" points (View)
//   "image" image name (ImageView; ImageButton's normal image), "highlightedImage" (ImageButton)
//   "contentMode" "scaleToFill" | "scaleAspectFit" | "scaleAspectFill" (ImageView)
//   "text", "fontSize" points, "bold" bool, "textColor" colour,
//   "alignment" "left" | "center" | "right" (Label)
//   "reuseIdentifier", "style" "default" | "value1" | "value2" | "subtitle",
//   "selectionStyle" "none" | "blue" | "gray" | "default" (TableViewCell)
// A colour is a text QColor reads ("#dcdfe2", "#80000000" with alpha first, "white", "transparent")
// or [red, green, blue] / [red, green, blue, alpha] with components 0..255 and alpha 0..1.
// Images are the package's (Images::imageNamed).
class LayoutResource
{
public:
    // Makes a view of a registered class from its node (before the common properties are applied).
    using Factory = std::function<QWidget*(const QJsonObject& node)>;

    struct Result
    {
        // Without a parent. Until a caller gives one a parent, the owner passed to load() keeps it:
        // it is deleted with the owner. Without an owner the caller takes them over.
        QList<QWidget*> topLevelObjects;
        QHash<QString, QPointer<QWidget>> outlets;
        // Empty when the resource loaded; nothing was made otherwise.
        QString error;

        bool isValid() const { return error.isEmpty(); }
        template <class T> T* outlet(const QString& name) const
        {
            return qobject_cast<T*>(outlets.value(name).data());
        }
    };

    // Loads the layout resource `name` (one file name, no path).
    static Result load(const QString& name, QObject* owner = nullptr);

    static void registerClass(const QString& className, Factory factory);
    // A table cell class constructed as Cell(style, reuseIdentifier) from the node's values.
    template <class Cell> static void registerCellClass(const QString& className)
    {
        registerClass(className, [](const QJsonObject& node) -> QWidget* {
            return new Cell(cellStyle(node), node.value(QLatin1String("reuseIdentifier")).toString());
        });
    }
    // The node's "style" as the table cell's style enum's value.
    static TableViewCell::Style cellStyle(const QJsonObject& node);

    // Reads resources from `folder` instead of the package (tests); empty restores the package.
    static void setFolderOverride(const QString& folder);
};
