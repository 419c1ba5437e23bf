#pragma once

#include <QImage>
#include <QSize>

// Paints the sample photographs: detailed outdoor scenes with soft light, many shapes, reflections
// and film grain, so they look and compress like real photographs. The same scene, size and seed
// always give the same pixels, so the sample content is reproducible.
class PhotoPainter
{
public:
    enum Scene { Mountains, CityNight, Seascape, Flowers, Forest, Dunes, NightSky };
    static constexpr int sceneCount = 7;

    // Safe to call from several threads at once: it paints no text.
    static QImage paint(Scene scene, QSize size, quint32 seed);
};
