#pragma once

#include <QPixmap>
#include <QString>

// The images shipped in the application package (":/images/<name>.png"). They are drawn at twice
// their size in points, for the phone's 2x screens, so each pixmap carries a device pixel ratio of 2
// and its deviceIndependentSize() is its size in points.
class Images
{
public:
    // The packaged image `name`, or an empty pixmap when the package has none of that name.
    static QPixmap imageNamed(const QString& name);

    static constexpr qreal kScale = 2.0;
};
