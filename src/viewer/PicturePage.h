#pragma once

#include "platform/view/ScrollViewDelegate.h"
#include "viewer/PictureRecord.h"
#include "viewer/ViewerPage.h"

#include <QPixmap>
#include <QPointer>
#include <QRectF>
#include <QUrl>

class GestureRecognizer;
class ImageView;
class ScrollView;
class Spinner;

// One picture page of a viewer's pager: a zoom view holding the picture's image view, with a spinner
// and placeholder while it loads (when the viewer wants them), a single tap it reports to its owner and
// a double tap that zooms in and back. The page is its zoom view's delegate: it answers what zooms and
// asks for every pixel once zoomed in by itself, and passes a fling of the zoomed picture on to the
// pager screen. Deleting the page cancels its load and removes its views.
class PicturePage : public ViewerPage, public ScrollViewDelegate
{
    Q_OBJECT
public:
    // How the owning viewer wants its pages: the album viewer shows a placeholder and a spinner and
    // draws the picture as it arrives; the favourites viewer shows the black background until the
    // picture is there.
    struct Style
    {
        QPixmap placeholder;
        bool spinner = false;
        bool progressive = false;
        // A released page takes its decodes (at its size, and every pixel once zoomed) out of the
        // memory cache.
        bool dropsDecodes = false;
        // Shown on the page when its picture cannot be loaded; a single tap then also tries again.
        QString failedText;
    };
    // The page's frames, in the pager's content, its zoom view and its image view.
    struct Frames
    {
        QRectF page;
        QRectF image;
        QRectF spinner;
    };

    PicturePage(int index, const PictureRecord& record, const Style& style, const Frames& frames,
                QWidget* pagerContent, QObject* parent = nullptr);
    ~PicturePage() override;

    const PictureRecord& record() const { return m_record; }
    QWidget* view() const override;
    ScrollView* zoomView() const override;
    ImageView* imageView() const;
    Spinner* spinner() const;
    QUrl pictureUrl() const;

    // Loads the picture at the size the page shows it, or with every pixel once it was zoomed into.
    // `ahead` when the page is far from the one on screen.
    void load(bool ahead = false) override;
    void stopLoading() override;
    bool isReporting() const override { return m_reporting > 0; }
    // Whether the picture is asked for with every pixel (the page is zoomed in); back at scale 1 the
    // page shows its display-size decode again and lets the full one go.
    bool isFullResolution() const { return m_fullResolution; }
    // The picture arrived whole and shows: not the placeholder, not a part of it.
    bool isLoaded() const { return m_loaded; }

    // Back to scale 1 and laid out for new frames (a rotation).
    void setFrames(const Frames& frames);
    void layout(const ViewerGeometry& geometry, bool landscape) override;
    void resetZoom(bool animated);
    // The frames of page `index` for the screen as it is now; `relayout` after a rotation.
    static Frames framesFor(const ViewerGeometry& geometry, int index, bool landscape, bool relayout);

    // The zoom view's delegate.
    QWidget* viewForZoomingInScrollView(ScrollView* scrollView) override;
    void scrollViewDidZoom(ScrollView* scrollView) override;
    void scrollViewWillBeginDecelerating(ScrollView* scrollView) override;
    void scrollViewDidEndDecelerating(ScrollView* scrollView) override;

signals:
    void singleTapped(int index);
    // The page's load ended, shown (`ok`) or failed; its spinner has gone.
    void loadEnded(int index, bool ok);
    // The zoomed picture's fling starts slowing down, and ends.
    void zoomWillDecelerate();
    void zoomDidEndDecelerating();

private:
    void hideSpinner();
    void handleDoubleTap(GestureRecognizer* recognizer);
    // Zoomed in, the page needs every pixel.
    void zoomed();
    // The rectangle a double tap zooms to: the page's size divided by `scale`, centred on `center`.
    QRectF zoomRectForScaleWithCenter(float scale, const QPointF& center) const;

    PictureRecord m_record;
    Style m_style;
    QPointer<ScrollView> m_zoom;
    QPointer<ImageView> m_image;
    QPointer<Spinner> m_spinner;
    bool m_fullResolution = false;
    bool m_loaded = false;
    int m_reporting = 0;
};
