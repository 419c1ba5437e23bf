/*
 * Computes the album viewer's frames from four values fixed at construction: the screen's bounds,
 * the system version, whether the mode is 640 x 960, and the gap. Every frame goes through
 * viewSize and pitch, so the landscape flag passed in picks the orientation. A geometry built
 * before a rotation keeps the bounds it was given, so callers build a fresh one after turning.
 */
#include "viewer/ViewerGeometry.h"

#include "platform/core/DeviceProfile.h"

#include <cmath>

ViewerGeometry::ViewerGeometry(QSizeF screen, double systemVersion, bool mode640x960, qreal gap)
    : m_screen(screen), m_systemVersion(systemVersion), m_mode640x960(mode640x960), m_gap(gap)
{
}

ViewerGeometry ViewerGeometry::current(qreal gap)
{
    return fromProfile(DeviceProfile::current(), gap);
}

ViewerGeometry ViewerGeometry::fromProfile(const DeviceProfile& profile, qreal gap)
{
    return ViewerGeometry(QSizeF(profile.bounds().size()), profile.systemVersionNumber(),
                          profile.pixels() == QSize(640, 960), gap);
}

QSizeF ViewerGeometry::landscapeSize() const
{
    // Example: bounds of 320 x 480 on 7.0 give 480 x 320. On 8.0 in landscape the bounds already
    // read 480 x 320 and are kept as they are.
    return m_systemVersion < 8.0 ? m_screen.transposed() : m_screen;
}

QSizeF ViewerGeometry::viewSize(bool landscape) const
{
    return landscape ? landscapeSize() : m_screen;
}

qreal ViewerGeometry::pitch(bool landscape) const
{
    return viewSize(landscape).width() + m_gap;
}

QRectF ViewerGeometry::pagerFrame(bool landscape) const
{
    const QSizeF view = viewSize(landscape);
    // For 320 x 480 with gap 8, the portrait pager is 328 x 480. Turned, its height is the
    // landscape view's height instead of the screen's.
    return QRectF(0, 0, view.width() + m_gap, landscape ? view.height() : m_screen.height());
}

QSizeF ViewerGeometry::pagerContentSize(int pages, bool endPage, qreal pagerHeight, bool landscape) const
{
    const qreal p = pitch(landscape);
    // Example: ten records plus the end page at pitch 328 give a width of 3608.
    return QSizeF(p * pages + (endPage ? p : 0), pagerHeight - 20);
}

QRectF ViewerGeometry::pageFrame(int index, bool landscape) const
{
    const QSizeF view = viewSize(landscape);
    return QRectF(index * pitch(landscape), 0, view.width(), view.height());
}

QRectF ViewerGeometry::endPageFrame(int records, bool landscape) const
{
    return pageFrame(records, landscape);
}

QRectF ViewerGeometry::imageViewFrame(bool landscape) const
{
    if (landscape)
        return QRectF(QPointF(0, 0), landscapeSize());
    // Example: 320 x 480 in portrait and 640 x 960 mode gives a picture frame of 320 x 400.
    return QRectF(0, 0, m_screen.width(), m_screen.height() - (m_mode640x960 ? 80 : 120));
}

QRectF ViewerGeometry::spinnerFrame(bool landscape, bool relayout) const
{
    const QSizeF view = viewSize(landscape);
    const qreal lower = landscape && relayout ? 63 : 0;
    // The 50-point square is centred in the view, shifted down only when both landscape and
    // relayout hold.
    return QRectF(view.width() / 2 - 25, view.height() / 2 - 25 + lower, 50, 50);
}

QRectF ViewerGeometry::captionFrame(bool landscape) const
{
    if (landscape)
        return QRectF(7, 28, landscapeSize().width() - 14, 75);
    if (m_mode640x960)
        return QRectF(7, 26, m_screen.width() - 14, 77);
    return QRectF(7, 28, m_screen.width() - 14, 118);
}

QRectF ViewerGeometry::returnButtonFrame(bool landscape) const
{
    const qreal width = landscape ? landscapeSize().width() : m_screen.width();
    return QRectF(width - 75, 2, 75, 75);
}

int ViewerGeometry::nearestPage(qreal x, bool landscape) const
{
    const qreal p = pitch(landscape);
    // Cut toward zero, as the caption does: a pull just past the start still reads as page 0.
    return int(std::trunc((x + p / 2) / p));
}
