/*
 * Encodes an image into an in-memory byte array with QImageWriter, for tests that serve or compare
 * image files.
 */
#include "TestImages.h"

#include <QBuffer>
#include <QImageWriter>
#include <QtGlobal>

QByteArray encodedImage(const QImage& image, const char* format, bool progressive)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setQuality(90);
    writer.setProgressiveScanWrite(progressive);
    // A failed write stops the whole run with qFatal instead of returning empty bytes.
    if (!writer.write(image))
        qFatal("cannot encode test image: %s", qPrintable(writer.errorString()));
    return bytes;
}
