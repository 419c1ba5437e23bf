#include "viewer/DetailedViewController.h"

#include "data/Database.h"
#include "data/UserDefaultsKeys.h"
#include "data/UserSetting.h"
#include "platform/core/Application.h"
#include "platform/core/Bundle.h"
#include "platform/core/Clock.h"
#include "platform/core/DeviceProfile.h"
#include "platform/core/UserDefaults.h"
#include "platform/net/HttpRequest.h"
#include "platform/net/ImageLoader.h"
#include "platform/view/Animator.h"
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
#include "viewer/PageStrip.h"
#include "viewer/PagerRules.h"

#include <limits>
#include <utility>

namespace {
// A memory warning gives up the web pages of this many first slots.
constexpr int kWebPagesGivenUp = 30;
// Picture pages are built this many pages either side of the current one, so a page turn finds its
// neighbours drawn and an album of any length costs a handful of pages.
constexpr int kPictureReach = 2;
// Web pages are heavier (a renderer each to lay out and run): only the current page's neighbours.
constexpr int kWebReach = 1;
// Entry and exit slides.
constexpr double kSlideSeconds = 0.3;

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

DetailedViewController::DetailedViewController(QObject* parent)
    : PictureViewerController(parent), m_strip(new PageStrip(PageStrip::Window::Neighbours, this))
{
    m_strip->setReach(kPictureReach);
    m_strip->setBuilder([this](int index) { return buildPage(index); });
}

DetailedViewController::~DetailedViewController()
{
    // Nothing of a late answer may reach a screen that is going away.
    if (picListRequest)
        picListRequest->clearDelegatesAndCancel();
    const QList<int> webPages = m_webPages.keys();
    for (int i : webPages)
        shifang(i);
    m_strip->releaseAll();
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
    PicturePage* page = m_strip->pageAt(index);
    return page ? page->zoomView() : nullptr;
}

ImageView* DetailedViewController::imageViewAt(int index) const
{
    PicturePage* page = m_strip->pageAt(index);
    return page ? page->imageView() : nullptr;
}

Spinner* DetailedViewController::spinnerAt(int index) const
{
    PicturePage* page = m_strip->pageAt(index);
    return page ? page->spinner() : nullptr;
}

PicturePage* DetailedViewController::pageAt(int index) const
{
    return m_strip->pageAt(index);
}

WebView* DetailedViewController::webPageAt(int index) const
{
    return lookUp(m_webPages, index);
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
    // The caption is a class of its own in the viewer's layout.
    static const bool registered = [] {
        LayoutResource::registerClass(QStringLiteral("RichTextView"),
                                      [](const QJsonObject&) -> QWidget* { return new RichTextView(); });
        return true;
    }();
    Q_UNUSED(registered)

    const LayoutResource::Result layout = loadViewerLayout(QStringLiteral("DetailedViewController"));
    jianjie = layout.outlet<RichTextView>(QStringLiteral("jianjie"));
    csButton = layout.outlet<ImageButton>(QStringLiteral("csButton"));
}

void DetailedViewController::viewDidLoad()
{
    PictureViewerController::viewDidLoad();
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

    requestPicList();
    createReturnButton();
    kantuJiaJia();
}

void DetailedViewController::viewWillAppear(bool animated)
{
    PictureViewerController::viewWillAppear(animated);
    if (Application* app = Application::shared())
        app->setStatusBarHidden(true);
    if (NavigationController* stack = navigationController())
        stack->setNavigationBarHidden(true);
    m_captionAttached = true;
}

void DetailedViewController::viewDidAppear(bool animated)
{
    PictureViewerController::viewDidAppear(animated);
    // Arrow keys and Page Up/Down turn the pages.
    if (picScrollView)
        picScrollView->setFocus();
}

void DetailedViewController::viewWillDisappear(bool animated)
{
    PictureViewerController::viewWillDisappear(animated);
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
    // A retry that fails at once still shows its wait view for a frame: the tap is seen to act.
    m_waitShownUntil = Clock::shared().now().addMSecs(qint64(Animator::kFrameSeconds * 1000) + 1);
    requestPicList();
}

void DetailedViewController::showRetry()
{
    if (m_leaving)
        return;
    const qint64 left = Clock::shared().now().msecsTo(m_waitShownUntil);
    if (left > 0) {
        Clock::shared().after(double(left) / 1000, this, [this] { showRetry(); });
        return;
    }
    waitA->waitingStop();
    View::setHidden(csButton, false);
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
    picListRequest->setMaxBodyBytes(BuildSettings::maxJsonBytes());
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
        showRetry();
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
    showRetry();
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
    // The content keeps every page's place (its size covers all of them); only the pages around the
    // current one have views.
    m_strip->setCount(int(picListArray.size()));
    m_picturesRequested = true;
    settlePages(int(dangqiantu));
    if (hasEndPage())
        eAd();
}

void DetailedViewController::settlePages(int current)
{
    const QList<int> before = m_strip->builtIndexes();
    m_strip->settle(current);
    settleWebPages(current);
    // Pages that came into the window load now, nearest first; the two-away ones ahead of being seen.
    for (int index : m_strip->windowOrder(current)) {
        if (!before.contains(index))
            loadPicture(index, qAbs(index - current) > 1);
    }
}

void DetailedViewController::settleWebPages(int current)
{
    const QList<int> built = m_webPages.keys();
    for (int index : built) {
        if (qAbs(index - current) > kWebReach)
            releaseWebPage(index);
    }
    for (int index = current - kWebReach; index <= current + kWebReach; ++index) {
        if (index < 0 || index >= picListArray.size() || m_webPages.contains(index))
            continue;
        const DetailedItem& record = picListArray.at(index);
        if (record.type() == QStringLiteral("web"))
            web_insertForI(index, record.weburl().value_or(QString()));
    }
}

void DetailedViewController::releaseWebPage(int index)
{
    WebView* page = webPageAt(index);
    m_webPages.remove(index);
    if (!page)
        return;
    page->setDelegate(nullptr);
    page->stopLoading();
    View::removeFromSuperview(page);
    page->deleteLater();
}

void DetailedViewController::settingXSxrollviewWithI(qint64 index)
{
    m_strip->build(int(index));
    loadPicture(index);
}

PicturePage* DetailedViewController::buildPage(int index)
{
    // Only picture records have picture pages; web pages and other records keep their place empty.
    if (index < 0 || index >= picListArray.size() || picListArray.at(index).type() != QStringLiteral("pic"))
        return nullptr;
    PicturePage::Style style;
    style.placeholder = bigwait;
    style.spinner = true;
    style.progressive = true;
    style.failedText = QStringLiteral("图片加载失败");
    auto* page = new PicturePage(index, PictureRecord::fromAlbum(picListArray.at(index)), style,
                                 pageFrames(index, false), picScrollView->contentView(), this, this);
    xScrollview = page->zoomView();
    imageView = page->imageView();
    // The single tap's action is fixed now: a picture with an address opens it, any other toggles
    // the bars.
    if (page->record().tapOpensAddress())
        connect(page, &PicturePage::singleTapped, this, &DetailedViewController::openAdUrl);
    else
        connect(page, &PicturePage::singleTapped, this, &DetailedViewController::xianshiYincangTopBottom);
    return page;
}

PicturePage::Frames DetailedViewController::pageFrames(int index, bool relayout) const
{
    const ViewerGeometry g = geometry();
    return PicturePage::Frames{g.pageFrame(index, hengPing), g.imageViewFrame(hengPing),
                               g.spinnerFrame(hengPing, relayout)};
}

void DetailedViewController::loadPicture(qint64 index, bool ahead)
{
    if (index < 0 || index >= picListArray.size())
        return;
    if (PicturePage* page = m_strip->pageAt(int(index)))
        page->load(ahead);
}

void DetailedViewController::loadPicturesNearestFirst(int current, bool currentStarted)
{
    // Every built page's load starts now, the current picture's first, then its neighbours', then
    // the farther ones (the loader starts downloads in the order they are asked for), so a slow or
    // stalled current picture holds back none of the others. The far ones are loaded ahead of being
    // seen: in the image memory cache they never push out the pictures around the current one.
    m_picturesRequested = true;
    for (int i : m_strip->windowOrder(current)) {
        if (i != current || !currentStarted)
            loadPicture(i, qAbs(i - current) > 1);
    }
}

void DetailedViewController::scrollViewDidZoom(ScrollView* scrollView)
{
    if (!scrollView || scrollView == picScrollView)
        return;
    if (PicturePage* page = m_strip->pageAt(m_strip->indexOf(scrollView)))
        page->zoomed();
}

void DetailedViewController::web_insertForI(qint64 index, const QString& url)
{
    auto* page = new WebView(geometry().pageFrame(int(index), hengPing), picScrollView->contentView());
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
    if (PicturePage* page = m_strip->pageAt(m_strip->indexOf(recognizer ? recognizer->view() : nullptr)))
        page->handleDoubleTap(recognizer);
}

QRectF DetailedViewController::zoomRectForScaleWithCenter(float scale, const QPointF& center) const
{
    // Every zoom view has the page's size; the current page stands for all.
    if (PicturePage* page = m_strip->pageAt(int(dangqiantu)))
        return page->zoomRectForScaleWithCenter(scale, center);
    const QSizeF size = geometry().viewSize(hengPing);
    return QRectF(center.x() - size.width() / scale / 2, center.y() - size.height() / scale / 2,
                  size.width() / scale, size.height() / scale);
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
    settlePages(settled.page);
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

void DetailedViewController::scrollViewDidEndScrollingAnimation(ScrollView* scrollView)
{
    // A key turns the pager's page by an animation: it settles as a drag's page turn does.
    if (!picScrollView || scrollView != picScrollView)
        return;
    scrollViewWillBeginDecelerating(scrollView);
    scrollViewDidEndDecelerating(scrollView);
}

void DetailedViewController::scrollViewDidEndDraggingWillDecelerate(ScrollView* scrollView, bool)
{
    // Only the pager's own drags leave; drags of a zoomed picture never do, not even the part of a
    // pan the picture hands on to the pager at its edge. Before the answer there is no page at all,
    // not even the end-of-album page.
    if (!picScrollView || scrollView != picScrollView || picScrollView->carriesNestedPan())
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
    for (PicturePage* page : m_strip->pages())
        page->layout(pageFrames(page->index(), true));
}

void DetailedViewController::tiaozhengImageView()
{
    // The pages were laid out with their zoom views. Pictures are decoded at the size their page shows
    // them, and that size has changed: each is decoded again for its new frame (from the caches), the
    // current one first, and shows its old decode meanwhile.
    if (m_picturesRequested)
        loadPicturesNearestFirst(int(dangqiantu));
}

void DetailedViewController::tiaozhengweb_insert()
{
    const ViewerGeometry g = geometry();
    for (auto it = m_webPages.constBegin(); it != m_webPages.constEnd(); ++it) {
        if (WebView* page = it.value())
            View::setFrame(page, g.pageFrame(it.key(), hengPing));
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
    for (PicturePage* page : m_strip->pages()) {
        if (ImageView* image = page->imageView())
            ImageLoader::shared().cancelCurrentImageLoad(image);
    }
}

void DetailedViewController::shifang(qint64 index)
{
    const int i = int(index);
    m_strip->release(i);
    if (WebView* page = webPageAt(i)) {
        page->setDelegate(nullptr);
        page->stopLoading();
        delete page;
    }
    m_webPages.remove(i);
}

void DetailedViewController::kantuJiaJia()
{
    writeKantushu();
}

void DetailedViewController::writeKantushu()
{
    UserDefaults* defaults = UserDefaults::standardUserDefaults();
    const qint64 count = loadDefaultsForKey(UserDefaultsKeys::kantushu());
    // The counter stops at the largest value instead of wrapping round to a negative one.
    const qint64 raised = count == std::numeric_limits<qint64>::max() ? count : count + 1;
    defaults->setIntegerForKey(raised, UserDefaultsKeys::kantushu());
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

// ---- Hooks of the bars and actions --------------------------------------------------------------

PictureViewerController::Texts DetailedViewController::texts() const
{
    Texts words;
    words.saving = looked(u"保存中...");
    words.saved = looked(u"图片成功保存到相册");
    words.saveFailed = looked(u"保存失败");
    words.favourited = looked(u"收藏成功");
    words.unfavourited = looked(u"取消收藏");
    words.shared = looked(u"分享成功");
    words.shareFailed = QStringLiteral("分享失败:%@ %@");
    words.sheetTitle = looked(u"内容分享");
    return words;
}

bool DetailedViewController::endPageIsCurrent() const
{
    // Only the page itself counts: with no records and no such page, 0 = n is not it.
    return hasEndPage() && eAdWebView && int(dangqiantu) == picListArray.size();
}

bool DetailedViewController::favouriteState(int index)
{
    if (index < 0 || index >= picListArray.size())
        return false;
    return Database::sharedDatabase()->selectShoucangWithPicid(picListArray.at(index).ids());
}

bool DetailedViewController::setFavourite(int index, bool favourite)
{
    if (index < 0 || index >= picListArray.size())
        return false;
    const DetailedItem& r = picListArray.at(index);
    Database* store = Database::sharedDatabase();
    if (favourite) {
        const QString author = r.author().value_or(QString());
        const QString credit = author.isEmpty()
                                   ? author
                                   : CaptionHtml::fill(QStringLiteral("%@：%@"), {looked(u"摄影"), author});
        QVariantMap row;
        const auto put = [&row](const char* key, const std::optional<QString>& value) {
            if (value)
                row.insert(QString::fromLatin1(key), *value);
        };
        put("id", r.ids());
        put("title", r.title());
        put("content", r.content());
        put("url", r.url());
        put("author", r.author() ? std::optional<QString>(credit) : std::nullopt);
        put("thumb", r.thumb());
        put("type", r.type());
        put("weburl", r.weburl());
        put("albumid", r.albumid());
        put("size", r.size());
        put("encoded", r.encoded());
        put("lenspostlink", r.lenspostlink());
        store->insertintoShoucangWithValues(row);
    } else {
        store->deleteDataWhereId(r.ids());
    }
    // The store tells what holds now: a statement it refused leaves the old state.
    return store->selectShoucangWithPicid(r.ids());
}

ShareTexts::Content DetailedViewController::shareContent() const
{
    ShareTexts::Source source;
    source.title = biaoti ? biaoti->text() : QString();
    source.content = jianjieFenxiang;
    source.author = sheyingFenxiang;
    source.lenspostlink = lenspostlinkFenxiang;
    source.ids = ids;
    source.thumb = picUrlf;
    return ShareTexts::album(
        source, [](const QString& text) { return Bundle::localizedString(text); },
        BuildSettings::shareShortLink(), BuildSettings::serverUrl());
}
