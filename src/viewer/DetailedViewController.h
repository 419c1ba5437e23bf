#pragma once

#include "platform/net/HttpRequestDelegate.h"
#include "viewer/AlbumRecords.h"
#include "viewer/PicturePage.h"
#include "viewer/PictureViewerController.h"
#include "viewer/ViewerGeometry.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QPixmap>
#include <QPointer>
#include <QString>

#include <memory>

class GestureRecognizer;
class HttpRequest;
class ImageButton;
class ImageView;
class Label;
class RichTextView;
class ScrollView;
class Spinner;
class View;
class WaitView;
class WebView;
class DetailedViewControllerDelegate;
class PageStrip;

// The album viewer: requests one album, lays out a page per picture side by side in a horizontal pager
// (picture pages with zoom, web pages, and the end-of-album page when the album shows one) with views
// only for the pages near the current one, describes
// the current picture in its caption and leaves by its return button or a drag past the last page.
class DetailedViewController : public PictureViewerController, public HttpRequestDelegate
{
    Q_OBJECT
public:
    explicit DetailedViewController(QObject* parent = nullptr);
    ~DetailedViewController() override;

    // Set by the screen that opens the viewer, before it is pushed.
    QString albumid;
    QString adshow;
    QString laiyuanString;
    // Not owned; told showAde when the viewer is left. A delegate that is a QObject is skipped once it
    // has gone.
    void setDelegate(DetailedViewControllerDelegate* delegate);
    DetailedViewControllerDelegate* delegate() const;

    // Values of the picture the caption describes kept by this viewer alone, for sharing and the
    // single tap.
    QString sheyingFenxiang;
    QString lenspostlinkFenxiang;
    QString adUrl;

    // Outlets of this viewer alone.
    QPointer<RichTextView> jianjie;
    QPointer<ImageButton> csButton;
    QPointer<Label> csText;

    // State.
    std::shared_ptr<HttpRequest> picListRequest;
    AlbumRecords picListArray;
    QPixmap bigwait;
    qint64 space = 8;
    // The end-of-album page, and the zoom view and image view built last.
    QPointer<WebView> eAdWebView;
    QPointer<ScrollView> xScrollview;
    QPointer<ImageView> imageView;

    // Page views by index, one registry per kind: found again without tags, so any album length works.
    ScrollView* zoomViewAt(int index) const;
    ImageView* imageViewAt(int index) const;
    Spinner* spinnerAt(int index) const;
    WebView* webPageAt(int index) const;
    PicturePage* pageAt(int index) const override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    bool shouldAutorotate() override;
    int supportedInterfaceOrientations() override;
    bool shouldAutorotateToInterfaceOrientation(DeviceProfile::Orientation orientation) override;
    void willAnimateRotationToInterfaceOrientationDuration(DeviceProfile::Orientation orientation,
                                                           double seconds) override;
    void didRotateFromInterfaceOrientation(DeviceProfile::Orientation from) override;
    void didReceiveMemoryWarning() override;

    void requestStarted(HttpRequest* request) override;
    void requestFinished(HttpRequest* request) override;
    void requestFailed(HttpRequest* request) override;

    void scrollViewWillBeginDecelerating(ScrollView* scrollView) override;
    void scrollViewDidEndDecelerating(ScrollView* scrollView) override;
    void scrollViewDidEndScrollingAnimation(ScrollView* scrollView) override;
    void scrollViewDidEndDraggingWillDecelerate(ScrollView* scrollView, bool decelerate) override;
    QWidget* viewForZoomingInScrollView(ScrollView* scrollView) override;
    void scrollViewDidZoom(ScrollView* scrollView) override;

    // The album viewer's own operations.
    void loadUserSetting();
    void chongshiView();
    void AddCsText();
    void csButtonClick();
    void requestPicList();
    void createpicScrollView();
    void bujuPic();
    void tiaozhengPingmu();
    void tiaozhengPicScrollView();
    void tiaozhengLogo();
    void tiaozhengCs_S();
    void tiaozhengCs_H();
    void createReturnButton();
    void gohome();
    void stopImageLoads();
    void shifang(qint64 index);
    void kantuJiaJia();
    void writeKantushu();
    qint64 loadDefaultsForKey(const QString& key) const;

    // Pages.
    void settingXSxrollviewWithI(qint64 index);
    // Loads page `index`'s picture; `ahead` when the page is far from the one on screen.
    void loadPicture(qint64 index, bool ahead = false);
    // Starts every built page's load: `current` first, then its neighbours, then the farther ones.
    void loadPicturesNearestFirst(int current, bool currentStarted = false);
    // Whether page `index`'s picture has been asked for at full resolution (it was zoomed in).
    bool isFullResolution(int index) const { return pageAt(index) && pageAt(index)->isFullResolution(); }
    void web_insertForI(qint64 index, const QString& url);
    void eAd();
    void tiaozhengXSxrollview();
    void tiaozhengImageView();
    void tiaozhengweb_insert();
    void removeWebInsert();
    void handleDoubleTap(GestureRecognizer* recognizer);
    QRectF zoomRectForScaleWithCenter(float scale, const QPointF& center) const;
    void openAdUrl();

    // Caption.
    void shouJianjie();
    void settingJianjie();
    // Answers whether the caption may follow a link; web and mail links open in the in-app browser.
    bool captionShouldStartLoad(const QUrl& url, const QString& scheme, int navigationType);

    // Whether the viewer has been left (gohome ran).
    bool isLeaving() const { return m_leaving; }
    int pageCountWithEndPage() const;
    bool hasEndPage() const;

signals:
    // The viewer opens the in-app browser for `address` (pushed when the viewer is in a navigation stack).
    void browserRequested(const QString& address);

protected:
    Texts texts() const override;
    qreal gap() const override { return qreal(space); }
    int recordCount() const override { return int(picListArray.size()); }
    bool endPageIsCurrent() const override;
    bool favouriteState(int index) override;
    bool setFavourite(int index, bool favourite) override;
    ShareTexts::Content shareContent() const override;
    bool observesShareViews() const override { return true; }
    bool isClosed() const override { return m_leaving; }

private:
    void loadOutlets();
    // The failed state: wait view gone, retry button shown (a retry's wait view first shows a frame).
    void showRetry();
    void pushBrowser(const QString& address);

    DetailedViewControllerDelegate* m_delegate = nullptr;
    QPointer<QObject> m_delegateObject;
    bool m_delegateIsObject = false;
    bool m_leaving = false;
    bool m_captionAttached = false;
    bool m_builtWebPages = false;
    bool m_picturesRequested = false;
    QDateTime m_waitShownUntil;
    PicturePage* buildPage(int index);
    // Builds the picture and web pages near `current` and releases the far ones; new pictures load
    // nearest first.
    void settlePages(int current);
    void settleWebPages(int current);
    void releaseWebPage(int index);
    PicturePage::Frames pageFrames(int index, bool relayout) const;

    PageStrip* m_strip;
    QHash<int, QPointer<WebView>> m_webPages;
};
