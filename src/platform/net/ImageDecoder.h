#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

// Decodes downloaded image bytes at the size they are shown: a photograph shown on a phone screen
// needs a fraction of its full-resolution pixels, and the reader's scaled decode (a JPEG's is done in
// the decoder itself) saves both the time and the memory of the rest. Any thread.
class ImageDecoder
{
public:
    enum class Fit {
        Full,       // every pixel of the image
        AspectFit,  // the largest size that fits inside the box, proportions kept
        AspectFill, // the smallest size that covers the box, proportions kept
        Stretch,    // stretched to the box
    };

    // What to decode for: a box in device pixels and how the image goes into it. Never larger than the
    // image itself; an empty box means the whole image.
    struct Target
    {
        Fit fit = Fit::Full;
        QSize box;

        // Tells decodes of one address apart in the memory cache.
        QString key() const;
        bool operator==(const Target& other) const = default;
    };

    struct Result
    {
        QImage image;
        QString error;
    };

    // The size an image of `source` pixels (as displayed, after its orientation) is decoded at.
    static QSize decodeSize(const QSize& source, const Target& target);
    // Decodes, turned upright by the image's orientation, in a format that paints without conversion.
    static Result decode(const QByteArray& bytes, const Target& target);
};
