#include "viewer/DetailedViewController.h"

#include "data/UserDefaultsKeys.h"
#include "data/UserSetting.h"
#include "platform/core/Application.h"
#include "platform/core/Bundle.h"
#include "platform/core/DeviceProfile.h"
#include "platform/core/UserDefaults.h"
#include "platform/net/HttpRequest.h"
#include "platform/net/ImageLoader.h"
#include "platform/view/ImageButton.h"
#include "platform/view/ImageView.h"
#include "platform/view/Images.h"
#include "platform/view/Label.h"
#include "platform/view/LayoutResource.h"
#include "platform/view/NavigationController.h"
#include "platform/view/RichTextView.h"
#include "platform/view/ScrollView.h"
#include "platform/view/Spinner.h"
#include "platform/view/TapGestureRecognizer.h"
#include "platform/view/Transition.h"
#include "platform/view/View.h"
#include "platform/web/WebView.h"
#include "settings/BuildSettings.h"
#include "ui/OpenUrlViewController.h"
#include "ui/ToastView.h"
#include "ui/WaitView.h"
#include "viewer/AlbumAnswer.h"
#include "viewer/CaptionHtml.h"
#include "viewer/DetailedViewControllerDelegate.h"
#include "viewer/PagerRules.h"

#include <QCoreApplication>
#include <QEvent>

#include <utility>

namespace {
constexpr int kImageViewTag = 10000;
constexpr int kZoomViewTag = 11000;
constexpr int kSpinnerTag = 20000;
constexpr int kWebPageTag = 40000;
constexpr int kEndPageTag = 19999;
// A memory warning gives up the web pages of this many first slots.
constexpr int kWebPagesGivenUp = 30;
// Entry and exit slides.
constexpr double kSlideSeconds = 0.3;
const auto kStartLaterLoads = QEvent::Type(QEvent::User + 1);

QString looked(const char16_t* text)
{
    return Bundle::localizedString(QString::fromUtf16(text));
}

template <typename T> T* lookUp(const QHash<int, QPointer<T>>& registry, int index)
{
    const auto it = registry.constFind(index);
    return it == registry.constEnd() ? nullptr : it->data();
}
} // namespace

DetailedViewController::DetailedViewController(QObject* parent) : ViewController(parent) {}

DetailedViewController::~DetailedViewController()
{
    // Nothing of a late answer may reach a screen that is going away.
    if (picListRequest)
        picListRequest->clearDelegatesAndCancel();
    for (qint64 i = 0; i < picListArray.size(); ++i)
        shifang(i);
    if (m_builtWebPages)
        WebView::clearCache();
}

void DetailedViewController::setDelegate(DetailedViewControllerDelegate* delegate)
{
    m_delegate = delegate;
    m_delegateObject = dynamic_cast<QObject*>(delegate);
    m_delegateIsObject = m_delegateObject;
}

DetailedViewControllerDelegate* DetailedViewController::delegate() const
{
    if (m_delegateIsObject && !m_delegateObject)
        return nullptr;
    return m_delegate;
}

ScrollView* DetailedViewController::zoomViewAt(int index) const
{
    return lookUp(m_zoomViews, index);
}

ImageView* DetailedViewController::imageViewAt(int index) const
{
    return lookUp(m_imageViews, index);
}

Spinner* DetailedViewController::spinnerAt(int index) const
{
    return lookUp(m_spinners, index);
}

WebView* DetailedViewController::webPageAt(int index) const
{
    return lookUp(m_webPages, index);
}

ViewerGeometry DetailedViewController::geometry() const
{
    return ViewerGeometry::current(qreal(space));
}

bool DetailedViewController::hasEndPage() const
{
    return adshow == QLatin1String("YES");
}

int DetailedViewController::pageCountWithEndPage() const
{
    return int(picListArray.size()) + (hasEndPage() ? 1 : 0);
}

// ---- Loading ------------------------------------------------------------------------------------

void DetailedViewController::loadOutlets()
{
    // The pager and the caption are classes of their own in the viewer's layout.
    static const bool registered = [] {
        LayoutResource::registerClass(QStringLiteral("ScrollView"),
                                      [](const QJsonObject&) -> QWidget* { return new ScrollView(); });
        LayoutResource::registerClass(QStringLiteral("RichTextView"),
                                      [](const QJsonObject&) -> QWidget* { return new RichTextView(); });
        return true;
    }();
    Q_UNUSED(registered)

    const LayoutResource::Result layout =
        LayoutResource::load(QStringLiteral("DetailedViewController"), this);
    QWidget* root = view();
    for (QWidget* object : layout.topLevelObjects) {
        View::addSubview(root, object);
        if (!View::isHidden(object))
            object->show();
    }
    bottomView = layout.outlet<View>(QStringLiteral("bottomView"));
    biaoti = layout.outlet<Label>(QStringLiteral("biaoti"));
    jianjie = layout.outlet<RichTextView>(QStringLiteral("jianjie"));
    returnButton = layout.outlet<ImageButton>(QStringLiteral("returnButton"));
    picScrollView = layout.outlet<ScrollView>(QStringLiteral("picScrollView"));
    shareButton = layout.outlet<ImageButton>(QStringLiteral("shareButton"));
    logoImage = layout.outlet<ImageView>(QStringLiteral("logoImage"));
    csButton = layout.outlet<ImageButton>(QStringLiteral("csButton"));
    pageCount = layout.outlet<Label>(QStringLiteral("pageCount"));
    saveButton = layout.outlet<ImageButton>(QStringLiteral("saveButton"));
    shoucangButton = layout.outlet<ImageButton>(QStringLiteral("shoucangButton"));
    choutiView = layout.outlet<View>(QStringLiteral("choutiView"));
    choutiButton = layout.outlet<ImageButton>(QStringLiteral("choutiButton"));
    shareButton2 = layout.outlet<ImageButton>(QStringLiteral("shareButton2"));
    saveButton2 = layout.outlet<ImageButton>(QStringLiteral("saveButton2"));
    shoucangButton2 = layout.outlet<ImageButton>(QStringLiteral("shoucangButton2"));
}

void DetailedViewController::viewDidLoad()
{
    ViewController::viewDidLoad();
    // The push itself is not animated: the viewer slides in from the right, over the list as it was
    // (taken before the bars go).
    if (NavigationController* stack = navigationController())
        Transition::moveIn(stack->view(), kSlideSeconds);
    auto* root = qobject_cast<View*>(view());
    if (root)
        root->setBackgroundColor(Qt::black);
    if (NavigationController* stack = navigationController())
        stack->setNavigationBarHidden(true);
    if (Application* app = Application::shared())
        app->setStatusBarHidden(true);
    const ViewerGeometry g = geometry();
    View::setFrame(view(), QRectF(QPointF(0, 0), g.screen()));
    loadOutlets();

    space = 8;
    loadUserSetting();
    chongshiView();

    topAndBottomIsHiddens = false;
    waitA = new WaitView(this);
    View::setHidden(csButton, true);
    View::setFrame(csButton, QRectF(0, 0, 320, 320));
    View::setCenter(csButton, QPointF(g.screen().width() / 2, g.screen().height() / 2));
    picListArray.clear();
    bigwait = Images::imageNamed(QStringLiteral("blacknopic"));
    hengPing = false;
    dangqiantu = 0;
    choutiOpen = false;
    shoucangButtonSelect = false;

    settingBottomView();
    settingJianjie();
    settingShareButton();
    settingSaveButton();
    settingShouccangButton();
    settingChoutiView();
    settingChoutiButton();
    for (QWidget* button : {static_cast<QWidget*>(shareButton), static_cast<QWidget*>(saveButton),
                            static_cast<QWidget*>(shoucangButton)})
        View::setHidden(button, true);

    requestPicList();
    createReturnButton();
    kantuJiaJia();
}

void DetailedViewController::viewWillAppear(bool animated)
{
    ViewController::viewWillAppear(animated);
    if (Application* app = Application::shared())
        app->setStatusBarHidden(true);
    if (NavigationController* stack = navigationController())
        stack->setNavigationBarHidden(true);
    m_captionAttached = true;
}

void DetailedViewController::viewDidAppear(bool animated)
{
    ViewController::viewDidAppear(animated);
    // Arrow keys and Page Up/Down turn the pages.
    if (picScrollView)
        picScrollView->setFocus();
}

void DetailedViewController::viewWillDisappear(bool animated)
{
    ViewController::viewWillDisappear(animated);
    if (Application* app = Application::shared())
        app->setStatusBarHidden(false);
    if (NavigationController* stack = navigationController())
        stack->setNavigationBarHidden(false);
    m_captionAttached = false;
}

void DetailedViewController::loadUserSetting()
{
    if (UserSetting::exists()) {
        topAndBottomIsHidden = !UserSetting::landscapeBarsShown();
        lockScren = UserSetting::rotationLocked();
    } else {
        topAndBottomIsHidden = false;
        lockScren = false;
    }
}

void DetailedViewController::chongshiView()
{
    connect(csButton, &ImageButton::touchUpInside, this, &DetailedViewController::csButtonClick);
    AddCsText();
}

void DetailedViewController::AddCsText()
{
    csText = new Label(QRectF(0, 180, 320, 140), csButton);
    csText->setTextColor(Qt::white);
    csText->setTextAlignment(Qt::AlignCenter);
    csText->setText(looked(u"点击重新加载!"));
    csText->show();
}

void DetailedViewController::csButtonClick()
{
    requestPicList();
}

// ---- The album request --------------------------------------------------------------------------

qint64 DetailedViewController::loadDefaultsForKey(const QString& key) const
{
    return UserDefaults::standardUserDefaults()->integerForKey(key);
}

void DetailedViewController::requestPicList()
{
    if (m_leaving)
        return;
    waitA->waitingStartAddView(looked(u"加载中..."), view());
    const bool jianti = loadDefaultsForKey(UserDefaultsKeys::jianti()) != 0;
    // One album request at a time: a retry replaces the one before, which then reports nothing.
    if (picListRequest)
        picListRequest->clearDelegatesAndCancel();
    picListRequest = HttpRequest::create(AlbumAnswer::albumUrl(BuildSettings::serverUrl(), albumid, jianti));
    picListRequest->setDelegate(this);
    picListRequest->setTimeOutSeconds(30);
    picListRequest->startAsynchronous();
}

void DetailedViewController::requestStarted(HttpRequest* request)
{
    if (!picListRequest || request != picListRequest.get())
        return;
    View::setHidden(csButton, true);
}

void DetailedViewController::requestFinished(HttpRequest* request)
{
    if (m_leaving || !picListRequest || request != picListRequest.get())
        return;
    const AlbumAnswer::Result answer = AlbumAnswer::read(request->responseData());
    switch (answer.outcome) {
    case AlbumAnswer::Outcome::Unreadable:
        waitA->waitingStop();
        View::setHidden(csButton, false);
        return;
    case AlbumAnswer::Outcome::NoPictures:
        waitA->waitingStop();
        ToastView::toastInViewWithText(view(), looked(u"无图片"));
        return;
    case AlbumAnswer::Outcome::Pictures:
        break;
    }
    // A retry comes only after a failure, so the list is empty here: an answer is never merged.
    picListArray = answer.records;
    createpicScrollView();
    waitA->waitingStop();
    for (QWidget* button : {static_cast<QWidget*>(shareButton), static_cast<QWidget*>(saveButton),
                            static_cast<QWidget*>(shoucangButton)})
        View::setHidden(button, false);
    if (!picListArray.isEmpty())
        shibieShoucang();
    shouJianjie();
}

void DetailedViewController::requestFailed(HttpRequest* request)
{
    if (m_leaving || !picListRequest || request != picListRequest.get())
        return;
    waitA->waitingStop();
    View::setHidden(csButton, false);
}

// ---- Pager and pages ----------------------------------------------------------------------------

void DetailedViewController::createpicScrollView()
{
    const ViewerGeometry g = geometry();
    const QRectF frame = QRectF(0, 0, g.viewSize(hengPing).width() + space, g.screen().height());
    View::setFrame(picScrollView, frame);
    picScrollView->setContentSize(
        g.pagerContentSize(int(picListArray.size()), hasEndPage(), frame.height(), hengPing));
    picScrollView->setShowsHorizontalScrollIndicator(false);
    picScrollView->setPagingEnabled(true);
    picScrollView->setDelegate(this);
    bujuPic();
}

void DetailedViewController::bujuPic()
{
    const int current = int(dangqiantu);
    bool loading = false;
    // Built out of sight and shown together: each page shown into a visible pager would be laid out,
    // announced and hit-tested on its own.
    QWidget* content = picScrollView->contentView();
    content->hide();
    m_buildingAllPages = true;
    for (qint64 i = 0; i < picListArray.size(); ++i) {
        const DetailedItem& record = picListArray.at(i);
        if (record.type() == QStringLiteral("web"))
            web_insertForI(i, record.weburl().value_or(QString()));
        else if (record.type() == QStringLiteral("pic"))
            settingXSxrollviewWithI(i);
        // The current picture starts loading as soon as its page exists, while the other pages are
        // built; the others follow once it has ended, which is never before this loop is over.
        if (i == current && imageViewAt(current)) {
            loadPicturesNearestFirst(current);
            loading = true;
        }
    }
    m_buildingAllPages = false;
    content->show();
    if (!loading)
        loadPicturesNearestFirst(current);
    if (hasEndPage())
        eAd();
}

void DetailedViewController::settingXSxrollviewWithI(qint64 index)
{
    const ViewerGeometry g = geometry();
    const QRectF frame = g.pageFrame(int(index), hengPing);
    auto* zoom = new ScrollView(frame, picScrollView->contentView());
    xScrollview = zoom;
    // Widgets clip their children: the picture needs a content area of the page's size to be seen
    // and touched at scale 1.
    zoom->setContentSize(frame.size());
    zoom->setDelegate(this);
    zoom->setMinimumZoomScale(1);
    zoom->setMaximumZoomScale(5);
    zoom->setDecelerationRate(0.2);
    zoom->setShowsHorizontalScrollIndicator(false);
    zoom->setShowsVerticalScrollIndicator(false);
    zoom->setNestedInOuterScrollView(true);
    if (index < 1000)
        View::setTag(zoom, kZoomViewTag + int(index));
    m_zoomViews.insert(int(index), zoom);
    zoom->show();
    settingImageView(index);
}

void DetailedViewController::settingImageView(qint64 index)
{
    ScrollView* zoom = zoomViewAt(int(index));
    if (!zoom || index < 0 || index >= picListArray.size())
        return;
    const DetailedItem& record = picListArray.at(index);
    const ViewerGeometry g = geometry();
    auto* image = new ImageView(zoom->contentView());
    imageView = image;
    m_imageViews.insert(int(index), image);
    createJh(index);
    View::setFrame(image, g.imageViewFrame(hengPing));
    image->setBackgroundColor(Qt::black);
    image->setUserInteractionEnabled(true);
    image->setContentMode(ImageView::ContentMode::ScaleAspectFit);
    if (index < 1000)
        View::setTag(image, kImageViewTag + int(index));
    image->show();

    // While all pages are built at once, their loads start afterwards, nearest to the current page
    // first.
    if (!m_buildingAllPages)
        loadPicture(index, false);

    auto* singleTap = new TapGestureRecognizer(image, 1);
    auto* doubleTap = new TapGestureRecognizer(image, 2);
    singleTap->requireGestureRecognizerToFail(doubleTap);
    connect(doubleTap, &GestureRecognizer::triggered, this, &DetailedViewController::handleDoubleTap);
    // The single tap's action is fixed now: a picture with an address opens it, any other toggles
    // the bars.
    if (record.copyright() == QString())
        connect(singleTap, &GestureRecognizer::triggered, this,
                &DetailedViewController::xianshiYincangTopBottom);
    else
        connect(singleTap, &GestureRecognizer::triggered, this, &DetailedViewController::openAdUrl);
}

void DetailedViewController::loadPicture(qint64 index, bool fullResolution, bool ahead)
{
    ImageView* image = imageViewAt(int(index));
    if (!image || index < 0 || index >= picListArray.size())
        return;
    const QPointer<DetailedViewController> self(this);
    ImageLoadOptions options;
    options.progressiveDownload = true;
    // A picture once zoomed into keeps every pixel.
    options.fullResolution = fullResolution || m_fullResolution.contains(int(index));
    options.ahead = ahead;
    // A picture already shown stays while its sharper decode is made.
    const QPixmap shown = image->image().isNull() ? bigwait : image->image();
    ImageLoader::shared().setImageWithURL(image, QUrl(picListArray.at(index).thumb().value_or(QString())),
                                          shown, options, [self, index](const QImage&, const QString&, bool) {
                                              if (self)
                                                  self->pictureLoadEnded(index);
                                          });
}

void DetailedViewController::loadPicturesNearestFirst(int current)
{
    // The current picture loads alone, so neither its download nor its decode nor its hand-back waits
    // behind the others however long the album; once it has ended its neighbours and then the rest
    // follow, in that order (the loader starts downloads in the order they are asked for). The rest are
    // loaded ahead of being seen: in the image memory cache they never push out the pictures around
    // the current one, which a return to the album shows first.
    const int n = int(picListArray.size());
    m_picturesRequested = true;
    m_laterLoads.clear();
    for (int i : {current - 1, current + 1}) {
        if (i >= 0 && i < n)
            m_laterLoads.append({i, false});
    }
    for (int i = 0; i < n; ++i) {
        if (i < current - 1 || i > current + 1)
            m_laterLoads.append({i, true});
    }
    m_firstLoad = imageViewAt(current) ? current : -1;
    if (m_firstLoad >= 0)
        loadPicture(current, false);
    else
        startLaterLoads();
}

void DetailedViewController::pictureLoadEnded(qint64 index)
{
    HiddenJh(index);
    if (index != m_firstLoad)
        return;
    // The others start once the picture just shown has been drawn: the window's repaint is queued at
    // low priority, and this comes after it.
    m_firstLoad = -1;
    QCoreApplication::postEvent(this, new QEvent(kStartLaterLoads), Qt::LowEventPriority);
}

void DetailedViewController::customEvent(QEvent* event)
{
    if (event->type() == kStartLaterLoads)
        startLaterLoads();
    else
        ViewController::customEvent(event);
}

void DetailedViewController::startLaterLoads()
{
    m_firstLoad = -1;
    const QList<LaterLoad> order = std::exchange(m_laterLoads, {});
    for (const LaterLoad& later : order)
        loadPicture(later.index, false, later.ahead);
}

void DetailedViewController::scrollViewDidZoom(ScrollView* scrollView)
{
    // A picture is decoded at the size its page shows it; zoomed in, it needs every pixel. Once
    // decoded in full it stays so: back at scale 1 the full picture simply shows smaller.
    if (!scrollView || scrollView == picScrollView || scrollView->zoomScale() <= 1.0)
        return;
    const int index = m_zoomViews.key(scrollView, -1);
    if (index < 0 || m_fullResolution.contains(index))
        return;
    m_fullResolution.insert(index);
    loadPicture(index, true);
}

void DetailedViewController::createJh(qint64 index)
{
    ImageView* image = imageViewAt(int(index));
    if (!image)
        return;
    auto* spinner = new Spinner(Spinner::White, image);
    View::setFrame(spinner, geometry().spinnerFrame(hengPing, false));
    if (index < 1000)
        View::setTag(spinner, kSpinnerTag + int(index));
    m_spinners.insert(int(index), spinner);
    spinner->startAnimating();
}

void DetailedViewController::HiddenJh(qint64 index)
{
    Spinner* spinner = spinnerAt(int(index));
    m_spinners.remove(int(index));
    if (!spinner)
        return;
    spinner->stopAnimating();
    spinner->deleteLater();
    View::removeFromSuperview(spinner);
}

void DetailedViewController::web_insertForI(qint64 index, const QString& url)
{
    auto* page = new WebView(geometry().pageFrame(int(index), hengPing), picScrollView->contentView());
    if (index < 1000)
        View::setTag(page, kWebPageTag + int(index));
    m_webPages.insert(int(index), page);
    m_builtWebPages = true;
    page->show();
    // Only web addresses load; anything else leaves an empty page.
    if (CaptionHtml::isWebAddress(url))
        page->loadRequest(QUrl(url.trimmed()));
}

void DetailedViewController::eAd()
{
    const ViewerGeometry g = geometry();
    auto* page =
        new WebView(g.endPageFrame(int(picListArray.size()), hengPing), picScrollView->contentView());
    eAdWebView = page;
    m_builtWebPages = true;
    page->setAutoFillBackground(true);
    QPalette palette = page->palette();
    palette.setColor(QPalette::Window, Qt::black);
    page->setPalette(palette);
    View::setTag(page, kEndPageTag);
    page->show();
    page->loadRequest(QUrl(BuildSettings::serverUrl() + QStringLiteral("/mbpreview/index.php")));
}

QWidget* DetailedViewController::viewForZoomingInScrollView(ScrollView* scrollView)
{
    if (!scrollView || scrollView == picScrollView)
        return nullptr;
    const QList<QWidget*> children =
        scrollView->contentView()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (QWidget* child : children) {
        if (auto* image = qobject_cast<ImageView*>(child))
            return image;
    }
    return nullptr;
}

void DetailedViewController::handleDoubleTap(GestureRecognizer* recognizer)
{
    auto* image = qobject_cast<ImageView*>(recognizer ? recognizer->view() : nullptr);
    if (!image)
        return;
    const int index = m_imageViews.key(image, -1);
    ScrollView* zoom = zoomViewAt(index);
    if (!zoom)
        return;
    if (zoom->zoomScale() > 1) {
        // Larger than any page at scale 1: the page goes back to its resting scale.
        zoom->zoomToRect(QRectF(0, 0, 1024, 760), true);
        return;
    }
    const float scale = float(2 * zoom->zoomScale());
    zoom->zoomToRect(zoomRectForScaleWithCenter(scale, recognizer->locationInView(image)), true);
}

QRectF DetailedViewController::zoomRectForScaleWithCenter(float scale, const QPointF& center) const
{
    // Every zoom view has the page's size; the last built one stands for all.
    const QSizeF page = xScrollview ? View::frame(xScrollview).size() : geometry().viewSize(hengPing);
    const qreal w = page.width() / scale;
    const qreal h = page.height() / scale;
    return QRectF(center.x() - w / 2, center.y() - h / 2, w, h);
}

void DetailedViewController::openAdUrl()
{
    // Only web addresses open; the server's other values do nothing.
    if (CaptionHtml::isWebAddress(adUrl))
        pushBrowser(adUrl.trimmed());
}

void DetailedViewController::pushBrowser(const QString& address)
{
    if (m_leaving)
        return;
    emit browserRequested(address);
    OpenUrlViewController::pushOnto(navigationController(), address);
}

// ---- Settled pages and drags --------------------------------------------------------------------

void DetailedViewController::scrollViewWillBeginDecelerating(ScrollView*)
{
    if (choutiOpen)
        choutiKaiGuan();
}

void DetailedViewController::scrollViewDidEndDecelerating(ScrollView*)
{
    if (m_leaving || !picScrollView)
        return;
    shouJianjie();
    const qreal pitch = geometry().pitch(hengPing);
    const int n = int(picListArray.size());
    const qreal x = picScrollView->contentOffset().x();
    const int page = pitch > 0 ? qRound(x / pitch) : 0;
    const std::optional<QString> type =
        page >= 0 && page < n ? picListArray.at(page).type() : std::optional<QString>();
    const PagerRules::Settled settled = PagerRules::settle(
        x, pitch, n, hasEndPage(), hengPing, type, hengPing ? topAndBottomIsHidden : topAndBottomIsHiddens);
    dangqiantu = float(settled.current);
    if (settled.showHomeButton)
        showHomeButton();
    closeText_ad();
    for (int neighbour : {settled.page - 1, settled.page + 1}) {
        if (ScrollView* zoom = zoomViewAt(neighbour))
            zoom->setZoomScaleAnimated(1, true);
    }
    if (settled.bars == PagerRules::Bars::Hide)
        setBarsAlpha(0, hengPing);
    else if (settled.bars == PagerRules::Bars::Show)
        setBarsAlpha(1, hengPing);
    if (settled.refreshFavourite)
        shibieShoucang();
}

void DetailedViewController::setBarsAlpha(qreal alpha, bool landscape)
{
    // Coming back from a web page the logo returns only in portrait; it leaves in both.
    if (logoImage && (alpha == 0 || !landscape))
        View::setAlpha(logoImage, alpha);
    for (QWidget* view : {static_cast<QWidget*>(bottomView), static_cast<QWidget*>(shareButton),
                          static_cast<QWidget*>(saveButton), static_cast<QWidget*>(shoucangButton),
                          static_cast<QWidget*>(choutiView), static_cast<QWidget*>(choutiButton)}) {
        if (view)
            View::setAlpha(view, alpha);
    }
}

void DetailedViewController::scrollViewDidEndDraggingWillDecelerate(ScrollView* scrollView, bool)
{
    // Only the pager leaves; drags of a zoomed picture never do. Before the answer there is no page
    // at all, not even the end-of-album page.
    if (!picScrollView || scrollView != picScrollView)
        return;
    if (PagerRules::dragEndLeaves(picScrollView->contentOffset().x(), geometry().pitch(hengPing),
                                  int(picListArray.size()), !eAdWebView.isNull()))
        gohome();
}

// ---- Rotation -----------------------------------------------------------------------------------

bool DetailedViewController::shouldAutorotate()
{
    return !lockScren;
}

int DetailedViewController::supportedInterfaceOrientations()
{
    return ViewController::supportedInterfaceOrientations();
}

bool DetailedViewController::shouldAutorotateToInterfaceOrientation(DeviceProfile::Orientation orientation)
{
    return !lockScren && ViewController::shouldAutorotateToInterfaceOrientation(orientation);
}

void DetailedViewController::willAnimateRotationToInterfaceOrientationDuration(
    DeviceProfile::Orientation orientation, double)
{
    const ViewerGeometry g = geometry();
    if (DeviceProfile::isLandscape(orientation)) {
        hengPing = true;
        View::setFrame(view(), QRectF(QPointF(0, 0), g.landscapeSize()));
        tiaozhengPingmu();
        tiaozhengCs_H();
    } else {
        hengPing = false;
        View::setFrame(view(), QRectF(QPointF(0, 0), g.screen()));
        tiaozhengPingmu();
        tiaozhengCs_S();
    }
    closeText_ad();
}

void DetailedViewController::didRotateFromInterfaceOrientation(DeviceProfile::Orientation)
{
    topAndBottomIsHiddens = false;
}

void DetailedViewController::tiaozhengPingmu()
{
    tiaozhengPicScrollView();
    settingBottomView();
    settingJianjie();
    tiaozhengXSxrollview();
    tiaozhengImageView();
    tiaozhengweb_insert();
    createReturnButton();
    tiaozhengLogo();
    huanYuanWenZiZhuangTai();
    tiaozhengChouti();
}

void DetailedViewController::tiaozhengPicScrollView()
{
    const ViewerGeometry g = geometry();
    const QRectF frame = g.pagerFrame(hengPing);
    View::setFrame(picScrollView, frame);
    picScrollView->setContentSize(
        g.pagerContentSize(int(picListArray.size()), hasEndPage(), frame.height(), hengPing));
    if (hasEndPage() && eAdWebView)
        View::setFrame(eAdWebView, g.endPageFrame(int(picListArray.size()), hengPing));
    picScrollView->setContentOffset(QPointF(g.pitch(hengPing) * qreal(dangqiantu), 0));
}

void DetailedViewController::tiaozhengLogo()
{
    View::setAlpha(logoImage, hengPing ? 0 : 1);
}

void DetailedViewController::tiaozhengCs_S()
{
    const QSizeF view = geometry().viewSize(false);
    View::setFrame(csButton, QRectF(0, 0, 320, 320));
    View::setCenter(csButton, QPointF(view.width() / 2, view.height() / 2));
}

void DetailedViewController::tiaozhengCs_H()
{
    const QSizeF view = geometry().viewSize(true);
    View::setFrame(csButton, QRectF(0, 0, 320, 320));
    View::setCenter(csButton, QPointF(view.width() / 2, view.height() / 2));
}

void DetailedViewController::createReturnButton()
{
    // One wiring however often the layout runs.
    disconnect(returnButton, &ImageButton::touchUpInside, this, &DetailedViewController::gohome);
    connect(returnButton, &ImageButton::touchUpInside, this, &DetailedViewController::gohome);
    View::setFrame(returnButton, geometry().returnButtonFrame(hengPing));
    returnButton->raise();
    setBackButton(returnButton);
}

void DetailedViewController::tiaozhengXSxrollview()
{
    const ViewerGeometry g = geometry();
    for (int i = 0; i < picListArray.size(); ++i) {
        ScrollView* zoom = zoomViewAt(i);
        if (!zoom)
            continue;
        zoom->setZoomScale(1);
        const QRectF frame = g.pageFrame(i, hengPing);
        View::setFrame(zoom, frame);
        zoom->setContentSize(frame.size());
    }
}

void DetailedViewController::tiaozhengImageView()
{
    const ViewerGeometry g = geometry();
    for (int i = 0; i < picListArray.size(); ++i) {
        if (ImageView* image = imageViewAt(i))
            View::setFrame(image, g.imageViewFrame(hengPing));
        if (Spinner* spinner = spinnerAt(i))
            View::setFrame(spinner, g.spinnerFrame(hengPing, true));
    }
    // Pictures are decoded at the size their page shows them, and that size has changed: each is
    // decoded again for its new frame (from the caches), the current one first, and shows its old
    // decode meanwhile.
    if (m_picturesRequested)
        loadPicturesNearestFirst(int(dangqiantu));
}

void DetailedViewController::tiaozhengweb_insert()
{
    const ViewerGeometry g = geometry();
    for (int i = 0; i < picListArray.size(); ++i) {
        if (WebView* page = webPageAt(i))
            View::setFrame(page, g.pageFrame(i, hengPing));
    }
}

// ---- Memory, leaving and teardown ---------------------------------------------------------------

void DetailedViewController::didReceiveMemoryWarning()
{
    ViewController::didReceiveMemoryWarning();
    removeWebInsert();
}

void DetailedViewController::removeWebInsert()
{
    for (int i = 0; i < kWebPagesGivenUp; ++i) {
        WebView* page = webPageAt(i);
        m_webPages.remove(i);
        if (!page)
            continue;
        page->stopLoading();
        View::removeFromSuperview(page);
        page->deleteLater();
    }
    // Only a viewer that showed web content has any in the cache; the others leave the web engine be.
    if (m_builtWebPages)
        WebView::clearCache();
}

void DetailedViewController::gohome()
{
    // However it is triggered (return button, drag end, both at once), the viewer leaves once.
    if (m_leaving)
        return;
    m_leaving = true;
    stopImageLoads();
    if (picListRequest)
        picListRequest->clearDelegatesAndCancel();
    if (waitA)
        waitA->waitingStop();
    const QPointer<DetailedViewController> self(this);
    if (NavigationController* stack = navigationController(); stack && stack->topViewController() == this) {
        // The pop is not animated: the viewer slides away to uncover the list.
        Transition::reveal(stack->view(), kSlideSeconds);
        stack->popViewControllerAnimated(false);
    }
    if (!self)
        return;
    if (DetailedViewControllerDelegate* target = delegate())
        target->showAde();
}

void DetailedViewController::stopImageLoads()
{
    for (int i = 0; i < picListArray.size(); ++i) {
        if (ImageView* image = imageViewAt(i))
            ImageLoader::shared().cancelCurrentImageLoad(image);
    }
}

void DetailedViewController::shifang(qint64 index)
{
    const int i = int(index);
    if (Spinner* spinner = spinnerAt(i))
        delete spinner;
    if (ImageView* image = imageViewAt(i)) {
        image->setImage(QPixmap());
        delete image;
    }
    if (WebView* page = webPageAt(i)) {
        page->setDelegate(nullptr);
        page->stopLoading();
        delete page;
    }
    if (ScrollView* zoom = zoomViewAt(i))
        delete zoom;
    m_spinners.remove(i);
    m_imageViews.remove(i);
    m_webPages.remove(i);
    m_zoomViews.remove(i);
    m_fullResolution.remove(i);
}

void DetailedViewController::kantuJiaJia()
{
    writeKantushu();
}

void DetailedViewController::writeKantushu()
{
    UserDefaults* defaults = UserDefaults::standardUserDefaults();
    defaults->setIntegerForKey(loadDefaultsForKey(UserDefaultsKeys::kantushu()) + 1,
                               UserDefaultsKeys::kantushu());
    defaults->synchronize();
}

// ---- Caption ------------------------------------------------------------------------------------

void DetailedViewController::shouJianjie()
{
    if (!picScrollView)
        return;
    const int n = int(picListArray.size());
    const int i = geometry().nearestPage(picScrollView->contentOffset().x(), hengPing);
    if (i < 0 || i >= n)
        return;
    const DetailedItem& r = picListArray.at(i);
    adUrl = r.copyright().value_or(QString());
    biaoti->setText(r.title().value_or(QString()));
    pageCount->setText(QStringLiteral("%1/%2").arg(i + 1).arg(n));
    jianjie->setHtml(CaptionHtml::html(r, looked(u"摄影"), laiyuanString));
    jianjieFenxiang = r.content().value_or(QString());
    sheyingFenxiang = r.author().value_or(QString());
    lenspostlinkFenxiang = r.lenspostlink().value_or(QString());
    ids = r.ids().value_or(QString());
    picUrlf = r.thumb().value_or(QString());
}

void DetailedViewController::settingJianjie()
{
    const QPointer<DetailedViewController> self(this);
    jianjie->setLinkPolicy([self](const QUrl& url, const QString& scheme, RichTextView::NavigationType type) {
        return self ? self->captionShouldStartLoad(url, scheme, int(type)) : false;
    });
    View::setFrame(jianjie, geometry().captionFrame(hengPing));
    if (hengPing)
        shouJianjie();
}

bool DetailedViewController::captionShouldStartLoad(const QUrl& url, const QString& scheme,
                                                    int navigationType)
{
    if (!m_captionAttached || navigationType != RichTextView::LinkClicked)
        return true;
    if (!CaptionHtml::opensInBrowser(scheme + u':'))
        return true;
    pushBrowser(url.toString(QUrl::FullyEncoded));
    return false;
}

// ---- Bars and actions ---------------------------------------------------------------------------

void DetailedViewController::settingBottomView()
{
    const ViewerGeometry g = geometry();
    const QSizeF v = g.viewSize(hengPing);
    bottomView->setBackgroundColor(QColor(0, 0, 0, 128));
    const bool buttonsShown = !hengPing;
    if (hengPing)
        View::setFrame(bottomView, QRectF(0, v.height() - 105, v.width(), 105));
    else if (g.mode640x960())
        View::setFrame(bottomView, QRectF(0, g.screen().height() - 150, v.width(), 150));
    else
        View::setFrame(bottomView, QRectF(0, g.screen().height() - 195, v.width(), 195));
    for (QWidget* button : {static_cast<QWidget*>(shareButton), static_cast<QWidget*>(saveButton),
                            static_cast<QWidget*>(shoucangButton)})
        View::setHidden(button, !buttonsShown);
    const qreal buttonsY = View::frame(bottomView).height() - 44;
    View::setFrame(shareButton, QRectF(10, buttonsY, 40, 40));
    View::setFrame(saveButton, QRectF(60, buttonsY, 40, 40));
    View::setFrame(shoucangButton, QRectF(110, buttonsY, 40, 40));
    View::setFrame(biaoti, QRectF(10, 4, v.width() - 80, 22));
    View::setFrame(pageCount, QRectF(v.width() - 70, 4, 60, 22));
}

void DetailedViewController::settingChoutiView()
{
    // The drawer shows only in landscape with the bars; it comes with the bars of the viewers.
    View::setAlpha(choutiView, 0);
}

void DetailedViewController::settingChoutiButton()
{
    View::setAlpha(choutiButton, 0);
}

void DetailedViewController::showHomeButton()
{
    View::setAlpha(returnButton, 1);
}

// The bars' fades, the drawer and the favourite, share and save actions arrive with their own change;
// until then these moments change nothing.
void DetailedViewController::closeText_ad() {}
void DetailedViewController::huanYuanWenZiZhuangTai() {}
void DetailedViewController::tiaozhengChouti() {}
void DetailedViewController::choutiKaiGuan() {}
void DetailedViewController::xianshiYincangTopBottom() {}
void DetailedViewController::settingShareButton() {}
void DetailedViewController::settingSaveButton() {}
void DetailedViewController::settingShouccangButton() {}
void DetailedViewController::shibieShoucang() {}
