#pragma once

#include "data/DetailedItem.h"
#include "platform/net/HttpRequestDelegate.h"
#include "platform/view/ScrollViewDelegate.h"
#include "platform/view/ViewController.h"
#include "viewer/ViewerGeometry.h"

#include <QHash>
#include <QList>
#include <QPixmap>
#include <QPointer>
#include <QSet>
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

// The album viewer: requests one album, builds a page per picture side by side in a horizontal pager
// (picture pages with zoom, web pages, and the end-of-album page when the album shows one), describes
// the current picture in its caption and leaves by its return button or a drag past the last page.
class DetailedViewController : public ViewController, public HttpRequestDelegate, public ScrollViewDelegate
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

    // Values of the picture the caption describes, kept for sharing and the single tap.
    QString ids;
    QString jianjieFenxiang;
    QString sheyingFenxiang;
    QString lenspostlinkFenxiang;
    QString picUrlf;
    QString adUrl;

    // Outlets.
    QPointer<View> bottomView;
    QPointer<Label> biaoti;
    QPointer<RichTextView> jianjie;
    QPointer<ImageButton> returnButton;
    QPointer<ScrollView> picScrollView;
    QPointer<ImageButton> shareButton;
    QPointer<ImageView> logoImage;
    QPointer<ImageButton> csButton;
    QPointer<Label> pageCount;
    QPointer<ImageButton> saveButton;
    QPointer<ImageButton> shoucangButton;
    QPointer<View> choutiView;
    QPointer<ImageButton> choutiButton;
    QPointer<ImageButton> shareButton2;
    QPointer<ImageButton> saveButton2;
    QPointer<ImageButton> shoucangButton2;
    QPointer<Label> csText;

    // State.
    QPointer<WaitView> waitA;
    std::shared_ptr<HttpRequest> picListRequest;
    QList<DetailedItem> picListArray;
    QPixmap bigwait;
    bool hengPing = false;
    bool lockScren = false;
    float dangqiantu = 0;
    bool topAndBottomIsHidden = false;
    bool topAndBottomIsHiddens = false;
    bool choutiOpen = false;
    bool shoucangButtonSelect = false;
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
    void settingImageView(qint64 index);
    // Loads page `index`'s picture at the size the page shows it, or every pixel of it; `ahead` when
    // the page is far from the one on screen.
    void loadPicture(qint64 index, bool fullResolution, bool ahead = false);
    // Loads every page's picture: `current` first, then, once it has ended, its neighbours and the rest
    // in order.
    void loadPicturesNearestFirst(int current);
    // A page's picture load has ended (shown or failed).
    void pictureLoadEnded(qint64 index);
    // Whether page `index`'s picture has been asked for at full resolution (it was zoomed in).
    bool isFullResolution(int index) const { return m_fullResolution.contains(index); }
    void createJh(qint64 index);
    void HiddenJh(qint64 index);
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

    // Bars and actions: this viewer calls them at its moments; what they do comes with the bars,
    // drawer and actions of the viewers.
    void settingBottomView();
    void settingChoutiView();
    void settingChoutiButton();
    void showHomeButton();
    virtual void closeText_ad();
    virtual void huanYuanWenZiZhuangTai();
    virtual void tiaozhengChouti();
    virtual void choutiKaiGuan();
    virtual void xianshiYincangTopBottom();
    virtual void settingShareButton();
    virtual void settingSaveButton();
    virtual void settingShouccangButton();
    virtual void shibieShoucang();

    // Whether the viewer has been left (gohome ran).
    bool isLeaving() const { return m_leaving; }
    // The pitch and frames for the screen as it is now.
    ViewerGeometry geometry() const;
    int pageCountWithEndPage() const;
    bool hasEndPage() const;

signals:
    // The viewer opens the in-app browser for `address` (pushed when the viewer is in a navigation stack).
    void browserRequested(const QString& address);

private:
    void loadOutlets();
    void pushBrowser(const QString& address);
    void setBarsAlpha(qreal alpha, bool landscape);

    DetailedViewControllerDelegate* m_delegate = nullptr;
    QPointer<QObject> m_delegateObject;
    bool m_delegateIsObject = false;
    bool m_leaving = false;
    bool m_captionAttached = false;
    bool m_builtWebPages = false;
    bool m_buildingAllPages = false;
    bool m_picturesRequested = false;
    QSet<int> m_fullResolution;
    // The load the others wait for, and the pages whose loads follow it.
    int m_firstLoad = -1;
    struct LaterLoad
    {
        int index = 0;
        bool ahead = false;
    };
    QList<LaterLoad> m_laterLoads;

    void startLaterLoads();
    void customEvent(QEvent* event) override;

    QHash<int, QPointer<ScrollView>> m_zoomViews;
    QHash<int, QPointer<ImageView>> m_imageViews;
    QHash<int, QPointer<Spinner>> m_spinners;
    QHash<int, QPointer<WebView>> m_webPages;
};
