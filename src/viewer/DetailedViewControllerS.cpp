#include "viewer/DetailedViewControllerS.h"

#include "data/UserSetting.h"
#include "platform/core/Application.h"
#include "platform/net/ImageLoader.h"
#include "platform/view/ImageButton.h"
#include "platform/view/ImageView.h"
#include "platform/view/Label.h"
#include "platform/view/LayoutResource.h"
#include "platform/view/NavigationController.h"
#include "platform/view/ScrollView.h"
#include "platform/view/TextView.h"
#include "platform/view/Transition.h"
#include "platform/view/View.h"
#include "settings/BuildSettings.h"
#include "ui/WaitView.h"
#include "viewer/CaptionHtml.h"
#include "viewer/PageStrip.h"

#include <QMetaObject>
#include <QScopedValueRollback>
#include <QtGlobal>

#include <limits>
#include <utility>

DetailedViewControllerS::DetailedViewControllerS(QObject* parent)
    : PictureViewerController(parent), m_strip(new PageStrip(PageStrip::Window::Neighbours, this))
{
    m_strip->setBuilder([this](int index) { return buildPage(index); });
}

DetailedViewControllerS::~DetailedViewControllerS()
{
    m_strip->releaseAll();
}

std::optional<ShoucangItem> DetailedViewControllerS::recordAt(int index) const
{
    const std::shared_ptr<FavouritesList> list = picListArray.lock();
    if (!list || index < 0 || index >= m_count)
        return std::nullopt;
    return list->recordAt(index);
}

PicturePage* DetailedViewControllerS::pageAt(int index) const
{
    return m_strip->pageAt(index);
}

QList<int> DetailedViewControllerS::builtPages() const
{
    return m_strip->builtIndexes();
}

ScrollView* DetailedViewControllerS::zoomViewAt(int index) const
{
    PicturePage* page = m_strip->pageAt(index);
    return page ? page->zoomView() : nullptr;
}

// ---- Loading ------------------------------------------------------------------------------------

void DetailedViewControllerS::loadOutlets()
{
    const LayoutResource::Result layout = loadViewerLayout(QStringLiteral("DetailedViewControllerS"));
    jianjie = layout.outlet<TextView>(QStringLiteral("jianjie"));
    csView = layout.outlet<View>(QStringLiteral("csView"));
    csButton = layout.outlet<ImageButton>(QStringLiteral("csButton"));
}

void DetailedViewControllerS::viewDidLoad()
{
    PictureViewerController::viewDidLoad();
    if (auto* root = qobject_cast<View*>(view()))
        root->setBackgroundColor(Qt::black);
    if (NavigationController* stack = navigationController())
        stack->setNavigationBarHidden(true);
    if (Application* app = Application::shared())
        app->setStatusBarHidden(true);
    const ViewerGeometry g = geometry();
    View::setFrame(view(), QRectF(QPointF(0, 0), g.screen()));
    // The push itself is not animated: the viewer moves in from the right over the list.
    if (NavigationController* stack = navigationController())
        Transition::moveIn(stack->view(), kMoveInSeconds);
    loadOutlets();
    loadUserSetting();

    // The list is borrowed and does not change while the viewer is open: its length is read once.
    const std::shared_ptr<FavouritesList> list = picListArray.lock();
    m_count = list ? int(qMin<qsizetype>(list->size(), std::numeric_limits<int>::max())) : 0;
    m_pending.clear();
    topAndBottomIsHiddens = false;
    waitA = new WaitView(this);
    View::setHidden(csView, true);
    hengPing = false;
    // An entry row outside the list starts at its nearest end.
    m_current = m_count > 0 ? int(qBound(qint64(0), indexpathRow, qint64(m_count - 1))) : 0;
    dangqiantu = float(m_current);
    dangqiantuB = m_current;
    choutiOpen = false;
    shoucangButtonSelect = false;

    settingBottomView();
    settingJianjie();
    settingShareButton();
    settingSaveButton();
    settingShouccangButton();
    settingChoutiView();
    settingChoutiButton();
    createReturnButton();
    createpicScrollView();

    scrollViewDidScroll(picScrollView);
    for (QWidget* button : {static_cast<QWidget*>(shareButton), static_cast<QWidget*>(saveButton),
                            static_cast<QWidget*>(shoucangButton)})
        View::setHidden(button, false);
    shibieShoucang();
}

void DetailedViewControllerS::viewWillAppear(bool animated)
{
    PictureViewerController::viewWillAppear(animated);
    // Shown again after a view covered it (a sharing kit's screen): the bars that its leaving showed
    // go again, as they went when the viewer first came.
    if (Application* app = Application::shared())
        app->setStatusBarHidden(true);
    if (NavigationController* stack = navigationController())
        stack->setNavigationBarHidden(true);
}

void DetailedViewControllerS::viewDidAppear(bool animated)
{
    PictureViewerController::viewDidAppear(animated);
    // Arrow keys, Page Up/Down, Home and End turn the pages.
    if (picScrollView)
        picScrollView->setFocus();
}

void DetailedViewControllerS::viewWillDisappear(bool animated)
{
    PictureViewerController::viewWillDisappear(animated);
    if (Application* app = Application::shared())
        app->setStatusBarHidden(false);
    NavigationController* stack = navigationController();
    if (stack)
        stack->setNavigationBarHidden(false);
    // Only leaving the stack applies what was taken back: a view that merely covers the viewer leaves
    // its pages, counter and current index matching the list.
    if (!stack || !stack->viewControllers().contains(this))
        quxiaoShoucang();
}

void DetailedViewControllerS::loadUserSetting()
{
    if (UserSetting::exists()) {
        topAndBottomIsHidden = !UserSetting::landscapeBarsShown();
        lockScren = UserSetting::rotationLocked();
    } else {
        topAndBottomIsHidden = false;
        lockScren = false;
    }
}

// ---- Pager and page window ----------------------------------------------------------------------

void DetailedViewControllerS::createpicScrollView()
{
    if (!picScrollView)
        return;
    const ViewerGeometry g = geometry();
    const QRectF frame(0, 0, g.viewSize(false).width(), g.screen().height());
    View::setFrame(picScrollView, frame);
    picScrollView->setContentSize(g.pagerContentSize(m_count, false, frame.height(), false));
    picScrollView->setShowsHorizontalScrollIndicator(false);
    picScrollView->setPagingEnabled(true);
    picScrollView->setDelegate(this);
    picScrollView->setContentOffset(QPointF(g.pitch(false) * m_current, 0));
    m_strip->setCount(m_count);
    kaishiBuju();
}

void DetailedViewControllerS::kaishiBuju()
{
    // The picture shown first is asked for first.
    for (int index : {m_current, m_current - 1, m_current + 1})
        jiazai(index);
}

void DetailedViewControllerS::jiazai(qint64 index)
{
    if (index < 0 || index >= m_count || m_strip->pageAt(int(index)))
        return;
    m_strip->build(int(index));
    if (PicturePage* page = m_strip->pageAt(int(index)))
        page->load();
}

void DetailedViewControllerS::shifang(qint64 index)
{
    if (index < 0 || index >= m_count)
        return;
    // The page gives its decoded picture back: deleting it cancels its load and empties its view, and
    // its decodes (at its size, and every pixel once zoomed) leave the memory cache. Nothing else is
    // emptied: the other pictures stay in memory and the disk cache, which the settings screen
    // measures, keeps every download.
    if (PicturePage* page = m_strip->pageAt(int(index)); page && page->imageView()) {
        for (bool fullResolution : {false, true}) {
            ImageLoadOptions options;
            options.fullResolution = fullResolution;
            ImageLoader::shared().removeFromMemoryCache(*page->imageView(), page->pictureUrl(), options);
        }
    }
    m_strip->release(int(index));
}

void DetailedViewControllerS::loadNextPic()
{
    dangqiantuB = m_current;
    // Every page outside [c - 1, c + 1] goes, then the missing ones come, the current page's first:
    // single steps, Home, End and jumps of several pages all end with the same three pages.
    const QList<int> built = m_strip->builtIndexes();
    bool deferred = false;
    for (int index : built) {
        if (index >= m_current - 1 && index <= m_current + 1)
            continue;
        // A zoom view is never deleted inside its own callback (its fling can end while the pager
        // runs to a far page): its page goes once the callback has returned.
        if (m_reporting && m_strip->pageAt(index)->zoomView() == m_reporting) {
            deferred = true;
            continue;
        }
        shifang(index);
    }
    kaishiBuju();
    if (deferred)
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (!m_leaving)
                    loadNextPic();
            },
            Qt::QueuedConnection);
}

PicturePage* DetailedViewControllerS::buildPage(int index)
{
    const std::optional<ShoucangItem> record = recordAt(index);
    if (!record || !picScrollView)
        return nullptr;
    // Every favourite is a picture page of its thumb, also one stored from a web page. The page shows
    // the black background until its picture is there.
    PicturePage::Style style;
    style.failedText = QStringLiteral("圖片加載失敗");
    auto* page = new PicturePage(index, PictureRecord::fromFavourite(*record), style, pageFrames(index),
                                 picScrollView->contentView(), this, this);
    xScrollview = page->zoomView();
    imageView = page->imageView();
    connect(page, &PicturePage::singleTapped, this, &DetailedViewControllerS::xianshiYincangTopBottom);
    return page;
}

PicturePage::Frames DetailedViewControllerS::pageFrames(int index) const
{
    const ViewerGeometry g = geometry();
    return PicturePage::Frames{g.pageFrame(index, hengPing), g.imageViewFrame(hengPing), QRectF()};
}

int DetailedViewControllerS::settledIndex() const
{
    if (!picScrollView || m_count <= 0)
        return 0;
    const qreal pitch = geometry().pitch(hengPing);
    const qreal x = picScrollView->contentOffset().x();
    const qint64 page = pitch > 0 ? qRound64(x / pitch) : 0;
    return int(qBound(qint64(0), page, qint64(m_count - 1)));
}

// ---- Scrolling ----------------------------------------------------------------------------------

void DetailedViewControllerS::scrollViewDidScroll(ScrollView*)
{
    if (!picScrollView || m_count <= 0)
        return;
    // The caption follows the pager while it moves: past half-way it describes the next picture.
    const int i = geometry().nearestPage(picScrollView->contentOffset().x(), hengPing);
    const std::optional<ShoucangItem> r = recordAt(i);
    if (!r)
        return;
    const QString content = r->content().value_or(QString());
    const QString author = r->author().value_or(QString());
    if (biaoti)
        biaoti->setText(r->title().value_or(QString()));
    if (jianjie)
        jianjie->setText(author.isEmpty() ? content
                                          : CaptionHtml::fill(QStringLiteral("%@(%@)"), {content, author}));
    if (pageCount)
        pageCount->setText(QStringLiteral("%1/%2").arg(i + 1).arg(m_count));
    jianjieFenxiang = content;
    ids = r->ids().value_or(QString());
    picUrlf = r->thumb().value_or(QString());
}

void DetailedViewControllerS::scrollViewWillBeginDecelerating(ScrollView*)
{
    if (choutiOpen)
        choutiKaiGuan();
}

void DetailedViewControllerS::scrollViewDidEndDecelerating(ScrollView* scrollView)
{
    const QScopedValueRollback<QPointer<ScrollView>> reporting(m_reporting, scrollView);
    // The pager and every zoom view end here alike: a zoomed picture's fling settles on the page the
    // pager already shows and changes nothing.
    if (m_leaving || !picScrollView || m_count <= 0)
        return;
    m_current = settledIndex();
    dangqiantu = float(m_current);
    loadNextPic();
    if (m_current + 1 == m_count)
        showHomeButton();
    closeText_ad();
    for (int neighbour : {m_current - 1, m_current + 1}) {
        if (ScrollView* zoom = zoomViewAt(neighbour))
            zoom->setZoomScaleAnimated(1, true);
    }
    shibieShoucang();
}

void DetailedViewControllerS::scrollViewDidEndScrollingAnimation(ScrollView* scrollView)
{
    // A key turns the pager's page by an animation: it settles as a drag's page turn does.
    if (!picScrollView || scrollView != picScrollView)
        return;
    scrollViewWillBeginDecelerating(scrollView);
    scrollViewDidEndDecelerating(scrollView);
}

QWidget* DetailedViewControllerS::viewForZoomingInScrollView(ScrollView* scrollView)
{
    if (!scrollView || scrollView == picScrollView)
        return nullptr;
    PicturePage* page = m_strip->pageAt(m_strip->indexOf(scrollView));
    return page ? page->imageView() : nullptr;
}

void DetailedViewControllerS::scrollViewDidZoom(ScrollView* scrollView)
{
    if (!scrollView || scrollView == picScrollView)
        return;
    if (PicturePage* page = m_strip->pageAt(m_strip->indexOf(scrollView)))
        page->zoomed();
}

// ---- Rotation -----------------------------------------------------------------------------------

bool DetailedViewControllerS::shouldAutorotate()
{
    return !lockScren;
}

bool DetailedViewControllerS::shouldAutorotateToInterfaceOrientation(DeviceProfile::Orientation orientation)
{
    return !lockScren && ViewController::shouldAutorotateToInterfaceOrientation(orientation);
}

void DetailedViewControllerS::willAnimateRotationToInterfaceOrientationDuration(
    DeviceProfile::Orientation orientation, double)
{
    const ViewerGeometry g = geometry();
    hengPing = DeviceProfile::isLandscape(orientation);
    View::setFrame(view(), QRectF(QPointF(0, 0), hengPing ? g.landscapeSize() : g.screen()));
    tiaozhengPingmu();
    closeText_ad();
}

void DetailedViewControllerS::didRotateFromInterfaceOrientation(DeviceProfile::Orientation)
{
    topAndBottomIsHiddens = false;
}

void DetailedViewControllerS::tiaozhengPingmu()
{
    tiaozhengPicScrollView();
    settingBottomView();
    settingJianjie();
    tiaozhengXSxrollview();
    tiaozhengImageView();
    createReturnButton();
    tiaozhengLogo();
    huanYuanWenZiZhuangTai();
    tiaozhengChouti();
}

void DetailedViewControllerS::tiaozhengPicScrollView()
{
    if (!picScrollView)
        return;
    const ViewerGeometry g = geometry();
    const QRectF frame = g.pagerFrame(hengPing);
    View::setFrame(picScrollView, frame);
    picScrollView->setContentSize(g.pagerContentSize(m_count, false, frame.height(), hengPing));
    // The same picture stays in view.
    picScrollView->setContentOffset(QPointF(g.pitch(hengPing) * m_current, 0));
}

void DetailedViewControllerS::tiaozhengXSxrollview()
{
    for (PicturePage* page : m_strip->pages())
        page->layout(pageFrames(page->index()));
}

void DetailedViewControllerS::tiaozhengImageView()
{
    // Pictures are decoded at the size their page shows them, which has changed: each built page's
    // picture is decoded again for its new frame, the current one first.
    for (int index : {m_current, m_current - 1, m_current + 1}) {
        if (PicturePage* page = m_strip->pageAt(index))
            page->load();
    }
}

void DetailedViewControllerS::tiaozhengLogo()
{
    View::setAlpha(logoImage, hengPing ? 0 : 1);
}

void DetailedViewControllerS::createReturnButton()
{
    if (!returnButton)
        return;
    // One wiring however often the layout runs.
    connect(returnButton, &ImageButton::touchUpInside, this, &DetailedViewControllerS::gohome,
            Qt::UniqueConnection);
    View::setFrame(returnButton, geometry().returnButtonFrame(hengPing));
    returnButton->raise();
    // Escape and Alt+Left press it, as they press every screen's way back.
    setBackButton(returnButton);
}

void DetailedViewControllerS::settingJianjie()
{
    if (!jianjie)
        return;
    // A negative inset pulls the text up and out toward the view's edges.
    jianjie->setContentInset(QMarginsF(-6, -8, -6, -6));
    jianjie->setBackgroundColor(Qt::transparent);
    jianjie->setTextColor(Qt::white);
    jianjie->setSystemFont(14);
    jianjie->setEditable(false);
    const ViewerGeometry g = geometry();
    QRectF frame;
    if (hengPing)
        frame = QRectF(10, 28, g.landscapeSize().width() - 5, 75);
    else if (g.mode640x960())
        frame = QRectF(10, 26, g.screen().width() - 8, 77);
    else
        frame = QRectF(10, 28, g.screen().width() - 8, 118);
    View::setFrame(jianjie, frame);
}

// ---- Leaving ------------------------------------------------------------------------------------

void DetailedViewControllerS::gohome()
{
    if (m_leaving)
        return;
    m_leaving = true;
    stopImageLoads();
    if (waitA)
        waitA->waitingStop();
    if (NavigationController* stack = navigationController(); stack && stack->topViewController() == this) {
        // The pop is not animated: the viewer slides away to uncover the list.
        Transition::reveal(stack->view(), kRevealSeconds);
        stack->popViewControllerAnimated(false);
    }
}

void DetailedViewControllerS::stopImageLoads()
{
    for (PicturePage* page : m_strip->pages()) {
        if (ImageView* image = page->imageView())
            ImageLoader::shared().cancelCurrentImageLoad(image);
    }
}

void DetailedViewControllerS::quxiaoShoucang()
{
    // Each pending removal is applied once; the list checks each (index, id) pair against what it
    // holds and keeps a favourite whose store delete failed, so the list and the store agree.
    const QList<FavouritesList::Removal> pending = std::exchange(m_pending, {});
    if (pending.isEmpty())
        return;
    if (const std::shared_ptr<FavouritesList> list = picListArray.lock())
        list->applyRemovals(pending, storeDelete);
}

// ---- Hooks of the bars and actions --------------------------------------------------------------

PictureViewerController::Texts DetailedViewControllerS::texts() const
{
    // This viewer's words are fixed, never looked up; the save confirmation is in traditional
    // characters.
    Texts words;
    words.saving = QStringLiteral("保存中...");
    words.saved = QStringLiteral("圖片成功保存到相冊");
    words.saveFailed = QStringLiteral("保存失败");
    words.favourited = QStringLiteral("收藏成功");
    words.unfavourited = QStringLiteral("取消收藏");
    words.shared = QStringLiteral("分享成功");
    words.shareFailed = QStringLiteral("分享失败! 错误码:%@ 错误描述:%@");
    words.sheetTitle = QStringLiteral("内容分享");
    return words;
}

bool DetailedViewControllerS::shoucangDList(const std::optional<QString>& id) const
{
    for (const FavouritesList::Removal& removal : m_pending) {
        if (removal.id == id)
            return false;
    }
    return true;
}

bool DetailedViewControllerS::favouriteState(int index)
{
    const std::optional<ShoucangItem> record = recordAt(index);
    return record && shoucangDList(record->ids());
}

bool DetailedViewControllerS::setFavourite(int index, bool favourite)
{
    const std::optional<ShoucangItem> record = recordAt(index);
    if (!record)
        return false;
    const std::optional<QString> id = record->ids();
    if (favourite) {
        // Marked again: nothing of that picture is pending any more.
        m_pending.removeIf([&](const FavouritesList::Removal& removal) {
            return removal.id == id || removal.index == index;
        });
        return true;
    }
    if (!m_pending.contains(FavouritesList::Removal{index, id}))
        m_pending.append(FavouritesList::Removal{index, id});
    return false;
}

ShareTexts::Content DetailedViewControllerS::shareContent() const
{
    ShareTexts::Source source;
    source.title = biaoti ? biaoti->text() : QString();
    source.content = jianjieFenxiang;
    source.ids = ids;
    source.thumb = picUrlf;
    return ShareTexts::favourites(source, BuildSettings::shareShortLink(), BuildSettings::serverUrl());
}
