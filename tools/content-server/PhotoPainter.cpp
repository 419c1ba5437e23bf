/*
 * Paints synthetic photographs of seven kinds of scene, repeatable from a seed.
 * PhotoPainter::paint fills a black RGB32 picture, makes one Rng from the seed and hands both to
 * the scene's painter. That painter draws layer by layer with QPainter, using the shared helpers
 * for sky, glows, clouds, fractal ridges and mirrored water. A vignette and per-pixel grain are
 * then laid over every scene. The scene painters take every random choice from that one Rng in
 * call order, so the same scene, size and seed give the same picture, and adding or reordering one
 * draw shifts every later value.
 */
#include "PhotoPainter.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QRandomGenerator>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace {

constexpr double pi = 3.14159265358979323846;

// Deterministic random numbers for one picture.
class Rng
{
public:
    // A QRandomGenerator built from a fixed seed yields the same sequence on each run; that is
    // what makes a picture repeatable.
    explicit Rng(quint32 seed) : m_gen(seed) {}
    // Results lie in [lo, hi), because generateDouble answers in [0, 1).
    double real(double lo, double hi) { return lo + m_gen.generateDouble() * (hi - lo); }
    // Uniform integer in [lo, hi].
    int integer(int lo, int hi) { return lo + int(m_gen.bounded(quint32(hi - lo + 1))); }
    // chance(0.3) is true for about three draws in ten.
    bool chance(double p) { return m_gen.generateDouble() < p; }
    // Roughly normal around 0 (sum of three uniforms), for clustering.
    double gauss() { return real(-1, 1) + real(-1, 1) + real(-1, 1); }

private:
    // The sum in gauss lies in [-3, 3] and is most often near 0, which pulls scattered points into
    // a band around their centre. In integer, hi must be at least lo: integer(4, 5) asks
    // bounded(2) for 0 or 1 and answers 4 or 5.
    QRandomGenerator m_gen;
};

// The four colours of a sky gradient: top at the picture's top, middle at 55% of the way to the
// horizon, horizon at the horizon, and sun for the sun's glow.
struct Palette
{
    QColor top, middle, horizon, sun;
};

// Scenes pick a palette by index 0 to 4, so a new entry is only used once some caller's index
// range includes it.
const Palette kPalettes[] = {
    {QColor(0x1d, 0x2b, 0x53), QColor(0x7e, 0x5a, 0x9b), QColor(0xf6, 0xa8, 0x6b), QColor(0xff, 0xe1, 0xa8)},
    {QColor(0x2f, 0x6f, 0xc6), QColor(0x7f, 0xb5, 0xea), QColor(0xdc, 0xec, 0xf8), QColor(0xff, 0xfb, 0xe8)},
    {QColor(0x23, 0x19, 0x42), QColor(0xb2, 0x3a, 0x6f), QColor(0xf5, 0xa6, 0x5b), QColor(0xff, 0xd3, 0x8a)},
    {QColor(0x5d, 0x6d, 0x7e), QColor(0x9a, 0xa9, 0xb8), QColor(0xd3, 0xdb, 0xe3), QColor(0xf4, 0xf4, 0xf0)},
    {QColor(0x3a, 0x5a, 0x8c), QColor(0xd9, 0x8c, 0x5f), QColor(0xf9, 0xd2, 0x9d), QColor(0xff, 0xf0, 0xc2)},
};

QColor mix(const QColor& a, const QColor& b, double t)
{
    // t outside [0, 1] is clamped, so mix(a, b, 1.3) answers b.
    t = std::clamp(t, 0.0, 1.0);
    // Interpolates each channel, alpha included, in floating point: mix of black and white at t =
    // 0.25 has each colour channel at 0.25.
    return QColor::fromRgbF(
        float(a.redF() + (b.redF() - a.redF()) * t), float(a.greenF() + (b.greenF() - a.greenF()) * t),
        float(a.blueF() + (b.blueF() - a.blueF()) * t), float(a.alphaF() + (b.alphaF() - a.alphaF()) * t));
}

QColor withAlpha(QColor c, int alpha)
{
    // Out-of-range alphas are clamped, so callers may pass int(255 * strength) without checking
    // strength.
    c.setAlpha(std::clamp(alpha, 0, 255));
    return c;
}

// A rough one-dimensional fractal line (midpoint displacement) of 2^levels segments, values around 0.
std::vector<double> fractalLine(Rng& rng, int levels, double amplitude, double roughness)
{
    // levels 9 gives n = 512 segments and 513 samples. sampleLine needs at least two samples, so
    // levels must be at least 1.
    const int n = 1 << levels;
    std::vector<double> v(size_t(n) + 1, 0.0);
    // The two end points are drawn first, each within half the amplitude of 0.
    v[0] = rng.real(-0.5, 0.5) * amplitude;
    v[size_t(n)] = rng.real(-0.5, 0.5) * amplitude;
    double range = amplitude;
    // Each pass halves step and fills the midpoints of the current segments. For n = 4 it sets
    // v[2], then v[1] and v[3], each the mean of its neighbours plus an offset.
    for (int step = n; step > 1; step /= 2) {
        for (int i = 0; i < n; i += step) {
            const int mid = i + step / 2;
            v[size_t(mid)] = (v[size_t(i)] + v[size_t(i + step)]) / 2 + rng.real(-range, range);
        }
        // With amplitude 100 and roughness 0.5, the offsets shrink pass by pass from ±100 to ±50,
        // ±25 and so on, so coarse shapes dominate and the detail gets finer.
        range *= roughness;
    }
    return v;
}

double sampleLine(const std::vector<double>& v, double x, double width)
{
    // Maps x in [0, width] onto the sample index range. With 513 samples and width 1280, x = 640
    // gives f = 256.
    const double f = std::clamp(x / width, 0.0, 1.0) * double(v.size() - 1);
    // Capping i at size - 2 keeps i + 1 in range: at x = width, f = 512, so i = 511 and t = 1,
    // which answers v[512].
    const size_t i = std::min(size_t(f), v.size() - 2);
    const double t = f - double(i);
    return v[i] * (1 - t) + v[i + 1] * t;
}

// The area under a line y = baseY - v(x), closed along the bottom of the picture.
QPolygonF ridgePolygon(const std::vector<double>& v, double baseY, double width, double height)
{
    QPolygonF poly;
    poly.reserve(int(v.size()) + 2);
    // Spreads the samples evenly over the full width, so a line of any level spans the whole
    // picture.
    for (size_t i = 0; i < v.size(); ++i)
        poly << QPointF(width * double(i) / double(v.size() - 1), baseY - v[i]);
    // The closing corners lie 2 pixels below the bottom edge, so the antialiased lower edge of the
    // polygon falls outside the picture.
    poly << QPointF(width, height + 2) << QPointF(0, height + 2);
    return poly;
}

void paintSky(QPainter& p, double width, double height, double horizon, const Palette& pal)
{
    // The gradient ends at the horizon. QLinearGradient pads by default, so the rect filled below
    // the horizon takes the horizon colour.
    QLinearGradient g(0, 0, 0, horizon);
    g.setColorAt(0, pal.top);
    g.setColorAt(0.55, pal.middle);
    g.setColorAt(1, pal.horizon);
    p.fillRect(QRectF(0, 0, width, height), g);
}

void paintGlow(QPainter& p, QPointF centre, double radius, const QColor& colour, double strength)
{
    QRadialGradient g(centre, radius);
    // strength scales the opacity. At 0.55 the centre alpha is 140 and the quarter-radius stop 66,
    // fading to clear at the rim.
    g.setColorAt(0, withAlpha(colour, int(255 * strength)));
    g.setColorAt(0.25, withAlpha(colour, int(120 * strength)));
    g.setColorAt(1, withAlpha(colour, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawEllipse(centre, radius, radius);
}

// Soft clusters of puffs, flattened vertically like distant cumulus.
void paintClouds(QPainter& p, Rng& rng, double width, double top, double bottom, int clusters,
                 const QColor& colour, double unit)
{
    // Only the brush is used; each puff is a radial gradient that fades to transparent at its
    // edge.
    p.setPen(Qt::NoPen);
    for (int c = 0; c < clusters; ++c) {
        // Centres range from 10% left of the picture to 10% right of it, so clusters can be cut by
        // the edges.
        const double cx = rng.real(-0.1, 1.1) * width;
        const double cy = rng.real(top, bottom);
        const double spread = rng.real(80, 260) * unit;
        const int puffs = rng.integer(8, 18);
        for (int i = 0; i < puffs; ++i) {
            const double r = rng.real(25, 90) * unit;
            // Puffs scatter widely sideways but only a tenth of the spread up or down, which keeps
            // each cluster a long low bank.
            const QPointF at(cx + rng.real(-1, 1) * spread, cy + rng.real(-0.25, 0.25) * spread * 0.4);
            // save and restore undo each puff's translate and scale, so the transforms do not pile
            // up from one puff to the next.
            p.save();
            p.translate(at);
            // The random vertical scale of 0.35 to 0.6 flattens the circle drawn below into an
            // ellipse.
            p.scale(1.0, rng.real(0.35, 0.6));
            QRadialGradient g(QPointF(0, 0), r);
            g.setColorAt(0, withAlpha(colour, rng.integer(90, 170)));
            g.setColorAt(0.6, withAlpha(colour, rng.integer(30, 70)));
            g.setColorAt(1, withAlpha(colour, 0));
            p.setBrush(g);
            p.drawEllipse(QPointF(0, 0), r, r);
            p.restore();
        }
    }
}

// Mirrors what lies above `waterY` into the water below it, with rippled rows, a tint and glints.
void paintReflection(QImage& img, int waterY, Rng& rng, const QColor& tint, double darkness)
{
    // Opens its own QPainter on img, so callers must have ended theirs first; Qt lets only one
    // painter work on a device at a time.
    const int width = img.width();
    const int height = img.height();
    const int depth = height - waterY;
    // Nothing is done when the water line lies at or beyond either edge of the picture.
    if (depth <= 0 || waterY <= 0)
        return;
    // The mirrored strip is the band just above the water, as tall as the water or as all the sky
    // above it, whichever is smaller.
    const int sourceTop = std::max(0, waterY - depth);
    // Flipping vertically puts the row right above waterY first, so source row r lands r rows
    // below the water line, as in a real reflection.
    const QImage source = img.copy(0, sourceTop, width, waterY - sourceTop).mirrored(false, true);
    QPainter p(&img);
    // A random phase starts each picture's ripple wave at its own place.
    const double phase = rng.real(0, 2 * pi);
    // Stops at the end of the strip or the bottom of the picture; rows beyond a short strip keep
    // the paint already there.
    for (int row = 0; row < source.height() && waterY + row < height; ++row) {
        // The sideways wobble grows with distance below the line, from 1 pixel at the water line
        // to about 8 at the bottom.
        const double amp = 1.0 + 7.0 * row / depth;
        // A row 10 rows down with phase 0 shifts by about amp times sin(3.7), plus up to 0.4 amp
        // of noise, rounded to whole pixels.
        const int shift = int(std::lround(amp * std::sin(row * 0.37 + phase) + rng.real(-0.4, 0.4) * amp));
        // Drawn a little wider than the picture, so the shift never uncovers its edges.
        p.drawImage(QRectF(shift - 10, waterY + row, width + 20, 1), source, QRectF(0, row, width, 1));
    }
    // Darkens the water towards the viewer: at darkness 0.35 the tint starts at alpha 44 and ends
    // at 142.
    QLinearGradient g(0, waterY, 0, height);
    g.setColorAt(0, withAlpha(tint, int(255 * darkness * 0.5)));
    g.setColorAt(1, withAlpha(tint, int(255 * std::min(1.0, darkness * 1.6))));
    p.fillRect(QRect(0, waterY, width, depth), g);
    p.setRenderHint(QPainter::Antialiasing);
    // The ripple count scales with the water's depth in pixels, so taller water gets more strokes.
    const int ripples = depth * 3;
    for (int i = 0; i < ripples; ++i) {
        // Raising a uniform number to the power 1.4 makes small values more likely, so more ripple
        // strokes gather near the water line.
        const double y = waterY + std::pow(rng.real(0, 1), 1.4) * depth;
        // near runs from 0 at the water line to 1 at the bottom; nearer strokes are longer and
        // thicker.
        const double near = (y - waterY) / depth;
        const double len = rng.real(8, 50) * (0.3 + near * 2.0);
        const double x = rng.real(-20, width);
        const bool light = rng.chance(0.5);
        p.setPen(
            QPen(light ? QColor(255, 255, 255, rng.integer(10, 40)) : QColor(0, 0, 0, rng.integer(15, 50)),
                 0.6 + near * 1.6));
        p.drawLine(QPointF(x, y), QPointF(x + len, y));
    }
}

void paintVignette(QPainter& p, double width, double height, double strength)
{
    // The radius is half the diagonal, so the gradient's outer stop falls on the corners.
    QRadialGradient g(QPointF(width / 2, height / 2), std::hypot(width, height) / 2);
    g.setColorAt(0, QColor(0, 0, 0, 0));
    // The middle 60% of that radius stays untouched; only the outer ring darkens, reaching alpha
    // 255 * strength at the corners.
    g.setColorAt(0.6, QColor(0, 0, 0, 0));
    g.setColorAt(1, QColor(0, 0, 0, int(255 * strength)));
    p.fillRect(QRectF(0, 0, width, height), g);
}

// Film grain: luminance noise with a touch of colour noise, per pixel.
void addGrain(QImage& img, quint32 seed, int amplitude)
{
    // Derives the noise state from the seed alone, so the grain repeats with the picture.
    quint32 s = seed * 2654435761u + 0x9e3779b9u;
    // A zero state would stay zero under the shift-and-xor steps below and give no noise, so it is
    // moved to 1.
    if (s == 0)
        s = 1;
    // amplitude 6 gives span 13, so the luminance offset n lies in -6 to 6.
    const int span = 2 * amplitude + 1;
    for (int y = 0; y < img.height(); ++y) {
        // Reading scan lines as QRgb relies on the 32-bit RGB32 layout that paint and upscaled
        // produce.
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            // Advances the state once per pixel with three shift-and-xor steps, so each pixel
            // takes fresh bits.
            s ^= s << 13;
            s ^= s >> 17;
            s ^= s << 5;
            // The same offset goes on all three channels, shifting brightness without colour.
            const int n = int(s % quint32(span)) - amplitude;
            // Two further slices of the same state give small red and blue offsets in -2 to 2, for
            // the colour part of the grain.
            const int cr = int((s >> 12) % 5) - 2;
            const int cb = int((s >> 20) % 5) - 2;
            const QRgb px = line[x];
            // Each channel is clamped to 0 to 255, so noise cannot wrap a dark pixel to bright.
            line[x] = qRgb(std::clamp(qRed(px) + n + cr, 0, 255), std::clamp(qGreen(px) + n, 0, 255),
                           std::clamp(qBlue(px) + n + cb, 0, 255));
        }
    }
}

// A cheap blur: paint small, scale up smoothly.
QImage upscaled(const QImage& small, int width, int height)
{
    // Smooth scaling spreads each small pixel over many large ones. The conversion keeps the RGB32
    // layout that the grain pass reads.
    return small.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
        .convertToFormat(QImage::Format_RGB32);
}

void paintMountains(QImage& img, Rng& rng)
{
    // u is the shorter side over 960; at 1280 by 960, u is 1, and every length below is multiplied
    // by it so scenes look alike at any size.
    const double w = img.width(), h = img.height(), u = std::min(w, h) / 960.0;
    // Any of the five palettes may set the sky.
    const Palette& pal = kPalettes[rng.integer(0, 4)];
    // The horizon sits 56% to 64% of the way down the picture.
    const double horizon = h * rng.real(0.56, 0.64);
    const QColor deep = rng.chance(0.5) ? QColor(0x1f, 0x3a, 0x3d) : QColor(0x2b, 0x2d, 0x42);
    {
        // This painter must be gone before paintReflection opens its own on the same image, hence
        // the enclosing block.
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        paintSky(p, w, h, horizon, pal);
        // The sun sits 15% to 35% of the picture's height above the horizon.
        const QPointF sun(rng.real(0.2, 0.8) * w, horizon - rng.real(0.15, 0.35) * h);
        paintGlow(p, sun, 0.5 * std::min(w, h), pal.sun, 0.55);
        paintGlow(p, sun, 0.06 * std::min(w, h), QColor(255, 255, 245), 0.9);
        // Clouds stay between the top 4% and 22% of the height above the horizon, clear of the
        // highest ridges.
        paintClouds(p, rng, w, 0.04 * h, horizon - 0.22 * h, rng.integer(4, 8), pal.horizon.lighter(112), u);
        // Four or five ridge layers are drawn from far to near, each nearer one covering the foot
        // of the one behind it.
        const int layers = rng.integer(4, 5);
        for (int l = 0; l < layers; ++l) {
            // t runs from 0 for the farthest layer to 1 for the nearest.
            const double t = double(l) / (layers - 1);
            // Far ridges rise higher: amplitude falls from 0.3h at t = 0 to 0.08h at t = 1.
            const double amplitude = h * (0.3 - 0.22 * t);
            // With four layers, the first line sits at the horizon minus 0.19h and the last just
            // below it, at the horizon plus 0.006h.
            const double baseY = horizon - (1 - t) * h * 0.1 + t * 0.03 * h - amplitude * 0.3;
            // 513 samples per ridge; nearer layers use a higher roughness, so their outlines are
            // more jagged.
            const auto line = fractalLine(rng, 9, amplitude, 0.5 + 0.1 * t);
            // Far layers lean to the palette's horizon colour and near ones to the deep colour,
            // which gives the haze of distance.
            const QColor colour = mix(pal.horizon, deep, 0.3 + 0.7 * t);
            // peak is the highest point of this ridge, where its gradient begins, so the snow band
            // starts at the summits.
            double peak = h;
            for (double v : line)
                peak = std::min(peak, baseY - v);
            // The gradient ends a little below the horizon, past which it pads with the darkest
            // stop.
            QLinearGradient g(0, peak, 0, horizon + 0.05 * h);
            // Only the two farthest layers get a white cap fading into the rock colour by 40% of
            // the gradient.
            if (l < 2) {
                g.setColorAt(0, mix(QColor(250, 250, 255), colour, 0.15));
                g.setColorAt(0.22, mix(QColor(235, 238, 245), colour, 0.55));
                g.setColorAt(0.4, colour);
            } else {
                g.setColorAt(0, colour.lighter(112));
            }
            g.setColorAt(1, colour.darker(118));
            p.setPen(Qt::NoPen);
            p.setBrush(g);
            p.drawPolygon(ridgePolygon(line, baseY, w, h));
            // Gullies and scree on the far slopes, trees on the near ones.
            if (t < 0.5) {
                // A fixed 260 strokes per far layer, each running downhill from 2 pixels to 0.12h
                // below the ridge line.
                for (int k = 0; k < 260; ++k) {
                    const double x = rng.real(0, w);
                    // The ridge height at x comes from sampleLine, so strokes start on the slope
                    // and not in the sky.
                    const double y0 = baseY - sampleLine(line, x, w) + rng.real(2, 0.12 * h);
                    const double len = rng.real(8, 45) * u;
                    p.setPen(QPen(withAlpha(rng.chance(0.5) ? colour.darker(130) : colour.lighter(125),
                                            rng.integer(30, 90)),
                                  rng.real(0.8, 2.2) * u));
                    p.drawLine(QPointF(x, y0), QPointF(x + rng.real(-0.4, 0.4) * len, y0 + len));
                }
            } else {
                // Trees are drawn with the brush alone, as small triangles standing on the ridge
                // line.
                p.setPen(Qt::NoPen);
                const QColor tree = colour.darker(150);
                // The step of 2.5 to 7 units keeps the trees close enough to read as a forest
                // edge.
                for (double x = 0; x < w; x += rng.real(2.5, 7) * u) {
                    // Each tree stands from 2 units above to 6 units below the ridge line, so the
                    // row looks uneven.
                    const double y = baseY - sampleLine(line, x, w) + rng.real(-2, 6) * u;
                    const double th = rng.real(6, 24) * u * (0.6 + t);
                    p.setBrush(withAlpha(rng.chance(0.3) ? tree.lighter(120) : tree, rng.integer(150, 235)));
                    QPolygonF tri;
                    tri << QPointF(x, y - th) << QPointF(x - th * 0.28, y) << QPointF(x + th * 0.28, y);
                    p.drawPolygon(tri);
                }
            }
        }
    }
    // The water begins a little below the horizon, where the nearest ridges have their feet.
    const int waterY = int(horizon + 0.035 * h);
    // Mirrors sky and mountains into the water and tints it towards the deep colour.
    paintReflection(img, waterY, rng, mix(pal.horizon, deep, 0.7), 0.35);
    // A new painter for the near shore, opened after paintReflection has finished with the image.
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // Near shore with grass.
    const auto shore = fractalLine(rng, 7, 0.035 * h, 0.6);
    // The shore line lies in the bottom 10% or less of the picture, over the reflection.
    const double shoreY = h * rng.real(0.9, 0.95);
    p.setPen(Qt::NoPen);
    p.setBrush(deep.darker(170));
    p.drawPolygon(ridgePolygon(shore, shoreY, w, h));
    // The blade count scales with width: 900 at 1280 pixels wide, 450 at 640.
    for (int i = 0; i < int(900 * w / 1280); ++i) {
        const double x = rng.real(0, w);
        const double y = shoreY - sampleLine(shore, x, w) + rng.real(0, 0.06 * h);
        const double len = rng.real(10, 45) * u;
        const double lean = rng.real(-0.5, 0.5);
        QColor grass = mix(QColor(0x2e, 0x4a, 0x22), QColor(0x8c, 0x8a, 0x3a), rng.real(0, 1));
        p.setPen(QPen(withAlpha(grass, rng.integer(140, 255)), rng.real(0.8, 2.0) * u));
        // Each blade is a quadratic curve from its root that bends in the lean direction.
        QPainterPath blade(QPointF(x, y));
        blade.quadTo(QPointF(x + lean * len * 0.3, y - len * 0.6), QPointF(x + lean * len, y - len));
        p.setBrush(Qt::NoBrush);
        p.drawPath(blade);
    }
}

void paintCityNight(QImage& img, Rng& rng)
{
    const double w = img.width(), h = img.height(), u = std::min(w, h) / 960.0;
    // The horizon sits 60% to 68% of the way down the picture.
    const double horizon = h * rng.real(0.6, 0.68);
    // A fixed night palette; only the horizon colour is a random choice between two, and the sun
    // slot is left unused.
    const Palette pal{QColor(0x05, 0x08, 0x1a), QColor(0x17, 0x22, 0x50),
                      rng.chance(0.5) ? QColor(0x5a, 0x3d, 0x6e) : QColor(0x7a, 0x4f, 0x3f), QColor()};
    {
        // Scoped so this painter ends before paintReflection opens its own on the image.
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        paintSky(p, w, h, horizon, pal);
        p.setPen(Qt::NoPen);
        // 450 stars, all in the top 65% of the sky above the horizon.
        for (int i = 0; i < 450; ++i) {
            p.setBrush(QColor(255, 255, 255, rng.integer(40, 200)));
            const double r = rng.real(0.4, 1.3) * u;
            p.drawEllipse(QPointF(rng.real(0, w), rng.real(0, horizon * 0.65)), r, r);
        }
        // A moon in about seven pictures in ten.
        if (rng.chance(0.7)) {
            const QPointF moon(rng.real(0.15, 0.85) * w, rng.real(0.08, 0.3) * h);
            paintGlow(p, moon, 160 * u, QColor(220, 225, 255), 0.35);
            // The disc's gradient centre is set up and to the left of the moon's middle, which
            // lights that side.
            QRadialGradient disc(moon - QPointF(8 * u, 8 * u), 40 * u);
            disc.setColorAt(0, QColor(255, 255, 245));
            disc.setColorAt(1, QColor(205, 205, 190));
            p.setBrush(disc);
            p.drawEllipse(moon, 34 * u, 34 * u);
            p.setBrush(QColor(170, 170, 160, 70));
            // Seven faint blotches scattered within 20 units of the centre mark the moon's
            // surface.
            for (int i = 0; i < 7; ++i)
                p.drawEllipse(moon + QPointF(rng.real(-20, 20) * u, rng.real(-20, 20) * u),
                              rng.real(3, 8) * u, rng.real(3, 8) * u);
        }
        // A wide glow of the horizon colour centred on the skyline gives the city's haze.
        paintGlow(p, QPointF(w / 2, horizon), 0.8 * w, pal.horizon, 0.35);
        const QColor warm[] = {QColor(0xff, 0xd2, 0x7f), QColor(0xff, 0xe9, 0xb0), QColor(0x9f, 0xd3, 0xff),
                               QColor(0xff, 0xb3, 0x6b)};
        // Three rows of buildings, from the farthest at row 0 to the nearest at row 2.
        for (int row = 0; row < 3; ++row) {
            // The far row is a bluish grey and the near row almost black.
            const QColor body = mix(QColor(0x2a, 0x2f, 0x55), QColor(0x07, 0x08, 0x0f), row / 2.0);
            // Starting up to 60 units left of the edge means the first building covers the left
            // border.
            double x = -rng.real(0, 60) * u;
            while (x < w) {
                // Nearer rows get wider buildings: row 2 is 1.7 times as wide as row 0.
                const double bw = rng.real(34, 120) * u * (1 + row * 0.35);
                // Heights at row 0 run from 0.17h to 0.43h; nearer rows are lower, so the far
                // skyline shows above them.
                const double bh = (rng.real(0.07, 0.33) * (1 - row * 0.15) + (row == 0 ? 0.1 : 0)) * h;
                // The extra 2 pixels carry each building just past the horizon, so no sky shows
                // between it and the reflected rows drawn from there down.
                const QRectF b(x, horizon - bh, bw, bh + 2);
                QLinearGradient g(b.topLeft(), b.topRight());
                g.setColorAt(0, body.lighter(118));
                g.setColorAt(1, body.darker(115));
                p.setPen(Qt::NoPen);
                p.setBrush(g);
                p.drawRect(b);
                // About 22% of buildings get an antenna with a red light; of the rest, about 20%
                // get a pointed roof.
                if (rng.chance(0.22)) {
                    p.setPen(QPen(body, 2 * u));
                    const double ax = b.center().x();
                    const double top = b.top() - rng.real(20, 70) * u;
                    p.drawLine(QPointF(ax, b.top()), QPointF(ax, top));
                    paintGlow(p, QPointF(ax, top), 9 * u, QColor(255, 60, 60), 0.9);
                } else if (rng.chance(0.2)) {
                    QPolygonF roof;
                    roof << b.topLeft() << QPointF(b.center().x(), b.top() - bw * 0.5) << b.topRight();
                    p.setPen(Qt::NoPen);
                    p.setBrush(body);
                    p.drawPolygon(roof);
                }
                // Windows: floors switch on and off together, like offices at night.
                const double cw = 7.5 * u, ch = 11 * u;
                // lit is this building's share of lit windows, between 15% and 55%.
                const double lit = rng.real(0.15, 0.55);
                const QColor tone = warm[rng.integer(0, 3)];
                // Floors start 6 units below the roof and stop 8 units above the horizon.
                for (double wy = b.top() + 6 * u; wy < horizon - 8 * u; wy += ch) {
                    // Skipping about 15% of floors whole makes dark stripes across a facade.
                    if (rng.chance(0.15))
                        continue;
                    // Windows stop 6 units short of the right edge, so none hangs off a building.
                    for (double wx = b.left() + 4 * u; wx < b.right() - 6 * u; wx += cw) {
                        if (!rng.chance(lit))
                            continue;
                        // Most windows keep the building's tone; about 15% take another of the
                        // four.
                        const QColor c = rng.chance(0.85) ? tone : warm[rng.integer(0, 3)];
                        p.fillRect(QRectF(wx, wy, 3.6 * u, 5.5 * u), withAlpha(c, rng.integer(110, 255)));
                    }
                }
                // A gap of up to 10 units between neighbours, then the next building.
                x += bw + rng.real(0, 10) * u;
            }
        }
        // Forty lamp glows spread evenly along the skyline, each placed at random within its slot.
        for (int i = 0; i < 40; ++i)
            paintGlow(p, QPointF(w * (i + rng.real(0, 1)) / 40, horizon - 3 * u), rng.real(6, 14) * u,
                      QColor(255, 200, 120), 0.8);
    }
    // The water starts right at the horizon and takes a dark blue-black tint.
    paintReflection(img, int(horizon), rng, QColor(0x04, 0x06, 0x10), 0.45);
    // A new painter for the water streaks, after paintReflection has finished.
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // Long vertical streaks of light on the water under the brightest lamps.
    for (int i = 0; i < 60; ++i) {
        // Each streak's x is chosen at random across the whole width.
        const double x = rng.real(0, w);
        const double len = rng.real(0.05, 0.25) * (h - horizon);
        QLinearGradient g(x, horizon, x, horizon + len);
        g.setColorAt(0, QColor(255, 210, 140, rng.integer(40, 110)));
        g.setColorAt(1, QColor(255, 210, 140, 0));
        p.setPen(QPen(QBrush(g), rng.real(1, 3) * u));
        p.drawLine(QPointF(x, horizon), QPointF(x + rng.real(-2, 2), horizon + len));
    }
}

void paintSeascape(QImage& img, Rng& rng)
{
    const double w = img.width(), h = img.height(), u = std::min(w, h) / 960.0;
    // Only palettes 0, 2 and 4 are used for the sea.
    const int paletteIndex = std::array<int, 3>{0, 2, 4}[size_t(rng.integer(0, 2))];
    const Palette& pal = kPalettes[paletteIndex];
    const double horizon = h * rng.real(0.47, 0.56);
    // The sun sits low, 2% to 12% of the height above the horizon.
    const QPointF sun(rng.real(0.3, 0.7) * w, horizon - rng.real(0.02, 0.12) * h);
    {
        // Scoped so the sky painter ends before paintReflection opens its own.
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        paintSky(p, w, h, horizon, pal);
        // A wide sun glow first, then a small bright core at the same point.
        paintGlow(p, sun, 0.7 * std::min(w, h), pal.sun, 0.7);
        paintGlow(p, sun, 0.05 * std::min(w, h), QColor(255, 250, 230), 1.0);
        // Clouds take a colour halfway between the middle sky and the sun, so they look lit from
        // the sunset.
        paintClouds(p, rng, w, 0.05 * h, horizon - 0.12 * h, rng.integer(5, 9), mix(pal.middle, pal.sun, 0.5),
                    u);
        // Long thin streaks of cloud lit from below.
        p.setPen(Qt::NoPen);
        // Thirty flat ellipses, 60 to 260 units wide and only 2 to 7 units tall.
        for (int i = 0; i < 30; ++i) {
            // They stay in the sky, above 0.05h short of the horizon.
            const QPointF at(rng.real(0, w), rng.real(0.1, 0.9) * (horizon - 0.05 * h));
            const double rx = rng.real(60, 260) * u, ry = rng.real(2, 7) * u;
            QRadialGradient g(at, rx);
            g.setColorAt(0, withAlpha(mix(pal.sun, pal.middle, rng.real(0, 1)), rng.integer(60, 140)));
            g.setColorAt(1, withAlpha(pal.middle, 0));
            p.setBrush(g);
            p.drawEllipse(at, rx, ry);
        }
    }
    // The sea starts at the horizon, mirrors the sky and takes a deep blue tint.
    paintReflection(img, int(horizon), rng, QColor(0x0b, 0x23, 0x40), 0.5);
    // A new painter for waves, glitter and beach, after the reflection has finished.
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // Everything below the horizon is sea, and near is measured as a fraction of this depth.
    const double seaDepth = h - horizon;
    // Rows spread out towards the viewer: at u = 1 the step is 1 pixel at the horizon and 5.5 at
    // halfway down.
    for (double y = horizon + 1; y < h; y += 1 + (y - horizon) / seaDepth * 9 * u) {
        const double near = (y - horizon) / seaDepth;
        // cone is the half-width of the sun's path on the water, from 3% of the width at the
        // horizon to 38% at the bottom.
        const double cone = (0.03 + near * 0.35) * w;
        // Each row starts up to 30 pixels left of the edge, so the first wave can reach the
        // border.
        double x = rng.real(-30, 0);
        while (x < w) {
            const double len = (4 + near * 70) * u * rng.real(0.5, 1.5);
            if (rng.chance(0.55)) {
                // A wave inside the sun's path, with some random slack, is drawn light; the others
                // are dark or faintly pale.
                const bool lit = std::abs(x - sun.x()) < cone * rng.real(0.6, 1.4);
                const QColor c =
                    lit ? withAlpha(mix(pal.sun, Qt::white, 0.4), rng.integer(60, 170))
                        : (rng.chance(0.5) ? QColor(4, 12, 28, rng.integer(30, 80))
                                           : withAlpha(pal.horizon.lighter(110), rng.integer(10, 40)));
                p.setPen(QPen(c, 0.6 + near * 2.2 * u));
                QPainterPath wave(QPointF(x, y));
                // Each wave is a low arch whose height grows with nearness, from 1 unit to 5.
                wave.quadTo(QPointF(x + len / 2, y - (1 + near * 4) * u), QPointF(x + len, y));
                p.drawPath(wave);
            }
            x += len * rng.real(0.8, 1.6);
        }
    }
    // 900 glints spread about the sun's x in a bell-like band that widens towards the viewer.
    p.setPen(Qt::NoPen);
    // Each glint is a flat ellipse, wider nearer the bottom.
    for (int i = 0; i < 900; ++i) {
        // The power of 1.5 favours small values, so more glints gather near the horizon.
        const double near = std::pow(rng.real(0, 1), 1.5);
        const double y = horizon + near * seaDepth;
        // gauss clusters x about the sun's position; the spread grows from 2% of the width at the
        // horizon to 17% at the bottom.
        const double x = sun.x() + rng.gauss() * (0.02 + near * 0.15) * w;
        p.setBrush(withAlpha(mix(pal.sun, Qt::white, 0.5), rng.integer(80, 220)));
        p.drawEllipse(QPointF(x, y), (1 + near * 5) * u, (0.5 + near * 1.5) * u);
    }
    // A beach in about three pictures in four.
    if (rng.chance(0.75)) {
        // 257 samples form the top edge of the sand.
        const auto line = fractalLine(rng, 8, 0.04 * h, 0.55);
        const double shoreY = h * rng.real(0.84, 0.9);
        QLinearGradient sand(0, shoreY - 0.05 * h, 0, h);
        sand.setColorAt(0, QColor(0xc9, 0xa9, 0x7c));
        sand.setColorAt(1, QColor(0x7a, 0x5a, 0x3c));
        p.setBrush(sand);
        // The beach polygon is kept whole because it is used twice: for the sand grains' clip and
        // for the foam line.
        const QPolygonF beach = ridgePolygon(line, shoreY, w, h);
        p.drawPolygon(beach);
        // save and restore put the painter back unclipped for the foam and rocks drawn after the
        // grains.
        p.save();
        // Clipping to the beach keeps the 5000 sand grains off the water.
        p.setClipRegion(QRegion(beach.toPolygon()));
        for (int i = 0; i < 5000; ++i) {
            const bool light = rng.chance(0.5);
            p.setBrush(light ? QColor(240, 220, 190, rng.integer(40, 120))
                             : QColor(70, 50, 30, rng.integer(40, 120)));
            const double r = rng.real(0.5, 1.8) * u;
            p.drawEllipse(QPointF(rng.real(0, w), rng.real(shoreY - 0.06 * h, h)), r, r);
        }
        p.restore();
        // The beach polygon minus its last two points, the corners below the picture, leaves just
        // the sand's top edge.
        QPolygonF edge;
        for (int i = 0; i < beach.size() - 2; ++i)
            edge << beach[i];
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(QColor(255, 255, 255, 170), 4 * u, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(edge.translated(0, -2 * u));
        p.setPen(QPen(QColor(255, 255, 255, 70), 12 * u, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(edge.translated(0, -9 * u));
        const int rocks = rng.integer(1, 4);
        for (int r = 0; r < rocks; ++r) {
            // Rocks go in the left or right quarter of the picture, leaving the middle open.
            const QPointF c(rng.chance(0.5) ? rng.real(0, 0.25) * w : rng.real(0.75, 1.0) * w,
                            shoreY + rng.real(-0.02, 0.04) * h);
            const double size = rng.real(40, 120) * u;
            QPolygonF rock;
            const int corners = rng.integer(7, 11);
            for (int k = 0; k < corners; ++k) {
                // Angles run from pi to 2 pi, where sine is negative, so every corner lies above c
                // and the rock forms a dome on the sand.
                const double a = pi + pi * k / (corners - 1);
                rock << c + QPointF(std::cos(a) * size * rng.real(0.8, 1.2),
                                    std::sin(a) * size * rng.real(0.5, 0.9));
            }
            QLinearGradient rg(c - QPointF(0, size), c);
            rg.setColorAt(0, QColor(0x4a, 0x40, 0x3a));
            rg.setColorAt(1, QColor(0x16, 0x12, 0x10));
            p.setPen(QPen(withAlpha(pal.sun, 120), 1.5 * u));
            p.setBrush(rg);
            p.drawPolygon(rock);
        }
    }
}

void paintFlowers(QImage& img, Rng& rng)
{
    const int iw = img.width(), ih = img.height();
    const double w = iw, h = ih, u = std::min(w, h) / 960.0;
    // Picks one of five hue families, shifted by up to 10 degrees either way.
    const double hue =
        std::array<double, 5>{340, 48, 280, 12, 200}[size_t(rng.integer(0, 4))] + rng.real(-10, 10);
    // fmod keeps the hue in [0, 360) before it is divided into the 0 to 1 range that fromHsvF
    // takes.
    const QColor petal = QColor::fromHsvF(float(std::fmod(hue + 360, 360) / 360), float(rng.real(0.45, 0.8)),
                                          float(rng.real(0.85, 1.0)));
    {
        // The background is painted at a tenth of the size and blown up, which blurs it into soft
        // bokeh.
        QImage small(iw / 10, ih / 10, QImage::Format_RGB32);
        QPainter p(&small);
        p.setRenderHint(QPainter::Antialiasing);
        QLinearGradient g(0, 0, 0, small.height());
        g.setColorAt(0, QColor(0x4d, 0x6e, 0x3f));
        g.setColorAt(0.5, mix(QColor(0x2d, 0x4a, 0x2a), petal, 0.15));
        g.setColorAt(1, QColor(0x14, 0x24, 0x16));
        p.fillRect(small.rect(), g);
        p.setPen(Qt::NoPen);
        // Sixty round blobs, about 30% tinted with the petal colour and the rest greenish.
        for (int i = 0; i < 60; ++i) {
            const QColor c = rng.chance(0.3) ? withAlpha(petal, 90)
                                             : QColor(rng.integer(60, 200), rng.integer(120, 220),
                                                      rng.integer(60, 140), 70);
            p.setBrush(c);
            const double r = rng.real(1, 8);
            p.drawEllipse(QPointF(rng.real(0, small.width()), rng.real(0, small.height())), r, r);
        }
        // Ends painting on small before it is scaled; the result then replaces img.
        p.end();
        img = upscaled(small, iw, ih);
    }
    // A painter on the new full-size image, for the sharp foreground.
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // Seventy pale translucent circles in the upper 80% of the picture add bokeh over the blurred
    // background.
    for (int i = 0; i < 70; ++i) {
        const QPointF c(rng.real(0, w), rng.real(0, h * 0.8));
        const double r = rng.real(14, 70) * u;
        const QColor tone = rng.chance(0.4)
                                ? petal.lighter(130)
                                : QColor(rng.integer(180, 255), rng.integer(200, 255), rng.integer(150, 230));
        p.setBrush(withAlpha(tone, rng.integer(25, 60)));
        p.setPen(QPen(withAlpha(tone, rng.integer(40, 90)), 1.5 * u));
        p.drawEllipse(c, r, r);
    }
    // Four to seven flowers.
    const int stems = rng.integer(4, 7);
    for (int s = 0; s < stems; ++s) {
        const double nearness = rng.real(0.6, 1.2);
        // Every stem rises from 10 pixels below the bottom edge, so no stem end shows.
        const QPointF base(rng.real(0.1, 0.9) * w, h + 10);
        const QPointF head(base.x() + rng.real(-0.15, 0.15) * w, rng.real(0.22, 0.6) * h);
        // The control points keep the stem rising: one at 80% of the height near its base, one
        // 0.2h below the head.
        const QPointF c1(base.x() + rng.real(-0.1, 0.1) * w, h * 0.8);
        const QPointF c2(head.x() + rng.real(-0.08, 0.08) * w, head.y() + 0.2 * h);
        QPainterPath stem(base);
        stem.cubicTo(c1, c2, head);
        p.setBrush(Qt::NoBrush);
        // A dark wide stroke first, then a lighter narrower one shifted 1.5 units left, which
        // leaves a lit side on each stem.
        p.setPen(QPen(QColor(0x2f, 0x4f, 0x26), 8 * u * nearness, Qt::SolidLine, Qt::RoundCap));
        p.drawPath(stem);
        // nearness of 0.6 to 1.2 scales stems, leaves and petals together, so some flowers look
        // closer.
        p.setPen(QPen(QColor(0x6c, 0x96, 0x4a), 3 * u * nearness, Qt::SolidLine, Qt::RoundCap));
        p.drawPath(stem.translated(-1.5 * u, 0));
        // Leaves are set at 30% to 80% of the way along the stem.
        for (int l = 0; l < rng.integer(1, 3); ++l) {
            const QPointF at = stem.pointAtPercent(rng.real(0.3, 0.8));
            p.save();
            p.translate(at);
            // A leaf points up to the right (-60 to -20 degrees) or back up to the left (200 to
            // 240 degrees).
            p.rotate(rng.chance(0.5) ? rng.real(-60, -20) : rng.real(200, 240));
            const double len = rng.real(70, 140) * u * nearness;
            QLinearGradient lg(0, -len * 0.15, 0, len * 0.15);
            lg.setColorAt(0, QColor(0x7d, 0xa8, 0x52));
            lg.setColorAt(1, QColor(0x2c, 0x52, 0x22));
            p.setPen(Qt::NoPen);
            p.setBrush(lg);
            // The leaf is an ellipse from the stem outwards along the rotated x axis, with a pale
            // midrib line.
            p.drawEllipse(QRectF(0, -len * 0.16, len, len * 0.32));
            p.setPen(QPen(QColor(0xc8, 0xe0, 0xa0, 120), 1.2 * u));
            p.drawLine(QPointF(0, 0), QPointF(len * 0.95, 0));
            p.restore();
        }
        // The flower head: a back ring and a front ring of veined petals around a seeded centre.
        const int count = rng.integer(5, 14);
        // Petal length scales with nearness; width is 35% to 60% of the length.
        const double len = rng.real(60, 130) * u * nearness;
        const double width = len * rng.real(0.35, 0.6);
        const double turn = rng.real(0, 360);
        // Ring 0 is the back ring, darker and full length; ring 1 is the front ring, 82% long,
        // drawn over it.
        for (int ring = 0; ring < 2; ++ring) {
            for (int k = 0; k < count; ++k) {
                p.save();
                p.translate(head);
                // The front ring turns by half a petal step, so with count 6 its petals sit 30
                // degrees off the back ones and fill the gaps.
                p.rotate(turn + 360.0 * k / count + ring * 180.0 / count + rng.real(-6, 6));
                // Each petal's length varies by -10% to +8%.
                const double l = len * (ring == 0 ? 1.0 : 0.82) * rng.real(0.9, 1.08);
                QLinearGradient pg(0, 0, l, 0);
                const QColor tone = ring == 0 ? petal.darker(118) : petal;
                pg.setColorAt(0, tone.darker(150));
                pg.setColorAt(0.35, tone);
                pg.setColorAt(1, tone.lighter(125));
                p.setPen(QPen(withAlpha(tone.darker(130), 120), 0.8 * u));
                p.setBrush(pg);
                p.drawEllipse(QRectF(0, -width / 2, l, width));
                p.setPen(QPen(withAlpha(tone.darker(160), 50), 0.8 * u));
                // Three faint veins fan out from near the base of each petal.
                for (int v = -1; v <= 1; ++v)
                    p.drawLine(QPointF(l * 0.12, 0), QPointF(l * 0.8, v * width * 0.18));
                p.restore();
            }
        }
        // The centre disc's radius is a fifth of the petal length.
        const double core = len * 0.2;
        QRadialGradient cg(head, core);
        cg.setColorAt(0, QColor(0xf6, 0xd3, 0x4a));
        cg.setColorAt(1, QColor(0x8a, 0x55, 0x1e));
        p.setPen(Qt::NoPen);
        p.setBrush(cg);
        p.drawEllipse(head, core, core);
        // 140 seeds spiral out from the centre.
        for (int sd = 0; sd < 140; ++sd) {
            // The radius grows as the square root of the index, so the seeds cover the disc evenly
            // and do not crowd at the rim.
            const double r = core * std::sqrt(sd / 140.0);
            // A fixed turn per seed winds them into a spiral.
            const double a = sd * 2.39996323;
            // Seeds alternate between dark and light by index parity.
            p.setBrush(sd % 2 ? QColor(0x5a, 0x32, 0x10, 200) : QColor(0xff, 0xe0, 0x70, 200));
            p.drawEllipse(head + QPointF(std::cos(a) * r, std::sin(a) * r), 1.1 * u, 1.1 * u);
        }
    }
}

void paintForest(QImage& img, Rng& rng)
{
    const double w = img.width(), h = img.height(), u = std::min(w, h) / 960.0;
    // Autumn in about four pictures in ten; it switches fog and leaf colours together.
    const bool autumn = rng.chance(0.4);
    const QColor fog = autumn ? QColor(0xe8, 0xd9, 0xc0) : QColor(0xd5, 0xe2, 0xd0);
    const QColor leafA = autumn ? QColor(0xd9, 0x7b, 0x29) : QColor(0x4f, 0x7a, 0x35);
    const QColor leafB = autumn ? QColor(0x9c, 0x3b, 0x1b) : QColor(0x23, 0x47, 0x1e);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient bg(0, 0, 0, h);
    bg.setColorAt(0, fog.lighter(110));
    bg.setColorAt(0.6, mix(fog, leafB, 0.35));
    bg.setColorAt(1, mix(fog, QColor(0x20, 0x1a, 0x12), 0.8));
    p.fillRect(QRectF(0, 0, w, h), bg);
    // Light rays fan down from a point above the top edge.
    const QPointF source(rng.real(0.2, 0.8) * w, -0.15 * h);
    p.setPen(Qt::NoPen);
    // Six to ten rays, each a thin triangle from the source to a stretch of the bottom edge that
    // fades out along its length.
    for (int r = 0; r < rng.integer(6, 10); ++r) {
        const double x1 = rng.real(-0.3, 1.3) * w;
        const double spread = rng.real(0.02, 0.07) * w;
        QLinearGradient rg(source, QPointF(x1, h));
        rg.setColorAt(0, QColor(255, 255, 240, rng.integer(30, 60)));
        rg.setColorAt(1, QColor(255, 255, 240, 0));
        p.setBrush(rg);
        QPolygonF ray;
        ray << source << QPointF(x1 - spread, h) << QPointF(x1 + spread, h);
        p.drawPolygon(ray);
    }
    // The forest floor begins at 80% of the height.
    const double ground = h * 0.8;
    // Five depth layers from far (d = 0) to near (d = 4). After each layer a fog wash of alpha 30
    // - 5d covers the whole picture, so the far trunks sit under five washes and the nearest under
    // one, which pales the distance.
    for (int d = 0; d < 5; ++d) {
        // Fewer trees nearer the viewer: 28, 23, 18, 13 and 8.
        const int count = 28 - d * 5;
        // Bark darkens with nearness, from 20% to 96% of the way from fog to brown.
        const QColor bark = mix(fog, QColor(0x2a, 0x21, 0x18), 0.2 + d * 0.19);
        for (int i = 0; i < count; ++i) {
            // Width grows with d squared: about 5 units at d = 0, 33 at d = 2 and 117 at d = 4.
            const double tw = (5 + d * d * 7) * u * rng.real(0.7, 1.3);
            // Starting up to one trunk width left of the edge lets a trunk be cut by the left
            // border.
            const double x = rng.real(-tw, w);
            const double bottom = ground + d * 0.04 * h + rng.real(0, 0.02) * h;
            QLinearGradient tg(x, 0, x + tw, 0);
            tg.setColorAt(0, bark.lighter(125));
            tg.setColorAt(0.6, bark);
            tg.setColorAt(1, bark.darker(140));
            p.setPen(Qt::NoPen);
            p.setBrush(tg);
            QPolygonF trunk;
            trunk << QPointF(x + tw * 0.1, -10) << QPointF(x + tw * 0.9, -10) << QPointF(x + tw * 1.1, bottom)
                  << QPointF(x - tw * 0.1, bottom);
            p.drawPolygon(trunk);
            // Only the three nearest layers get bark streaks and a branch.
            if (d >= 2) {
                // The streak count follows trunk width: 1.2 per unit of width.
                for (int b = 0; b < int(tw / u * 1.2); ++b) {
                    const double bx = x + rng.real(0, tw);
                    const double by = rng.real(0, bottom);
                    p.setPen(QPen(withAlpha(rng.chance(0.5) ? bark.darker(160) : bark.lighter(140),
                                            rng.integer(40, 110)),
                                  rng.real(0.6, 1.8) * u));
                    p.drawLine(QPointF(bx, by),
                               QPointF(bx + rng.real(-1.5, 1.5) * u, by + rng.real(15, 70) * u));
                }
                // The branch has a round cap and is 18% as thick as the trunk.
                p.setPen(QPen(bark, tw * 0.18, Qt::SolidLine, Qt::RoundCap));
                const double by = rng.real(0.05, 0.4) * h;
                const double side = rng.chance(0.5) ? -1 : 1;
                p.drawLine(QPointF(x + tw / 2, by),
                           QPointF(x + tw / 2 + side * rng.real(40, 140) * u, by - rng.real(20, 80) * u));
            }
        }
        // Each step nearer the camera sees through less fog.
        p.fillRect(QRectF(0, 0, w, h), withAlpha(fog, 30 - d * 5));
    }
    p.setPen(Qt::NoPen);
    // 3200 leaves make the canopy across the top.
    for (int i = 0; i < 3200; ++i) {
        // Squaring a uniform number crowds the leaves towards the top edge, from 10 pixels above
        // it down to 0.32h.
        const double y = std::pow(rng.real(0, 1), 2.0) * 0.32 * h - 10;
        const double r = rng.real(3, 16) * u;
        p.setBrush(withAlpha(mix(leafA, leafB, rng.real(0, 1)), rng.integer(110, 230)));
        p.save();
        p.translate(rng.real(-10, w + 10), y);
        p.rotate(rng.real(0, 180));
        p.drawEllipse(QPointF(0, 0), r, r * 0.55);
        p.restore();
    }
    // The floor gradient starts half-transparent over the trunk bases and ends in dark soil.
    QLinearGradient floor(0, ground, 0, h);
    floor.setColorAt(0, withAlpha(mix(fog, QColor(0x3a, 0x2c, 0x1c), 0.6), 200));
    floor.setColorAt(1, QColor(0x1a, 0x14, 0x0c));
    // The fill starts 0.02h below ground, over the trunk feet of the near layers.
    p.fillRect(QRectF(0, ground + 0.02 * h, w, h), floor);
    const QColor litter[] = {QColor(0xb8, 0x6b, 0x2b), QColor(0x7a, 0x4a, 0x1f), QColor(0x5d, 0x6b, 0x2c),
                             QColor(0xd9, 0xa4, 0x41), QColor(0x4a, 0x33, 0x1c)};
    // 3500 leaves of litter on the floor.
    for (int i = 0; i < 3500; ++i) {
        // The power of 0.8 slightly favours larger values, so more litter lies towards the bottom
        // of the picture.
        const double y = ground + 0.02 * h + std::pow(rng.real(0, 1), 0.8) * (h - ground);
        // near runs from about 0.1 at the top of the floor to 1 at the bottom; leaves grow from
        // about 3 units to 11.
        const double near = (y - ground) / (h - ground);
        const double r = (2 + near * 9) * u * rng.real(0.6, 1.3);
        p.setBrush(withAlpha(litter[rng.integer(0, 4)], rng.integer(120, 240)));
        p.save();
        p.translate(rng.real(0, w), y);
        p.rotate(rng.real(0, 180));
        p.drawEllipse(QPointF(0, 0), r, r * 0.5);
        p.restore();
    }
}

void paintDunes(QImage& img, Rng& rng)
{
    const double w = img.width(), h = img.height(), u = std::min(w, h) / 960.0;
    // Only palettes 1 and 4 are used for desert skies.
    const Palette& pal = kPalettes[rng.chance(0.5) ? 1 : 4];
    // The horizon sits high, 38% to 48% of the way down.
    const double horizon = h * rng.real(0.38, 0.48);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    paintSky(p, w, h, horizon, pal);
    paintGlow(p, QPointF(rng.real(0.1, 0.9) * w, rng.real(0.05, 0.2) * h), 0.5 * std::min(w, h), pal.sun,
              0.6);
    // One to four clouds in the upper part of the sky.
    paintClouds(p, rng, w, 0.05 * h, horizon * 0.6, rng.integer(1, 4), QColor(255, 255, 255), u);
    // Four dune ridges, drawn from far to near.
    const int layers = 4;
    for (int l = 0; l < layers; ++l) {
        const double t = double(l) / (layers - 1);
        // The first ridge lies 0.02h below the horizon; the last lies 0.55 of the way down the
        // sand, plus 0.02h.
        const double baseY = horizon + t * (h - horizon) * 0.55 + 0.02 * h;
        const double amp = (0.05 + 0.07 * t) * h;
        // Between 1.2 and 2.6 sine waves across the width, fewer for nearer dunes, so near crests
        // are broader.
        const double freq = rng.real(1.2, 2.6) * 2 * pi / w * (1.3 - t * 0.5);
        const double phase = rng.real(0, 2 * pi);
        // 257 samples, one for each crest point below.
        const auto wobble = fractalLine(rng, 8, amp * 0.25, 0.5);
        // Must stay 256, the segment count of wobble, so wobble[i] stays in range for i up to 256.
        const int steps = 256;
        QPolygonF crest;
        for (int i = 0; i <= steps; ++i) {
            const double x = w * i / steps;
            // The crest is a sine of height amp above baseY, made irregular by the wobble.
            const double y = baseY - amp * (0.5 + 0.5 * std::sin(x * freq + phase)) - wobble[size_t(i)];
            crest << QPointF(x, y);
        }
        const QColor light = mix(QColor(0xf2, 0xcd, 0x8e), QColor(0xe0, 0x96, 0x4f), t);
        const QColor dark = mix(QColor(0xb4, 0x7a, 0x4c), QColor(0x8a, 0x45, 0x22), t);
        // A copy of the crest closed along the bottom makes the dune body.
        QPolygonF body = crest;
        body << QPointF(w, h + 2) << QPointF(0, h + 2);
        QLinearGradient bg(0, baseY - amp, 0, h);
        bg.setColorAt(0, light);
        bg.setColorAt(1, dark);
        p.setPen(Qt::NoPen);
        p.setBrush(bg);
        p.drawPolygon(body);
        // The lee side of each crest lies in shade.
        QPolygonF shade;
        // The shade polygon runs forward along the crest, then back along a line below it.
        for (int i = 0; i <= steps; ++i)
            shade << crest[i];
        // The back line drops furthest where cos is 1, the crest's steepest rise to the right, and
        // meets the crest where cos is 0 or less.
        for (int i = steps; i >= 0; --i) {
            const double x = w * i / steps;
            // At cos of 0.5 and amp 0.1h, the shade reaches 0.055h below the crest.
            const double depth = amp * 1.1 * std::max(0.0, std::cos(x * freq + phase));
            shade << QPointF(x, crest[i].y() + depth);
        }
        p.setBrush(withAlpha(dark.darker(130), 115));
        p.drawPolygon(shade);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(QColor(0xfb, 0xe3, 0xb5, 180), 1.5 * u));
        p.drawPolyline(crest);
        // The farthest ridge has no ripples.
        if (l >= 1) {
            // 100, 130 and 160 ripples for the three nearer ridges.
            for (int r = 0; r < 70 + l * 30; ++r) {
                // Each ripple follows the crest shape at a fixed drop below it.
                const double off = rng.real(0.02, 1.0) * (h - baseY + amp);
                QPolygonF ripple;
                const double rp = rng.real(0, 2 * pi);
                const double x0 = rng.real(-0.2, 0.8) * w;
                const double len = rng.real(0.1, 0.5) * w;
                for (int k = 0; k <= 40; ++k) {
                    const double x = x0 + len * k / 40;
                    // yc repeats the crest sine without the wobble, so ripples follow the dune's
                    // main shape.
                    const double yc = baseY - amp * (0.5 + 0.5 * std::sin(x * freq + phase));
                    ripple << QPointF(x, yc + off + std::sin(x * 0.05 / u + rp) * 2.5 * u);
                }
                p.setPen(QPen(QColor(90, 45, 20, rng.integer(25, 60)), (0.8 + t) * u));
                p.drawPolyline(ripple);
                p.setPen(QPen(QColor(255, 235, 200, rng.integer(20, 50)), (0.8 + t) * u));
                // A dark line and a light one 1.8 units below give each ripple a shaded and a lit
                // edge.
                p.drawPolyline(ripple.translated(0, 1.8 * u));
            }
        }
    }
    // Wind-blown grains close to the camera.
    p.setPen(Qt::NoPen);
    // 4000 grains in the bottom quarter of the picture.
    for (int i = 0; i < 4000; ++i) {
        const double y = h * rng.real(0.75, 1.0);
        p.setBrush(rng.chance(0.5) ? QColor(255, 230, 190, rng.integer(30, 110))
                                   : QColor(90, 50, 20, rng.integer(30, 110)));
        const double r = rng.real(0.5, 1.6) * u;
        p.drawEllipse(QPointF(rng.real(0, w), y), r, r);
    }
}

void paintNightSky(QImage& img, Rng& rng)
{
    const int iw = img.width(), ih = img.height();
    const double w = iw, h = ih, u = std::min(w, h) / 960.0;
    // The horizon sits low, 70% to 80% of the way down.
    const double horizon = h * rng.real(0.7, 0.8);
    const bool aurora = rng.chance(0.5);
    // An aurora in half the pictures; it also turns the horizon colour green.
    const Palette pal{QColor(0x01, 0x02, 0x0a), QColor(0x0a, 0x16, 0x33),
                      aurora ? QColor(0x12, 0x3d, 0x3a) : QColor(0x2a, 0x35, 0x5a), QColor()};
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    paintSky(p, w, h, horizon, pal);
    const double angle = rng.real(-50, 50);
    const QPointF centre(w * rng.real(0.35, 0.65), horizon * rng.real(0.35, 0.6));
    {
        // The band of diffuse light is painted at an eighth of the size, then smoothly scaled up,
        // which blurs it.
        QImage small(iw / 8, ih / 8, QImage::Format_ARGB32_Premultiplied);
        small.fill(Qt::transparent);
        QPainter sp(&small);
        sp.setRenderHint(QPainter::Antialiasing);
        // Moves the origin to the band's centre and turns the axes by angle, so the ellipses below
        // lie along the band.
        sp.translate(centre / 8);
        sp.rotate(angle);
        sp.setPen(Qt::NoPen);
        const QColor band[] = {QColor(0x6d, 0x5a, 0x9e), QColor(0xc4, 0x9a, 0x8a), QColor(0x3d, 0x4f, 0x8a),
                               QColor(0xe0, 0xd0, 0xc0)};
        // 160 coloured puffs along the rotated x axis, with gauss keeping them within a few pixels
        // of it.
        for (int i = 0; i < 160; ++i) {
            sp.setBrush(withAlpha(band[rng.integer(0, 3)], rng.integer(20, 60)));
            // x reaches 80% of the larger picture side, measured at the small scale.
            const double x = rng.real(-1, 1) * std::max(w, h) / 8 * 0.8;
            sp.drawEllipse(QPointF(x, rng.gauss() * 4), rng.real(4, 14), rng.real(2, 6));
        }
        // Fifty dark translucent patches break the band up.
        for (int i = 0; i < 50; ++i) {
            sp.setBrush(QColor(0, 0, 0, rng.integer(40, 90)));
            sp.drawEllipse(QPointF(rng.real(-1, 1) * std::max(w, h) / 8 * 0.7, rng.gauss() * 2),
                           rng.real(3, 10), rng.real(1, 2.5));
        }
        sp.end();
        // The scaled-up band is drawn over the sky with its transparency.
        p.drawImage(QRectF(0, 0, w, h),
                    small.scaled(iw, ih, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    }
    p.setPen(Qt::NoPen);
    // The same angle, in radians, so the clustered stars follow the painted band.
    const double rad = angle * pi / 180;
    // 5000 stars: even indices anywhere above the horizon, odd ones near the band.
    for (int i = 0; i < 5000; ++i) {
        QPointF at;
        // Even indices are spread uniformly.
        if (i % 2 == 0) {
            at = QPointF(rng.real(0, w), rng.real(0, horizon));
        } else {
            // Odd indices sit along the band and scatter across it with gauss, then are rotated by
            // the band's angle about its centre.
            const double along = rng.real(-0.8, 0.8) * std::max(w, h);
            const double across = rng.gauss() * 0.05 * h;
            // This is a standard rotation by rad; at angle 0 a star lands at centre plus (along,
            // across).
            at = centre + QPointF(std::cos(rad) * along - std::sin(rad) * across,
                                  std::sin(rad) * along + std::cos(rad) * across);
        }
        // The cube makes most stars faint: at 0.5, b is 0.125, giving alpha 84 and radius 0.55
        // units.
        const double b = std::pow(rng.real(0, 1), 3);
        p.setBrush(QColor(rng.integer(200, 255), rng.integer(210, 255), 255, int(60 + 195 * b)));
        const double r = (0.4 + 1.2 * b) * u;
        p.drawEllipse(at, r, r);
    }
    // Eighteen bright stars, each with a glow and a cross of spikes.
    for (int i = 0; i < 18; ++i) {
        const QPointF at(rng.real(0, w), rng.real(0, horizon * 0.9));
        paintGlow(p, at, rng.real(6, 14) * u, QColor(220, 230, 255), 0.8);
        p.setPen(QPen(QColor(255, 255, 255, 90), 0.7 * u));
        const double s = rng.real(6, 16) * u;
        // The spike half-length is 6 to 16 units.
        p.drawLine(at - QPointF(s, 0), at + QPointF(s, 0));
        p.drawLine(at - QPointF(0, s), at + QPointF(0, s));
        p.setPen(Qt::NoPen);
    }
    // The aurora is a curtain of vertical strokes every 2 units across the width.
    if (aurora) {
        const double ph = rng.real(0, 2 * pi), ph2 = rng.real(0, 2 * pi);
        for (double x = 0; x < w; x += 2 * u) {
            // The base line waves at two scales around 0.12h above the horizon.
            const double base = horizon - 0.12 * h + std::sin(x * 0.004 / u + ph) * 0.06 * h +
                                std::sin(x * 0.011 / u) * 0.02 * h;
            // The height varies along x between 0.28h times 0.1 and 0.28h.
            const double height = 0.28 * h * (0.55 + 0.45 * std::sin(x * 0.017 / u + ph2));
            // Each stroke fades from green at its base to clear violet at its top.
            QLinearGradient g(x, base, x, base - height);
            g.setColorAt(0, QColor(0x3d, 0xff, 0x9a, rng.integer(60, 120)));
            g.setColorAt(0.6, QColor(0x3d, 0xd9, 0x9a, 40));
            g.setColorAt(1, QColor(0xb0, 0x6d, 0xff, 0));
            p.setPen(QPen(QBrush(g), 2.2 * u));
            p.drawLine(QPointF(x, base), QPointF(x + rng.real(-1, 1) * u, base - height));
        }
        p.setPen(Qt::NoPen);
    }
    // A faint orange glow just below the horizon, as of a distant town.
    paintGlow(p, QPointF(w * rng.real(0.2, 0.8), horizon + 0.05 * h), 0.6 * w, QColor(0xff, 0x9a, 0x50),
              0.25);
    // The dark ridge has 257 samples.
    const auto ridge = fractalLine(rng, 8, 0.06 * h, 0.55);
    p.setBrush(QColor(0x04, 0x05, 0x0a));
    // The ridge is drawn after the aurora and glow, so it hides their lower edge.
    p.drawPolygon(ridgePolygon(ridge, horizon, w, h));
    const int trees = rng.integer(25, 60);
    for (int t = 0; t < trees; ++t) {
        const double x = rng.real(0, w);
        // Each tree stands 2 units below the ridge line, so its foot is hidden.
        const double y = horizon - sampleLine(ridge, x, w) + 2 * u;
        const double th = rng.real(30, 110) * u;
        // Four to seven stacked triangles make each tree.
        const int tiers = rng.integer(4, 7);
        // Tier k starts at height th*k/tiers above the foot and grows narrower as k rises.
        for (int k = 0; k < tiers; ++k) {
            // Each tier reaches 0.15 th above the next tier's base, so the tiers overlap.
            const double top = y - th * (k + 1) / tiers - th * 0.15;
            // With tiers = 4 and th = 100, tier 0 has half-width 22 and its top 40 above the foot;
            // tier 3 has half-width 5.5 and its top 115 above it.
            const double half = th * 0.22 * (tiers - k) / tiers;
            QPolygonF tri;
            tri << QPointF(x, top) << QPointF(x - half, y - th * k / tiers)
                << QPointF(x + half, y - th * k / tiers);
            p.drawPolygon(tri);
        }
    }
}

} // namespace

// Paints one picture of the scene at size with the seed.
QImage PhotoPainter::paint(Scene scene, QSize size, quint32 seed)
{
    // RGB32 has no alpha; the grain pass reads pixels in this layout.
    QImage img(size, QImage::Format_RGB32);
    // The black fill gives each scene a defined start; a scene value outside the switch leaves it
    // black under vignette and grain.
    img.fill(Qt::black);
    // Only the scene painter uses this generator; the grain takes its own noise from the seed.
    Rng rng(seed);
    switch (scene) {
    case Mountains:
        paintMountains(img, rng);
        break;
    case CityNight:
        paintCityNight(img, rng);
        break;
    case Seascape:
        paintSeascape(img, rng);
        break;
    case Flowers:
        paintFlowers(img, rng);
        break;
    case Forest:
        paintForest(img, rng);
        break;
    case Dunes:
        paintDunes(img, rng);
        break;
    case NightSky:
        paintNightSky(img, rng);
        break;
    }
    {
        // The vignette painter is scoped so it ends before addGrain writes pixels directly.
        QPainter p(&img);
        // Night scenes take a lighter vignette, 0.35 against 0.45.
        paintVignette(p, img.width(), img.height(), scene == NightSky || scene == CityNight ? 0.35 : 0.45);
    }
    // Grain comes last, over the vignette. Night scenes get ±4 against ±6.
    addGrain(img, seed, scene == NightSky || scene == CityNight ? 4 : 6);
    return img;
}
