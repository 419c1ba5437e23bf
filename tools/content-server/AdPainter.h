#pragma once

#include "PhotoPainter.h"

#include <QColor>
#include <QImage>
#include <QString>

// Paints the advertisement pictures of the sample content: splash and end-page advertisements over a
// photograph, and the icons of recommended applications. They carry text, so call it from the
// thread that owns the application object only.
class AdPainter
{
public:
    static QImage poster(QSize size, PhotoPainter::Scene scene, quint32 seed, const QString& headline,
                         const QString& subline, const QString& button);
    static QImage appIcon(int size, const QColor& colour, const QString& glyph);
};
