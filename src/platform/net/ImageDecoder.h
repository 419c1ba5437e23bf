#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

// Decodes downloaded image bytes at the size they are shown: a photograph shown on a phone screen
// needs a fraction of its full-resolution pixels, and the reader's scaled decode (a JPEG's is done in
// the decoder itself) saves both the time and the memory of the rest. Every picture comes out in sRGB,
// the colour space the screen is drawn in, so a wide-gamut photograph keeps its colours and nothing
// is converted while painting. Any thread.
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
        // The most bytes the decoded image may take (0: no bound beyond the reader's allocation
        // limit). A picture that would be larger is decoded at a half, a quarter, ... of its size,
        // the steps a JPEG decoder scales by itself.
        qint64 maxBytes = 0;

        // Tells decodes of one address apart in the memory cache.
        QString key() const;
        bool operator==(const Target& other) const = default;
    };

    // Why a decode gave no image.
    enum class Failure {
        None,
        Unreadable, // the bytes are not a picture this build reads (or are damaged)
        TooLarge,   // a picture, but larger than the memory one decode may take: the bytes are good
    };

    struct Result
    {
        QImage image;
        QString error;
        Failure failure = Failure::None;
    };

    // The size an image of `source` pixels (as displayed, after its orientation) is decoded at.
    static QSize decodeSize(const QSize& source, const Target& target);
    // The most bytes one decoded image may take: the reader's allocation limit, and the target's bound.
    static qint64 byteBudget(const Target& target);
    // Decodes, turned upright by the image's orientation and converted to sRGB, in a format that paints
    // without conversion.
    static Result decode(const QByteArray& bytes, const Target& target);
    // Converts an image tagged with another colour space to sRGB in place; untagged images are taken
    // as sRGB already.
    static void convertToSRgb(QImage& image);
};
