/*
 * Checks ImageDecoder::decode against pictures built in memory. Each slot fetches one data row,
 * draws a two-coloured picture, encodes it and sometimes adds metadata to it, then decodes it with
 * a Target and checks the size, the error or failure and sampled pixel colours. The colour rows
 * compare against Qt's own Display P3 to sRGB transform. The EXIF rows hand-build an orientation
 * segment. The budget rows lower QImageReader's process-wide allocation limit and restore it when
 * the slot ends.
 */
#include "platform/net/ImageDecoder.h"

#include "TestImages.h"

#include <QBuffer>
#include <QColorSpace>
#include <QColorTransform>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QScopeGuard>
#include <QTest>

namespace {

// Left half one colour, right half another.
QImage twoColours(int width, int height, const QColor& left, const QColor& right)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(left);
    QPainter painter(&image);
    // Width minus width/2 covers odd widths whole: at width 5 the left colour keeps 2 columns and
    // the right takes 3.
    painter.fillRect(QRect(width / 2, 0, width - width / 2, height), right);
    return image;
}

// Alpha is ignored, so each of the three colour channels must lie within tolerance on its own.
bool near(QRgb a, QRgb b, int tolerance)
{
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
           std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

QString rgbText(QRgb c)
{
    return QStringLiteral("(%1, %2, %3)").arg(qRed(c)).arg(qGreen(c)).arg(qBlue(c));
}

// A JPEG as a camera writes it: an EXIF block right after the start marker, holding one orientation
// tag (1 upright, 6 turned a quarter clockwise to be seen upright, 8 a quarter anticlockwise).
QByteArray jpegWithOrientation(const QImage& image, quint16 orientation)
{
    const QByteArray jpeg = encodedImage(image, "jpeg");
    // The TIFF header is the big-endian order mark, magic 0x2a and offset 8, so the directory
    // starts right after these 8 bytes.
    QByteArray tiff("MM\0\x2a\0\0\0\x08", 8); // big-endian header, first directory at 8
    const auto append16 = [&tiff](quint16 v) { tiff.append(char(v >> 8)).append(char(v & 0xff)); };
    // The comma operator orders the two halves, high half first, as big-endian needs.
    const auto append32 = [&](quint32 v) { append16(quint16(v >> 16)), append16(quint16(v)); };
    append16(1);           // one entry
    append16(0x0112);      // Orientation
    append16(3);           // SHORT
    append32(1);           // one value
    // A single SHORT fits the four-byte value field, so the value comes first and two zero bytes
    // pad it.
    append16(orientation); // the value, left-aligned in its four bytes
    append16(0);
    append32(0); // no next directory
    const QByteArray payload = QByteArray("Exif\0\0", 6) + tiff;
    QByteArray app1("\xff\xe1", 2);
    // The big-endian length counts its own two bytes but not the marker: 6 + 26 = 32 payload bytes
    // gives 34.
    app1.append(char((payload.size() + 2) >> 8)).append(char((payload.size() + 2) & 0xff)).append(payload);
    // Splicing after the two-byte start-of-image marker makes the APP1 segment the first in the
    // file.
    return jpeg.left(2) + app1 + jpeg.mid(2);
}

} // namespace

class tst_ImageDecoder : public QObject
{
    Q_OBJECT

private slots:
    void wideGamutPicturesComeOutInSRgb_data();
    void wideGamutPicturesComeOutInSRgb();
    void exifOrientationTurnsThePictureUpright_data();
    void exifOrientationTurnsThePictureUpright();
    void largePicturesDecodeWithinTheBudget_data();
    void largePicturesDecodeWithinTheBudget();
    void moreFormatsDecode_data();
    void moreFormatsDecode();
};

void tst_ImageDecoder::wideGamutPicturesComeOutInSRgb_data()
{
    QTest::addColumn<QByteArray>("format");
    QTest::addColumn<bool>("tagged");
    QTest::addColumn<QSize>("box"); // empty: every pixel
    QTest::newRow("display p3 png, full") << QByteArray("png") << true << QSize();
    QTest::newRow("display p3 jpeg, full") << QByteArray("jpeg") << true << QSize();
    QTest::newRow("display p3 jpeg, display size") << QByteArray("jpeg") << true << QSize(32, 32);
    QTest::newRow("untagged png stays as it is") << QByteArray("png") << false << QSize();
}

void tst_ImageDecoder::wideGamutPicturesComeOutInSRgb()
{
    QFETCH(QByteArray, format);
    QFETCH(bool, tagged);
    QFETCH(QSize, box);
    // A saturated red and green, as a phone stores them in its wide colour space: on an sRGB screen
    // they must come out as the same colours, which take other (more saturated) sRGB values.
    const QRgb red = qRgb(200, 40, 30);
    const QRgb green = qRgb(60, 180, 70);
    QImage picture = twoColours(64, 64, QColor(red), QColor(green));
    if (tagged)
        picture.setColorSpace(QColorSpace::DisplayP3);
    const QByteArray bytes = encodedImage(picture, format.constData());
    // Untagged rows must carry no profile and tagged rows must keep theirs, or the decoder would
    // have nothing to convert from.
    QCOMPARE(QImage::fromData(bytes).colorSpace().isValid(), tagged); // the file carries its profile

    const QColorTransform toSRgb =
        QColorSpace(QColorSpace::DisplayP3).transformationToColorSpace(QColorSpace::SRgb);
    // Untagged rows expect unchanged values, so the decoder must not treat an untagged file as P3.
    const QRgb expectedRed = tagged ? toSRgb.map(red) : red;
    const QRgb expectedGreen = tagged ? toSRgb.map(green) : green;
    if (tagged) // the row would prove nothing if the conversion hardly changed the values
        QVERIFY(!near(expectedRed, red, 12) && !near(expectedGreen, green, 12));

    ImageDecoder::Target target;
    if (box.isValid())
        target = {ImageDecoder::Fit::AspectFit, box};
    const ImageDecoder::Result result = ImageDecoder::decode(bytes, target);
    QVERIFY2(result.error.isEmpty(), qPrintable(result.error));
    // A square 64 x 64 picture fitted into 32 x 32 fills the box exactly.
    QCOMPARE(result.image.size(), box.isValid() ? box : QSize(64, 64));
    // Quarter and three-quarter widths on the middle row stay clear of the seam, where JPEG blends
    // the two colours.
    const QRgb left = result.image.pixel(result.image.width() / 4, result.image.height() / 2);
    const QRgb right = result.image.pixel(result.image.width() * 3 / 4, result.image.height() / 2);
    // JPEG is lossy, so it gets the wider tolerance.
    const int tolerance = format == "png" ? 2 : 6;
    QVERIFY2(near(left, expectedRed, tolerance),
             qPrintable(rgbText(left) + QStringLiteral(" != ") + rgbText(expectedRed)));
    QVERIFY2(near(right, expectedGreen, tolerance),
             qPrintable(rgbText(right) + QStringLiteral(" != ") + rgbText(expectedGreen)));
    // An image carrying no colour space passes too, as long as it isn't left in P3.
    QVERIFY(!result.image.colorSpace().isValid() || result.image.colorSpace() == QColorSpace::SRgb);
}

void tst_ImageDecoder::exifOrientationTurnsThePictureUpright_data()
{
    QTest::addColumn<int>("orientation");
    QTest::addColumn<QSize>("box");
    QTest::addColumn<QSize>("decoded");
    QTest::addColumn<bool>("redOnTop");
    // Stored 80 x 40, red left and blue right; turned, the picture stands 40 x 80.
    QTest::newRow("6, full") << 6 << QSize() << QSize(40, 80) << true;
    QTest::newRow("8, full") << 8 << QSize() << QSize(40, 80) << false;
    // The turned 40 x 80 picture is limited by the box height: half scale gives 20 x 40.
    QTest::newRow("6, in an upright box") << 6 << QSize(30, 40) << QSize(20, 40) << true;
    QTest::newRow("8, in an upright box") << 8 << QSize(30, 40) << QSize(20, 40) << false;
    QTest::newRow("1 stays as stored") << 1 << QSize() << QSize(80, 40) << true;
}

void tst_ImageDecoder::exifOrientationTurnsThePictureUpright()
{
    QFETCH(int, orientation);
    QFETCH(QSize, box);
    QFETCH(QSize, decoded);
    QFETCH(bool, redOnTop);
    const QByteArray bytes = jpegWithOrientation(twoColours(80, 40, Qt::red, Qt::blue), quint16(orientation));
    ImageDecoder::Target target;
    if (box.isValid())
        target = {ImageDecoder::Fit::AspectFit, box};
    const ImageDecoder::Result result = ImageDecoder::decode(bytes, target);
    QVERIFY2(result.error.isEmpty(), qPrintable(result.error));
    QCOMPARE(result.image.size(), decoded);
    const QImage& image = result.image;
    // Orientation 1 keeps 80 x 40, so x 10 lies in the red half and x 70 in the blue.
    if (orientation == 1) {
        QVERIFY(near(image.pixel(10, 20), qRgb(255, 0, 0), 40));
        QVERIFY(near(image.pixel(70, 20), qRgb(0, 0, 255), 40));
        return;
    }
    // At 40 x 80 these are y 10 and y 70 on the middle column.
    const QRgb top = image.pixel(image.width() / 2, image.height() / 8);
    const QRgb bottom = image.pixel(image.width() / 2, image.height() * 7 / 8);
    QVERIFY2(near(top, redOnTop ? qRgb(255, 0, 0) : qRgb(0, 0, 255), 40), qPrintable(rgbText(top)));
    QVERIFY2(near(bottom, redOnTop ? qRgb(0, 0, 255) : qRgb(255, 0, 0), 40), qPrintable(rgbText(bottom)));
}

void tst_ImageDecoder::largePicturesDecodeWithinTheBudget_data()
{
    QTest::addColumn<QByteArray>("format");
    QTest::addColumn<qint64>("maxBytes");
    QTest::addColumn<QSize>("decoded"); // empty: refused
    QTest::addColumn<int>("failure");

    const int none = int(ImageDecoder::Failure::None);
    // 1200 x 900 pixels take 4.3 MB decoded; the reader may allocate 1 MB.
    QTest::newRow("jpeg at the largest half that fits the reader")
        << QByteArray("jpeg") << qint64(0) << QSize(300, 225) << none;
    // 300 x 225 needs 270,000 bytes, over 100,000; the next half, 150 x 112 (225/2 rounded down),
    // needs 67,200.
    QTest::newRow("jpeg within a tighter byte bound")
        << QByteArray("jpeg") << qint64(100 * 1000) << QSize(150, 112) << none;
    QTest::newRow("png at the largest half that fits the reader")
        << QByteArray("png") << qint64(0) << QSize(300, 225) << none;
    // A WebP reader has no scaled decode: the whole picture would be in memory first.
    QTest::newRow("webp refused for its size")
        << QByteArray("webp") << qint64(0) << QSize() << int(ImageDecoder::Failure::TooLarge);
    // The empty format marks a row whose bytes are built in the slot rather than encoded.
    QTest::newRow("bytes that are no picture")
        << QByteArray() << qint64(0) << QSize() << int(ImageDecoder::Failure::Unreadable);
}

void tst_ImageDecoder::largePicturesDecodeWithinTheBudget()
{
    QFETCH(QByteArray, format);
    QFETCH(qint64, maxBytes);
    QFETCH(QSize, decoded);
    QFETCH(int, failure);
    // The bytes open with JPEG marker bytes and then plain text, so they look like a JPEG but
    // cannot be decoded.
    const QByteArray bytes = format.isEmpty()
                                 ? QByteArray("\xff\xd8\xff\xe0 not a picture at all", 24)
                                 : encodedImage(twoColours(1200, 900, Qt::red, Qt::blue), format.constData());
    const int limit = QImageReader::allocationLimit();
    // The guard restores the earlier limit even when a failed check returns from the slot, so
    // later tests keep their own limit.
    const auto restore = qScopeGuard([limit] { QImageReader::setAllocationLimit(limit); });
    // The limit is given in megabytes, so 1 allows the reader 1 MB.
    QImageReader::setAllocationLimit(1);

    ImageDecoder::Target full;
    // With 0 the rows expect only the reader's limit to shape the result.
    full.maxBytes = maxBytes;
    const ImageDecoder::Result result = ImageDecoder::decode(bytes, full);
    QCOMPARE(int(result.failure), failure);
    QCOMPARE(result.image.isNull(), decoded.isEmpty());
    if (!decoded.isEmpty())
        QCOMPARE(result.image.size(), decoded);
    // Error text must be present exactly when a failure is reported.
    QCOMPARE(result.error.isEmpty(), failure == int(ImageDecoder::Failure::None));
    if (!decoded.isEmpty()) {
        QVERIFY(near(result.image.pixel(decoded.width() / 8, decoded.height() / 2), qRgb(255, 0, 0), 40));
        QVERIFY(near(result.image.pixel(decoded.width() * 7 / 8, decoded.height() / 2), qRgb(0, 0, 255), 40));
    }
    // A display-size decode of the same JPEG keeps within the same bound.
    if (format == "jpeg") {
        const ImageDecoder::Result shown =
            ImageDecoder::decode(bytes, {ImageDecoder::Fit::AspectFit, QSize(300, 300), maxBytes});
        QCOMPARE(shown.image.size(), maxBytes ? QSize(150, 112) : QSize(300, 225));
    }
}

void tst_ImageDecoder::moreFormatsDecode_data()
{
    QTest::addColumn<QByteArray>("format");
    QTest::newRow("webp") << QByteArray("webp");
    QTest::newRow("tiff") << QByteArray("tiff");
}

void tst_ImageDecoder::moreFormatsDecode()
{
    QFETCH(QByteArray, format);
    // scripts/setup installs Qt's image-format plugins; without them these formats show nothing.
    QVERIFY2(QImageReader::supportedImageFormats().contains(format),
             "no image-format plugin for this format");
    const QImage picture = twoColours(40, 30, Qt::red, Qt::blue);
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, format);
        // Maximum quality keeps lossy WebP near the two pure colours.
        writer.setQuality(100);
        QVERIFY2(writer.write(picture), qPrintable(writer.errorString()));
    }
    const ImageDecoder::Result result =
        ImageDecoder::decode(bytes, {ImageDecoder::Fit::AspectFit, QSize(20, 20)});
    QVERIFY2(result.error.isEmpty(), qPrintable(result.error));
    // 40 x 30 fitted into 20 x 20 scales by half, giving 20 x 15.
    QCOMPARE(result.image.size(), QSize(20, 15));
    // Columns 3 and 17 on row 7 sit well inside the red and blue halves of the 20-wide result.
    QVERIFY(near(result.image.pixel(3, 7), qRgb(255, 0, 0), 40));
    QVERIFY(near(result.image.pixel(17, 7), qRgb(0, 0, 255), 40));
}

// The test runs under a core application, with no GUI application object.
QTEST_GUILESS_MAIN(tst_ImageDecoder)
#include "tst_imagedecoder.moc"
