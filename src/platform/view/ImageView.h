#pragma once

#include "platform/view/View.h"

#include <QDateTime>
#include <QImage>
#include <QList>
#include <QPixmap>
#include <QTimer>
#include <QUrl>

// A view that shows one image, scaled by its content mode, or plays a list of images as a frame
// animation. Like the phone platform's image view it lets touches through unless told otherwise.
class ImageView : public View
{
    Q_OBJECT
public:
    enum class ContentMode {
        ScaleToFill,     // stretched to the bounds
        ScaleAspectFit,  // whole image visible, proportions kept, centred (letterboxed)
        ScaleAspectFill, // bounds covered, proportions kept, centred (cropped)
    };

    explicit ImageView(QWidget* parent = nullptr);
    ImageView(const QRectF& frame, QWidget* parent = nullptr);

    QPixmap image() const { return m_image; }
    void setImage(const QPixmap& image);
    void setImage(const QImage& image);

    ContentMode contentMode() const { return m_contentMode; }
    void setContentMode(ContentMode mode);

    // Off by default: the view is transparent for the mouse, so touches reach the views beneath it.
    bool isUserInteractionEnabled() const { return m_userInteraction; }
    void setUserInteractionEnabled(bool enabled);

    // Frame animation. The frames share the duration evenly; a duration of 0 or less plays 30 frames a
    // second. A repeat count of 0 plays until stopped; after a counted run the view shows image() again.
    QList<QPixmap> animationImages() const { return m_animationImages; }
    void setAnimationImages(const QList<QPixmap>& images);
    double animationDuration() const { return m_animationDuration; }
    void setAnimationDuration(double seconds);
    int animationRepeatCount() const { return m_repeatCount; }
    void setAnimationRepeatCount(int count);
    void startAnimating();
    void stopAnimating();
    bool isAnimating() const;
    // Index into animationImages() shown now, or -1 when not animating. Follows the shared Clock.
    int currentAnimationFrame() const;

    // Where the image shown now is drawn, in the view's coordinates; empty without an image.
    QRectF imageRect() const;
    // Where an image of `imageSize` goes inside `bounds` under `mode`.
    static QRectF contentRect(ContentMode mode, const QSizeF& imageSize, const QRectF& bounds);

    QSize sizeHint() const override;

    // Which load of the image loader the view waits for (0: none). The loader asks for every row
    // a table builds, so it is kept here rather than in a property looked up by name.
    quint64 loadToken() const { return m_loadToken; }
    void setLoadToken(quint64 token) { m_loadToken = token; }

    // Where the image loader's loads into this view stand. Failed means failed for good: the last load
    // ended without a picture and the view shows none of its address (a sharper decode of a picture
    // already shown that fails leaves it Shown). Set by the loader; a new load makes it Loading again.
    enum class LoadState {
        None,    // never loaded, or the load was cancelled before any picture showed
        Loading, // a load runs and no picture of its address shows yet
        Shown,   // a picture of the address shows
        Failed,  // the load ended without a picture
    };
    LoadState loadState() const { return m_loadState; }
    // The address whose picture the view shows (empty when it shows none, or a placeholder).
    QUrl shownUrl() const { return m_shownUrl; }
    void setLoadState(LoadState state, const QUrl& shownUrl);
    // A short line drawn in the middle of the view while its load has failed (empty: none).
    QString failureText() const { return m_failureText; }
    void setFailureText(const QString& text);

signals:
    void loadStateChanged(ImageView::LoadState state);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void paintImage();
    double effectiveDuration() const;
    qint64 elapsedMs() const;
    QPixmap displayedPixmap() const;

    QPixmap m_image;
    ContentMode m_contentMode = ContentMode::ScaleToFill;
    bool m_userInteraction = false;

    QList<QPixmap> m_animationImages;
    double m_animationDuration = 0;
    int m_repeatCount = 0;
    bool m_animating = false;
    QDateTime m_animationStart;
    quint64 m_animationRun = 0; // bumped on every start and stop: a stale end-of-run call does nothing
    // Only drives repainting; which frame shows is computed from the Clock.
    QTimer m_repaintTimer;
    quint64 m_loadToken = 0;
    LoadState m_loadState = LoadState::None;
    QUrl m_shownUrl;
    QString m_failureText;
};
