#pragma once

#include "viewer/PictureRecord.h"

#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QRectF>
#include <QUrl>

class GestureRecognizer;
class ImageView;
class ScrollView;
class ScrollViewDelegate;
class Spinner;

// One picture page of a viewer's pager: a zoom view holding the picture's image view, with a spinner
// and placeholder while it loads (when the viewer wants them), a single tap it reports to its owner and
// a double tap that zooms in and back. Deleting the page cancels its load and removes its views.
class PicturePage : public QObject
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
                QWidget* pagerContent, ScrollViewDelegate* scrollDelegate, QObject* parent = nullptr);
    ~PicturePage() override;

    int index() const { return m_index; }
    const PictureRecord& record() const { return m_record; }
    ScrollView* zoomView() const;
    ImageView* imageView() const;
    Spinner* spinner() const;
    QUrl pictureUrl() const;

    // Loads the picture at the size the page shows it, or with every pixel once it was zoomed into.
    // `ahead` when the page is far from the one on screen.
    void load(bool ahead = false);
    // Whether the picture is asked for with every pixel (the page is zoomed in).
    bool isFullResolution() const { return m_fullResolution; }
    // The picture arrived whole and shows: not the placeholder, not a part of it.
    bool isLoaded() const { return m_loaded; }

    // Back to scale 1 and laid out for new frames (a rotation).
    void layout(const Frames& frames);
    void resetZoom(bool animated);
    // The owner's zoom view reported a zoom: zoomed in, the page needs every pixel; back at scale 1
    // it shows its display-size decode again and lets the full one go.
    void zoomed();
    // The rectangle a double tap zooms to: the page's size divided by `scale`, centred on `center`.
    QRectF zoomRectForScaleWithCenter(float scale, const QPointF& center) const;
    void handleDoubleTap(GestureRecognizer* recognizer);

signals:
    void singleTapped(int index);
    // The page's load ended, shown (`ok`) or failed; its spinner has gone.
    void loadEnded(int index, bool ok);

private:
    void hideSpinner();

    int m_index;
    PictureRecord m_record;
    Style m_style;
    QPointer<ScrollView> m_zoom;
    QPointer<ImageView> m_image;
    QPointer<Spinner> m_spinner;
    bool m_fullResolution = false;
    bool m_loaded = false;
};
