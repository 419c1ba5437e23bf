#include "viewer/PicturePage.h"

#include "platform/net/ImageLoader.h"
#include "platform/view/GestureRecognizer.h"
#include "platform/view/ImageView.h"
#include "platform/view/ScrollView.h"
#include "platform/view/Spinner.h"
#include "platform/view/TapGestureRecognizer.h"
#include "platform/view/View.h"
#include "viewer/ViewerGeometry.h"

#include <QScopedValueRollback>

PicturePage::PicturePage(int index, const PictureRecord& record, const Style& style, const Frames& frames,
                         QWidget* pagerContent, QObject* parent)
    : ViewerPage(index, parent), m_record(record), m_style(style)
{
    auto* zoom = new ScrollView(frames.page, pagerContent);
    m_zoom = zoom;
    // Widgets clip their children: the picture needs a content area of the page's size to be seen
    // and touched at scale 1.
    zoom->setContentSize(frames.page.size());
    zoom->setDelegate(this);
    zoom->setMinimumZoomScale(1);
    zoom->setMaximumZoomScale(5);
    zoom->setDecelerationRate(0.2);
    zoom->setShowsHorizontalScrollIndicator(false);
    zoom->setShowsVerticalScrollIndicator(false);
    zoom->setNestedInOuterScrollView(true);
    zoom->show();

    auto* image = new ImageView(zoom->contentView());
    m_image = image;
    View::setFrame(image, frames.image);
    image->setBackgroundColor(Qt::black);
    image->setUserInteractionEnabled(true);
    image->setContentMode(ImageView::ContentMode::ScaleAspectFit);
    image->setFailureText(style.failedText);
    image->show();
    if (style.spinner) {
        auto* spinner = new Spinner(Spinner::White, image);
        m_spinner = spinner;
        View::setFrame(spinner, frames.spinner);
        spinner->startAnimating();
    }

    auto* singleTap = new TapGestureRecognizer(image, 1);
    auto* doubleTap = new TapGestureRecognizer(image, 2);
    singleTap->requireGestureRecognizerToFail(doubleTap);
    connect(doubleTap, &GestureRecognizer::triggered, this, &PicturePage::handleDoubleTap);
    connect(singleTap, &GestureRecognizer::triggered, this, [this] {
        if (m_image && m_image->loadState() == ImageView::LoadState::Failed)
            load(); // a picture that failed is tried again; the tap acts as usual too
        emit singleTapped(this->index());
    });
}

PicturePage::~PicturePage()
{
    if (m_image) {
        ImageLoader::shared().cancelCurrentImageLoad(m_image);
        // The page gives its decoded picture back when its viewer wants so; the other pictures stay in
        // memory, and the disk cache keeps every download.
        if (m_style.dropsDecodes) {
            for (bool fullResolution : {false, true}) {
                ImageLoadOptions options;
                options.fullResolution = fullResolution;
                ImageLoader::shared().removeFromMemoryCache(*m_image, pictureUrl(), options);
            }
        }
        m_image->setImage(QPixmap());
    }
    delete m_zoom.data();
}

QWidget* PicturePage::view() const
{
    return m_zoom;
}

ScrollView* PicturePage::zoomView() const
{
    return m_zoom;
}

ImageView* PicturePage::imageView() const
{
    return m_image;
}

Spinner* PicturePage::spinner() const
{
    return m_spinner;
}

QUrl PicturePage::pictureUrl() const
{
    return QUrl(m_record.thumb.value_or(QString()));
}

void PicturePage::load(bool ahead)
{
    if (!m_image)
        return;
    ImageLoadOptions options;
    options.progressiveDownload = m_style.progressive;
    options.fullResolution = m_fullResolution;
    options.ahead = ahead;
    // A picture already shown stays while its sharper decode is made.
    const QPixmap shown = m_image->image().isNull() ? m_style.placeholder : m_image->image();
    const QPointer<PicturePage> self(this);
    ImageLoader::shared().setImageWithURL(m_image, pictureUrl(), shown, options,
                                          [self](const QImage& image, const QString&, bool) {
                                              if (!self)
                                                  return;
                                              // A picture once whole stays so while it is decoded
                                              // again for a new size.
                                              self->m_loaded = self->m_loaded || !image.isNull();
                                              self->hideSpinner();
                                              emit self->loadEnded(self->index(), !image.isNull());
                                          });
}

void PicturePage::stopLoading()
{
    if (m_image)
        ImageLoader::shared().cancelCurrentImageLoad(m_image);
}

void PicturePage::hideSpinner()
{
    Spinner* spinner = m_spinner;
    m_spinner = nullptr;
    if (!spinner)
        return;
    spinner->stopAnimating();
    View::removeFromSuperview(spinner);
    spinner->deleteLater();
}

PicturePage::Frames PicturePage::framesFor(const ViewerGeometry& geometry, int index, bool landscape,
                                           bool relayout)
{
    return Frames{geometry.pageFrame(index, landscape), geometry.imageViewFrame(landscape),
                  geometry.spinnerFrame(landscape, relayout)};
}

void PicturePage::layout(const ViewerGeometry& geometry, bool landscape)
{
    setFrames(framesFor(geometry, index(), landscape, true));
}

void PicturePage::setFrames(const Frames& frames)
{
    if (!m_zoom)
        return;
    m_zoom->setZoomScale(1);
    View::setFrame(m_zoom, frames.page);
    m_zoom->setContentSize(frames.page.size());
    View::setFrame(m_image, frames.image);
    if (m_spinner)
        View::setFrame(m_spinner, frames.spinner);
}

void PicturePage::resetZoom(bool animated)
{
    if (m_zoom)
        m_zoom->setZoomScaleAnimated(1, animated);
}

void PicturePage::zoomed()
{
    // A picture is decoded at the size its page shows it; zoomed in, it needs every pixel. Back at
    // scale 1 a picture of the drawn size shows again: the full one drawn small breaks fine lines
    // into dashes, and it holds memory no page needs now.
    if (!m_zoom || m_image.isNull() || (m_zoom->zoomScale() > 1.0) == m_fullResolution)
        return;
    if (m_fullResolution) {
        ImageLoadOptions full;
        full.fullResolution = true;
        ImageLoader::shared().removeFromMemoryCache(*m_image, pictureUrl(), full);
    }
    m_fullResolution = !m_fullResolution;
    load();
}

QWidget* PicturePage::viewForZoomingInScrollView(ScrollView* scrollView)
{
    return scrollView && scrollView == m_zoom ? m_image.data() : nullptr;
}

void PicturePage::scrollViewDidZoom(ScrollView* scrollView)
{
    if (scrollView == m_zoom)
        zoomed();
}

void PicturePage::scrollViewWillBeginDecelerating(ScrollView*)
{
    const QScopedValueRollback<int> reporting(m_reporting, m_reporting + 1);
    emit zoomWillDecelerate();
}

void PicturePage::scrollViewDidEndDecelerating(ScrollView*)
{
    // Whatever the pager screen does now (it may release this page), the zoom view that calls stays
    // until the call has returned.
    const QScopedValueRollback<int> reporting(m_reporting, m_reporting + 1);
    emit zoomDidEndDecelerating();
}

QRectF PicturePage::zoomRectForScaleWithCenter(float scale, const QPointF& center) const
{
    const QSizeF page = m_zoom ? View::frame(m_zoom).size() : QSizeF();
    const qreal w = page.width() / scale;
    const qreal h = page.height() / scale;
    return QRectF(center.x() - w / 2, center.y() - h / 2, w, h);
}

void PicturePage::handleDoubleTap(GestureRecognizer* recognizer)
{
    if (!m_zoom || !m_image || !recognizer)
        return;
    if (m_zoom->zoomScale() > 1) {
        // Larger than any page at scale 1: the page goes back to its resting scale.
        m_zoom->zoomToRect(QRectF(0, 0, 1024, 760), true);
        return;
    }
    const float scale = float(2 * m_zoom->zoomScale());
    m_zoom->zoomToRect(zoomRectForScaleWithCenter(scale, recognizer->locationInView(m_image)), true);
}
