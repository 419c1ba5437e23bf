#pragma once

#include <QRectF>
#include <QSizeF>

class DeviceProfile;

// Where the album viewer puts its pager, pages, caption and buttons, in points, for the screen as it
// is when asked. The landscape size is the screen's bounds turned (below system 8.0 the bounds stay
// portrait) or as they are (from 8.0 on, they follow the interface); pages sit one view width plus
// the gap apart.
class ViewerGeometry
{
public:
    // `screen` is the main screen's bounds now (W x H); `mode640x960` is true when the screen's mode is
    // exactly 640 x 960 pixels.
    ViewerGeometry(QSizeF screen, double systemVersion, bool mode640x960, qreal gap);
    // The current device profile's screen, with the album viewer's 8-point gap.
    static ViewerGeometry current(qreal gap = kGap);
    static ViewerGeometry fromProfile(const DeviceProfile& profile, qreal gap = kGap);

    static constexpr qreal kGap = 8;

    QSizeF screen() const { return m_screen; }
    bool mode640x960() const { return m_mode640x960; }
    // Lw x Lh.
    QSizeF landscapeSize() const;
    // The viewer's view: W x H in portrait, Lw x Lh in landscape.
    QSizeF viewSize(bool landscape) const;
    // Page pitch P.
    qreal pitch(bool landscape) const;

    // The pager: one gap wider than the view, so each gap lies past the view's right edge.
    QRectF pagerFrame(bool landscape) const;
    // P per page (and one more for the end-of-album page); 20 points less high than the pager.
    QSizeF pagerContentSize(int pages, bool endPage, qreal pagerHeight, bool landscape) const;
    // Page i (zoom view or web page) inside the pager.
    QRectF pageFrame(int index, bool landscape) const;
    QRectF endPageFrame(int records, bool landscape) const;
    // The picture inside its zoom view: portrait keeps the bottom 80 (640 x 960) or 120 points free.
    QRectF imageViewFrame(bool landscape) const;
    // The page spinner in its image view; laid out again in landscape it sits 63 points lower.
    QRectF spinnerFrame(bool landscape, bool relayout) const;
    // The caption inside the bottom bar.
    QRectF captionFrame(bool landscape) const;
    QRectF returnButtonFrame(bool landscape) const;

    // The page nearest the pager's offset x (the caption's index); may be negative or past the end.
    int nearestPage(qreal x, bool landscape) const;

private:
    QSizeF m_screen;
    double m_systemVersion;
    bool m_mode640x960;
    qreal m_gap;
};
