// Paints the favourites list's packaged images, at twice their size in points like every packaged
// image: the empty list's 25 animation frames "1" to "25" (168 x 116 points: an empty, dashed picture
// frame that drops in, then a heart that pops up over its corner and settles; "25" is the resting
// picture) and the favourite mark "shoucangbiao" on each row's picture (24 x 24 points).
// Usage: lumivista-paint-images <folder>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QTextStream>

#include <algorithm>
#include <cmath>

namespace {

constexpr qreal kScale = 2.0;
const QColor kLine(135, 137, 138);
const QColor kPale(200, 203, 206);
const QColor kHeartFill(236, 120, 134);

// A heart centred on (0, 0), `size` wide.
QPainterPath heart(qreal size)
{
    const qreal s = size / 2;
    QPainterPath path;
    path.moveTo(0, s * 0.95);
    path.cubicTo(-s * 0.25, s * 0.7, -s, s * 0.25, -s, -s * 0.3);
    path.cubicTo(-s, -s * 0.8, -s * 0.45, -s * 1.0, 0, -s * 0.55);
    path.cubicTo(s * 0.45, -s * 1.0, s, -s * 0.8, s, -s * 0.3);
    path.cubicTo(s, s * 0.25, s * 0.25, s * 0.7, 0, s * 0.95);
    path.closeSubpath();
    return path;
}

qreal clamp01(qreal v)
{
    return std::clamp<qreal>(v, 0, 1);
}

qreal easeOut(qreal t)
{
    return 1 - (1 - t) * (1 - t) * (1 - t);
}

// The heart's scale at progress t (0..1) of its own part: up past full size, then back.
qreal popScale(qreal t)
{
    if (t <= 0)
        return 0;
    if (t < 0.6)
        return 1.2 * easeOut(t / 0.6);
    return 1.2 - 0.2 * easeOut((t - 0.6) / 0.4);
}

// Frame k of 25 (1-based).
QImage emptyFrame(int k)
{
    const QSizeF points(168, 116);
    QImage image((points * kScale).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(kScale, kScale);

    const qreal t = (k - 1) / 24.0;
    // The picture frame drops in and fades in over the first 40 %, the heart pops up over the rest.
    const qreal drop = easeOut(clamp01(t / 0.4));
    const qreal pop = clamp01((t - 0.4) / 0.6);

    p.save();
    p.setOpacity(0.25 + 0.75 * drop);
    p.translate(0, -14 * (1 - drop));
    const QRectF frame(30, 22, 108, 82);
    QPen dashed(kLine, 2.5, Qt::DashLine, Qt::RoundCap, Qt::RoundJoin);
    dashed.setDashPattern({3, 2.4});
    p.setPen(dashed);
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(frame, 8, 8);
    // Hills and a sun inside, pale: a picture that is not there.
    QPainterPath hills;
    hills.moveTo(frame.left() + 10, frame.bottom() - 12);
    hills.lineTo(frame.left() + 38, frame.bottom() - 42);
    hills.lineTo(frame.left() + 58, frame.bottom() - 24);
    hills.lineTo(frame.left() + 72, frame.bottom() - 36);
    hills.lineTo(frame.right() - 10, frame.bottom() - 12);
    hills.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(kPale);
    p.drawPath(hills);
    p.drawEllipse(QPointF(frame.left() + 26, frame.top() + 20), 7, 7);
    p.restore();

    const qreal scale = popScale(pop);
    if (scale > 0) {
        p.save();
        p.translate(134, 26);
        p.rotate(-12 * (1 - clamp01(pop / 0.6)));
        p.scale(scale, scale);
        const QPainterPath shape = heart(34);
        p.setPen(QPen(Qt::white, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(kHeartFill);
        p.drawPath(shape);
        p.restore();
    }
    return image;
}

QImage favouriteMark()
{
    const QSizeF points(24, 24);
    QImage image((points * kScale).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(kScale, kScale);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 90));
    p.drawEllipse(QRectF(1, 1, 22, 22));
    p.translate(12, 12.5);
    p.setBrush(kHeartFill);
    p.setPen(QPen(Qt::white, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(heart(13));
    return image;
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    QTextStream err(stderr);
    if (argc != 2) {
        err << "usage: lumivista-paint-images <folder>\n";
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    if (!folder.exists()) {
        err << "no such folder: " << folder.path() << "\n";
        return 2;
    }
    bool ok = true;
    for (int k = 1; k <= 25; ++k)
        ok = emptyFrame(k).save(folder.filePath(QStringLiteral("%1.png").arg(k))) && ok;
    ok = favouriteMark().save(folder.filePath(QStringLiteral("shoucangbiao.png"))) && ok;
    if (!ok)
        err << "could not write every image into " << folder.path() << "\n";
    return ok ? 0 : 1;
}
