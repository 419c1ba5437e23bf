#include "viewer/PictureViewerController.h"

#include "data/UserSetting.h"
#include "platform/core/Application.h"
#include "platform/kits/PhotoAlbum.h"
#include "platform/kits/SharingKit.h"
#include "platform/net/ImageLoader.h"
#include "platform/view/Animator.h"
#include "platform/view/ImageButton.h"
#include "platform/view/ImageView.h"
#include "platform/view/Images.h"
#include "platform/view/Label.h"
#include "platform/view/NavigationBar.h"
#include "platform/view/NavigationController.h"
#include "platform/view/ScrollView.h"
#include "platform/view/Spinner.h"
#include "platform/view/Transition.h"
#include "platform/view/View.h"
#include "ui/ToastView.h"
#include "ui/WaitView.h"
#include "viewer/CaptionHtml.h"
#include "viewer/PageStrip.h"
#include "viewer/PicturePage.h"

#include <QFontMetricsF>
#include <QtGlobal>

#include <cmath>

namespace {
QList<QWidget*> widgets(std::initializer_list<QWidget*> list)
{
    QList<QWidget*> result;
    for (QWidget* w : list) {
        if (w)
            result.append(w);
    }
    return result;
}
} // namespace

PictureViewerController::PictureViewerController(QObject* parent)
    : ViewController(parent), m_strip(new PageStrip(this))
{
    m_strip->setBuilder([this](int index, int distance) { return buildAndWire(index, distance); });
}

PictureViewerController::~PictureViewerController()
{
    // The screen is going: its pages take no focus anywhere as they go.
    m_strip->setKeyboardHome(nullptr);
    m_strip->releaseAll();
}

// ---- Read-only views ----------------------------------------------------------------------------

View* PictureViewerController::bottomView() const
{
    return m_bottomView;
}
Label* PictureViewerController::biaoti() const
{
    return m_biaoti;
}
ImageButton* PictureViewerController::returnButton() const
{
    return m_returnButton;
}
ScrollView* PictureViewerController::picScrollView() const
{
    return m_picScrollView;
}
ImageButton* PictureViewerController::shareButton() const
{
    return m_shareButton;
}
ImageView* PictureViewerController::logoImage() const
{
    return m_logoImage;
}
Label* PictureViewerController::pageCount() const
{
    return m_pageCount;
}
ImageButton* PictureViewerController::saveButton() const
{
    return m_saveButton;
}
ImageButton* PictureViewerController::shoucangButton() const
{
    return m_shoucangButton;
}
View* PictureViewerController::choutiView() const
{
    return m_choutiView;
}
ImageButton* PictureViewerController::choutiButton() const
{
    return m_choutiButton;
}
ImageButton* PictureViewerController::shareButton2() const
{
    return m_shareButton2;
}
ImageButton* PictureViewerController::saveButton2() const
{
    return m_saveButton2;
}
ImageButton* PictureViewerController::shoucangButton2() const
{
    return m_shoucangButton2;
}
WaitView* PictureViewerController::waitA() const
{
    return m_waitA;
}

// ---- Pages --------------------------------------------------------------------------------------

PicturePage* PictureViewerController::pageAt(int index) const
{
    return m_strip->pageAt<PicturePage>(index);
}

ScrollView* PictureViewerController::zoomViewAt(int index) const
{
    PicturePage* page = pageAt(index);
    return page ? page->zoomView() : nullptr;
}

ImageView* PictureViewerController::imageViewAt(int index) const
{
    PicturePage* page = pageAt(index);
    return page ? page->imageView() : nullptr;
}

Spinner* PictureViewerController::spinnerAt(int index) const
{
    PicturePage* page = pageAt(index);
    return page ? page->spinner() : nullptr;
}

QList<int> PictureViewerController::builtPages() const
{
    return m_strip->builtIndexes();
}

bool PictureViewerController::isFullResolution(int index) const
{
    PicturePage* page = pageAt(index);
    return page && page->isFullResolution();
}

ViewerPage* PictureViewerController::buildAndWire(int index, int distance)
{
    ViewerPage* page = buildPage(index, distance);
    if (auto* picture = qobject_cast<PicturePage*>(page)) {
        connect(picture, &PicturePage::singleTapped, this, [this, picture] { pictureTapped(*picture); });
        // A zoomed picture's fling ends as the pager's would: it settles on the page the pager shows.
        connect(picture, &PicturePage::zoomWillDecelerate, this,
                [this, picture] { scrollViewWillBeginDecelerating(picture->zoomView()); });
        connect(picture, &PicturePage::zoomDidEndDecelerating, this,
                [this, picture] { scrollViewDidEndDecelerating(picture->zoomView()); });
    }
    return page;
}

void PictureViewerController::pictureTapped(const PicturePage&)
{
    xianshiYincangTopBottom();
}

void PictureViewerController::settlePages(int current)
{
    const QList<int> before = m_strip->builtIndexes();
    m_strip->settle(current);
    // Pages that came into the window load now, nearest first; the two-away ones ahead of being seen.
    for (int index : m_strip->windowOrder(current)) {
        if (!before.contains(index))
            if (ViewerPage* page = m_strip->pageAt(index))
                page->load(qAbs(index - current) > 1);
    }
}

void PictureViewerController::loadPicturesNearestFirst(int current)
{
    // Every built page's load starts now, the current picture's first, then its neighbours', then
    // the farther ones (the loader starts downloads in the order they are asked for), so a slow or
    // stalled current picture holds back none of the others. The far ones are loaded ahead of being
    // seen: in the image memory cache they never push out the pictures around the current one.
    for (int index : m_strip->windowOrder(current)) {
        if (PicturePage* page = pageAt(index))
            page->load(qAbs(index - current) > 1);
    }
}

// ---- Showing and leaving ------------------------------------------------------------------------

void PictureViewerController::viewDidLoad()
{
    ViewController::viewDidLoad();
    // The push itself is not animated: the viewer slides in from the right, over the screen below as
    // it was (taken before the bars go).
    if (NavigationController* stack = navigationController())
        Transition::moveIn(stack->view(), kMoveInSeconds);
    if (auto* root = qobject_cast<View*>(view()))
        root->setBackgroundColor(Qt::black);
    if (NavigationController* stack = navigationController())
        stack->setNavigationBarHidden(true);
    if (Application* app = Application::shared())
        app->setStatusBarHidden(true);
    View::setFrame(view(), QRectF(QPointF(0, 0), geometry().screen()));
    loadLayout();
    loadUserSetting();

    m_topAndBottomIsHiddens = false;
    m_waitA = new WaitView(this);
    m_hengPing = false;
    m_choutiOpen = false;
    m_shoucangButtonSelect = false;
    prepare();

    settingBottomView();
    settingJianjie();
    settingShareButton();
    settingSaveButton();
    settingShouccangButton();
    settingChoutiView();
    settingChoutiButton();
    createReturnButton();
    start();
}

void PictureViewerController::viewWillAppear(bool animated)
{
    ViewController::viewWillAppear(animated);
    // Shown again after a view covered it (a sharing kit's screen, the in-app browser): the bars that
    // its leaving showed go again, as they went when the viewer first came.
    if (Application* app = Application::shared())
        app->setStatusBarHidden(true);
    if (NavigationController* stack = navigationController())
        stack->setNavigationBarHidden(true);
    // A screen that stands only upright (the in-app browser) turned the window while it covered the
    // viewer, which heard nothing of it: it turns now as it would have then, on the page it showed.
    const DeviceProfile::Orientation shown = DeviceProfile::current().orientation();
    if (m_picScrollView && DeviceProfile::isLandscape(shown) != m_hengPing) {
        const DeviceProfile::Orientation laidOut =
            m_hengPing ? DeviceProfile::LandscapeRight : DeviceProfile::Portrait;
        willAnimateRotationToInterfaceOrientationDuration(shown, 0);
        didRotateFromInterfaceOrientation(laidOut);
    }
}

void PictureViewerController::viewDidAppear(bool animated)
{
    ViewController::viewDidAppear(animated);
    // Arrow keys, Page Up/Down, Home and End turn the pages.
    if (m_picScrollView)
        m_picScrollView->setFocus();
}

void PictureViewerController::viewWillDisappear(bool animated)
{
    ViewController::viewWillDisappear(animated);
    if (Application* app = Application::shared())
        app->setStatusBarHidden(false);
    if (NavigationController* stack = navigationController())
        stack->setNavigationBarHidden(false);
}

void PictureViewerController::loadUserSetting()
{
    if (UserSetting::exists()) {
        m_topAndBottomIsHidden = !UserSetting::landscapeBarsShown();
        m_lockScren = UserSetting::rotationLocked();
    } else {
        m_topAndBottomIsHidden = false;
        m_lockScren = false;
    }
}

void PictureViewerController::gohome()
{
    // However it is triggered (return button, drag end, both at once), the viewer leaves once.
    if (m_leaving)
        return;
    m_leaving = true;
    stopImageLoads();
    willLeave();
    if (m_waitA)
        m_waitA->waitingStop();
    const QPointer<PictureViewerController> self(this);
    if (NavigationController* stack = navigationController(); stack && stack->topViewController() == this) {
        // The pop is not animated: the viewer slides away to uncover the screen below.
        Transition::reveal(stack->view(), revealSeconds());
        stack->popViewControllerAnimated(false);
    }
    if (self)
        didLeave();
}

void PictureViewerController::stopImageLoads()
{
    for (ViewerPage* page : m_strip->pages()) {
        if (auto* picture = qobject_cast<PicturePage*>(page))
            picture->stopLoading();
    }
}

void PictureViewerController::createReturnButton()
{
    if (!m_returnButton)
        return;
    // One wiring however often the layout runs.
    connect(m_returnButton, &ImageButton::touchUpInside, this, &PictureViewerController::gohome,
            Qt::UniqueConnection);
    View::setFrame(m_returnButton, geometry().returnButtonFrame(m_hengPing));
    m_returnButton->raise();
    // Escape and Alt+Left press it, as they press every screen's way back.
    setBackButton(m_returnButton);
}

// ---- Pager --------------------------------------------------------------------------------------

void PictureViewerController::createpicScrollView()
{
    if (!m_picScrollView)
        return;
    const ViewerGeometry g = geometry();
    const QRectF frame(0, 0, g.viewSize(m_hengPing).width() + gap(), g.screen().height());
    View::setFrame(m_picScrollView, frame);
    m_picScrollView->setContentSize(
        g.pagerContentSize(recordCount(), hasEndPage(), frame.height(), m_hengPing));
    m_picScrollView->setShowsHorizontalScrollIndicator(false);
    m_picScrollView->setPagingEnabled(true);
    m_picScrollView->setDelegate(this);
    m_picScrollView->setContentOffset(QPointF(g.pitch(m_hengPing) * m_dangqiantu, 0));
    // The content keeps every page's place (its size covers all of them); only the pages around the
    // current one have views, and the end-of-album page, built with the pager, stays.
    m_strip->setCount(recordCount() + (hasEndPage() ? 1 : 0));
    // A clicked picture takes the focus; when its page goes, the pager takes the keys back.
    m_strip->setKeyboardHome(m_picScrollView);
    placeTitleAndCounter();
    m_picturesRequested = true;
    settlePages(int(m_dangqiantu));
    // A web page the viewer opens on shows without bars, as it does once the pager settles on it.
    const std::optional<PagerRules::Settled> opened =
        settleAt(m_picScrollView->contentOffset().x(), g.pitch(m_hengPing));
    if (opened && opened->bars == PagerRules::Bars::Hide)
        setBarsAlpha(0, m_hengPing);
    if (hasEndPage())
        m_strip->build(recordCount(), qAbs(recordCount() - int(m_dangqiantu)));
}

void PictureViewerController::describeNearestPage()
{
    if (!m_picScrollView)
        return;
    const int i = geometry().nearestPage(m_picScrollView->contentOffset().x(), m_hengPing);
    if (i >= 0 && i < recordCount())
        describe(i);
}

void PictureViewerController::setSharedValues(const QString& ids, const QString& content,
                                              const QString& thumb)
{
    m_ids = ids;
    m_jianjieFenxiang = content;
    m_picUrlf = thumb;
}

void PictureViewerController::scrollViewDidScroll(ScrollView* scrollView)
{
    // The caption follows the pager while it moves: past half-way it describes the next picture.
    if (captionFollowsScroll() && scrollView == m_picScrollView)
        describeNearestPage();
}

void PictureViewerController::scrollViewWillBeginDecelerating(ScrollView*)
{
    if (m_choutiOpen)
        choutiKaiGuan();
}

void PictureViewerController::scrollViewDidEndDecelerating(ScrollView*)
{
    // The pager and every zoom view end here alike: a zoomed picture's fling settles on the page the
    // pager already shows and changes nothing.
    if (m_leaving || !m_picScrollView)
        return;
    if (!captionFollowsScroll())
        describeNearestPage();
    const std::optional<PagerRules::Settled> settled =
        settleAt(m_picScrollView->contentOffset().x(), geometry().pitch(m_hengPing));
    if (!settled)
        return;
    m_dangqiantu = float(settled->current);
    // A page that is no record but keeps one current (the end-of-album page in landscape keeps the
    // last picture) describes that one: a turn upright shows it with its own caption, and the
    // actions act on the picture the caption names, wherever the pager came from.
    if (settled->page != settled->current && currentRecord())
        describe(settled->current);
    settlePages(settled->page);
    if (settled->showHomeButton)
        showHomeButton();
    closeText_ad();
    for (int neighbour : {settled->page - 1, settled->page + 1}) {
        if (PicturePage* page = pageAt(neighbour))
            page->resetZoom(true);
    }
    if (settled->bars == PagerRules::Bars::Hide)
        setBarsAlpha(0, m_hengPing);
    else if (settled->bars == PagerRules::Bars::Show)
        setBarsAlpha(1, m_hengPing);
    if (settled->refreshFavourite)
        shibieShoucang();
}

void PictureViewerController::scrollViewDidEndScrollingAnimation(ScrollView* scrollView)
{
    // A key turns the pager's page by an animation: it settles as a drag's page turn does.
    if (!m_picScrollView || scrollView != m_picScrollView)
        return;
    scrollViewWillBeginDecelerating(scrollView);
    scrollViewDidEndDecelerating(scrollView);
}

// ---- Rotation -----------------------------------------------------------------------------------

bool PictureViewerController::shouldAutorotate()
{
    return !m_lockScren;
}

bool PictureViewerController::shouldAutorotateToInterfaceOrientation(DeviceProfile::Orientation orientation)
{
    return !m_lockScren && ViewController::shouldAutorotateToInterfaceOrientation(orientation);
}

void PictureViewerController::willAnimateRotationToInterfaceOrientationDuration(
    DeviceProfile::Orientation orientation, double)
{
    const ViewerGeometry g = geometry();
    m_hengPing = DeviceProfile::isLandscape(orientation);
    View::setFrame(view(), QRectF(QPointF(0, 0), m_hengPing ? g.landscapeSize() : g.screen()));
    tiaozhengPingmu();
    rotated();
    closeText_ad();
}

void PictureViewerController::didRotateFromInterfaceOrientation(DeviceProfile::Orientation)
{
    m_topAndBottomIsHiddens = false;
}

void PictureViewerController::tiaozhengPingmu()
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

void PictureViewerController::tiaozhengPicScrollView()
{
    if (!m_picScrollView)
        return;
    const ViewerGeometry g = geometry();
    const QRectF frame = g.pagerFrame(m_hengPing);
    View::setFrame(m_picScrollView, frame);
    m_picScrollView->setContentSize(
        g.pagerContentSize(recordCount(), hasEndPage(), frame.height(), m_hengPing));
    // The same page stays in view.
    m_picScrollView->setContentOffset(QPointF(g.pitch(m_hengPing) * qreal(m_dangqiantu), 0));
}

void PictureViewerController::tiaozhengXSxrollview()
{
    const ViewerGeometry g = geometry();
    for (ViewerPage* page : m_strip->pages())
        page->layout(g, m_hengPing);
}

void PictureViewerController::tiaozhengImageView()
{
    // The pages were laid out. Pictures are decoded at the size their page shows them, and that size
    // has changed: each is decoded again for its new frame (from the caches), the current one first,
    // and shows its old decode meanwhile.
    if (m_picturesRequested)
        loadPicturesNearestFirst(int(m_dangqiantu));
}

void PictureViewerController::tiaozhengLogo()
{
    // A fade of the logo still running (the bars coming back upright) would bring it over a landscape
    // picture after the turn.
    if (m_logoImage)
        Animator::finish(m_logoImage);
    View::setAlpha(m_logoImage, m_hengPing ? 0 : 1);
}

ViewerGeometry PictureViewerController::geometry() const
{
    return ViewerGeometry::current(gap());
}

std::optional<int> PictureViewerController::currentRecord() const
{
    const int i = int(m_dangqiantu);
    if (i < 0 || i >= recordCount())
        return std::nullopt;
    return i;
}

void PictureViewerController::fade(const QList<QWidget*>& views, qreal alpha, double seconds)
{
    for (QWidget* view : views)
        Animator::animate(this, view, Animator::Property::Alpha, alpha, seconds);
}

void PictureViewerController::toast(const QString& text)
{
    ToastView::toastInViewTopWithText(view(), text);
}

// ---- Bars ---------------------------------------------------------------------------------------

void PictureViewerController::xianshiYincangTopBottom()
{
    // An open drawer closes first; the bars stay as they are.
    if (m_choutiOpen) {
        choutiKaiGuan();
        return;
    }
    bool& hidden = m_hengPing ? m_topAndBottomIsHidden : m_topAndBottomIsHiddens;
    const QList<QWidget*> views = m_hengPing
                                      ? widgets({m_bottomView, m_returnButton, m_choutiButton, m_choutiView})
                                      : widgets({m_bottomView, m_returnButton, m_logoImage});
    // The flag changes as the fade starts, so taps during a fade always alternate.
    hidden = !hidden;
    fade(views, hidden ? 0 : 1, hidden ? kHideSeconds : kShowSeconds);
    // The logo is no part of the landscape bars: it goes at once, fading or not.
    if (m_hengPing && m_logoImage) {
        Animator::finish(m_logoImage);
        View::setAlpha(m_logoImage, 0);
    }
}

void PictureViewerController::closeText_ad()
{
    const int n = recordCount();
    const int i = int(m_dangqiantu);
    if (endPageIsCurrent()) {
        // The end-of-album page shows alone, under the return button, whatever the flags say.
        fade(widgets({m_bottomView, m_logoImage}), 0, kHideSeconds);
        const QPointer<PictureViewerController> self(this);
        Animator::animate(this, m_returnButton, Animator::Property::Alpha, 1.0, kHideSeconds,
                          Animator::Easing::EaseInOut, [self](bool) {
                              if (!self || !self->m_picScrollView)
                                  return;
                              const ViewerGeometry g = self->geometry();
                              const QSizeF v = g.viewSize(self->m_hengPing);
                              View::setFrame(self->m_picScrollView,
                                             QRectF(0, 0, v.width() + self->gap(), v.height()));
                          });
        return;
    }
    const bool hidden = m_hengPing ? m_topAndBottomIsHidden : m_topAndBottomIsHiddens;
    if (!hidden)
        fade(m_hengPing ? widgets({m_bottomView, m_returnButton})
                        : widgets({m_bottomView, m_logoImage, m_returnButton}),
             1, kShowSeconds);
    else if (i < n - 1)
        fade(widgets({m_returnButton}), 0, kHideSeconds);
}

void PictureViewerController::showHomeButton()
{
    if (m_returnButton) {
        Animator::finish(m_returnButton);
        View::setAlpha(m_returnButton, 1);
    }
}

void PictureViewerController::huanYuanWenZiZhuangTai()
{
    const qreal alpha = m_hengPing && m_topAndBottomIsHidden ? 0 : 1;
    for (QWidget* view : widgets({m_bottomView, m_returnButton})) {
        Animator::finish(view);
        View::setAlpha(view, alpha);
    }
}

void PictureViewerController::setBarsAlpha(qreal alpha, bool landscape)
{
    // Coming back from a web page the logo returns only in portrait; it leaves in both.
    if (m_logoImage && (alpha == 0 || !landscape)) {
        Animator::finish(m_logoImage);
        View::setAlpha(m_logoImage, alpha);
    }
    for (QWidget* view : widgets(
             {m_bottomView, m_shareButton, m_saveButton, m_shoucangButton, m_choutiView, m_choutiButton})) {
        Animator::finish(view);
        View::setAlpha(view, alpha);
    }
}

void PictureViewerController::settingBottomView()
{
    if (!m_bottomView)
        return;
    const ViewerGeometry g = geometry();
    const QSizeF v = g.viewSize(m_hengPing);
    m_bottomView->setBackgroundColor(QColor(0, 0, 0, 128));
    QString pattern;
    if (m_hengPing) {
        View::setFrame(m_bottomView, QRectF(0, v.height() - 105, v.width(), 105));
        pattern = QStringLiteral("word-bj");
    } else if (g.mode640x960()) {
        View::setFrame(m_bottomView, QRectF(0, g.screen().height() - 150, v.width(), 150));
        pattern = QStringLiteral("4word-bj");
    } else {
        View::setFrame(m_bottomView, QRectF(0, g.screen().height() - 195, v.width(), 195));
        pattern = QStringLiteral("5word-bj");
    }
    m_bottomView->setBackgroundPattern(Images::imageNamed(pattern));
    for (QWidget* button : widgets({m_shareButton, m_saveButton, m_shoucangButton}))
        View::setHidden(button, m_hengPing);
    const qreal buttonsY = View::frame(m_bottomView).height() - 44;
    View::setFrame(m_shareButton, QRectF(10, buttonsY, 40, 40));
    View::setFrame(m_saveButton, QRectF(60, buttonsY, 40, 40));
    View::setFrame(m_shoucangButton, QRectF(110, buttonsY, 40, 40));
    placeTitleAndCounter();
}

void PictureViewerController::placeTitleAndCounter()
{
    // The counter is as wide as the widest text it can show for this number of pages (both numbers
    // in the font's widest digit), so it shows whole whatever the count and stays put as the pages
    // turn; the title gives up what the counter needs beyond its usual 60 points.
    const QSizeF v = geometry().viewSize(m_hengPing);
    qreal counterWidth = 60;
    if (m_pageCount) {
        const QFontMetricsF metrics(m_pageCount->font());
        QChar widest = u'0';
        for (char16_t digit = u'1'; digit <= u'9'; ++digit) {
            if (metrics.horizontalAdvance(QChar(digit)) > metrics.horizontalAdvance(widest))
                widest = QChar(digit);
        }
        const QString number(QString::number(qMax(1, recordCount())).size(), widest);
        const QMargins margins = m_pageCount->contentsMargins();
        counterWidth = qMax(counterWidth, std::ceil(metrics.horizontalAdvance(number + u'/' + number)) + 1 +
                                              margins.left() + margins.right());
    }
    const qreal counterX = v.width() - 10 - counterWidth;
    View::setFrame(m_biaoti, QRectF(10, 4, qMax(0.0, counterX - 10), 22));
    View::setFrame(m_pageCount, QRectF(counterX, 4, counterWidth, 22));
}

// ---- Drawer -------------------------------------------------------------------------------------

namespace {
// The screen's long and short sides now.
QSizeF longAndShort(const ViewerGeometry& g)
{
    const QSizeF s = g.screen();
    return QSizeF(qMax(s.width(), s.height()), qMin(s.width(), s.height()));
}
} // namespace

void PictureViewerController::settingChoutiView()
{
    const QSizeF ls = longAndShort(geometry());
    View::setAlpha(m_choutiView, 0);
    View::setFrame(m_choutiView, QRectF(ls.width() - 21, ls.height() / 2 - 25, 195, 51));
}

void PictureViewerController::settingChoutiButton()
{
    const QSizeF ls = longAndShort(geometry());
    View::setAlpha(m_choutiButton, 0);
    View::setFrame(m_choutiButton, QRectF(ls.width() - 20, ls.height() / 2 - 25, 19, 50));
    if (!m_choutiButton)
        return;
    m_choutiButton->setBackgroundImage(Images::imageNamed(QStringLiteral("open")), ImageButton::Normal);
    connect(m_choutiButton, &ImageButton::touchUpInside, this, &PictureViewerController::choutiKaiGuan,
            Qt::UniqueConnection);
    m_choutiButton->raise();
}

void PictureViewerController::tiaozhengChouti()
{
    const qreal alpha = m_hengPing && !m_topAndBottomIsHidden ? 1 : 0;
    for (QWidget* view : widgets({m_choutiView, m_choutiButton})) {
        Animator::finish(view);
        View::setAlpha(view, alpha);
    }
}

void PictureViewerController::choutiKaiGuan()
{
    const QSizeF ls = longAndShort(geometry());
    const bool opening = !m_choutiOpen;
    const QRectF frame(ls.width() - (opening ? 195 : 21), ls.height() / 2 - 25, 195, 51);
    // The handle shows what the next tap does, from the moment the slide starts.
    if (m_choutiButton)
        m_choutiButton->setBackgroundImage(
            Images::imageNamed(opening ? QStringLiteral("close") : QStringLiteral("open")),
            ImageButton::Normal);
    m_choutiOpen = opening;
    if (m_choutiView)
        Animator::animate(this, m_choutiView, Animator::Property::Frame, frame, kDrawerSeconds);
}

// ---- Actions ------------------------------------------------------------------------------------

void PictureViewerController::settingShareButton()
{
    View::setHidden(m_shareButton, true);
    for (ImageButton* button : {m_shareButton.data(), m_shareButton2.data()}) {
        if (button)
            connect(button, &ImageButton::touchUpInside, this, &PictureViewerController::shareButtonClick,
                    Qt::UniqueConnection);
    }
}

void PictureViewerController::settingSaveButton()
{
    View::setHidden(m_saveButton, true);
    for (ImageButton* button : {m_saveButton.data(), m_saveButton2.data()}) {
        if (button)
            connect(button, &ImageButton::touchUpInside, this, &PictureViewerController::savePhotoButtonClick,
                    Qt::UniqueConnection);
    }
}

void PictureViewerController::settingShouccangButton()
{
    View::setHidden(m_shoucangButton, true);
    for (ImageButton* button : {m_shoucangButton.data(), m_shoucangButton2.data()}) {
        if (button)
            connect(button, &ImageButton::touchUpInside, this, &PictureViewerController::shoucangButtonClick,
                    Qt::UniqueConnection);
    }
}

void PictureViewerController::shibieShoucang()
{
    const std::optional<int> current = currentRecord();
    if (!current)
        return;
    m_shoucangButtonSelect = favouriteState(*current);
    changeShoucangButtonImg();
}

void PictureViewerController::changeShoucangButtonImg()
{
    const bool on = m_shoucangButtonSelect;
    if (m_shoucangButton) {
        m_shoucangButton->setBackgroundImage(
            Images::imageNamed(on ? QStringLiteral("2-mine-nor") : QStringLiteral("1-mine-nor")),
            ImageButton::Normal);
        m_shoucangButton->setBackgroundImage(
            Images::imageNamed(on ? QStringLiteral("2-mine-down") : QStringLiteral("1-mine-down")),
            ImageButton::Highlighted);
    }
    if (m_shoucangButton2) {
        m_shoucangButton2->setBackgroundImage(
            Images::imageNamed(on ? QStringLiteral("h2nor") : QStringLiteral("h1nor")), ImageButton::Normal);
        m_shoucangButton2->setBackgroundImage(
            Images::imageNamed(on ? QStringLiteral("h2down") : QStringLiteral("h1down")),
            ImageButton::Highlighted);
    }
}

void PictureViewerController::shoucangButtonClick()
{
    const std::optional<int> current = currentRecord();
    if (!current)
        return;
    const bool wanted = !m_shoucangButtonSelect;
    const Texts words = texts();
    switch (setFavourite(*current, wanted)) {
    case FavouriteChange::Done:
        m_shoucangButtonSelect = wanted;
        toast(wanted ? words.favourited : words.unfavourited);
        break;
    case FavouriteChange::Refused:
        // The button and the flag show what the store holds afterwards, not what the tap asked for.
        m_shoucangButtonSelect = favouriteState(*current);
        toast(wanted ? words.favouriteFailed : words.unfavouriteFailed);
        break;
    case FavouriteChange::Impossible:
        if (const QString& why = wanted ? words.cannotFavourite : words.cannotUnfavourite; !why.isEmpty())
            toast(why);
        return;
    }
    changeShoucangButtonImg();
}

void PictureViewerController::shareButtonClick()
{
    if (!currentRecord())
        return;
    presentShareSheet(shareContent());
}

void PictureViewerController::presentShareSheet(const ShareTexts::Content& content)
{
    const Texts words = texts();
    SharingKit::ShareOptions options;
    options.sheetTitle = words.sheetTitle;
    if (observesShareViews()) {
        // The kit's own screens get a black bar, like this application's.
        options.viewObserver = [](ViewController* controller, SharingKit::Network) {
            NavigationController* stack = qobject_cast<NavigationController*>(controller);
            if (!stack && controller)
                stack = controller->navigationController();
            if (auto* bar = stack ? qobject_cast<NavigationBar*>(stack->navigationBar()) : nullptr)
                bar->setBarTintColor(Qt::black);
        };
    }
    const SharingKit::ShareContent shared{content.text,  content.defaultText, content.image,
                                          content.title, content.link,        content.description};
    // The outcome can arrive after this viewer closed: then it toasts nowhere and touches nothing.
    const QPointer<PictureViewerController> self(this);
    SharingKit::shared().showShareActionSheet(
        shared, options,
        [self, words](SharingKit::Network, SharingKit::ShareState state, const SharingKit::ShareError& error,
                      bool) {
            if (!self || self->m_leaving)
                return;
            if (state == SharingKit::ShareState::Success)
                self->toast(words.shared);
            else if (state == SharingKit::ShareState::Failure)
                self->toast(
                    CaptionHtml::fill(words.shareFailed, {QString::number(error.code), error.description}));
        });
}

void PictureViewerController::savePhotoButtonClick()
{
    const std::optional<int> current = currentRecord();
    if (!current)
        return;
    savedPhotosAlbumWithTag(*current);
}

void PictureViewerController::savedPhotosAlbumWithTag(qint64 pageIndex)
{
    const Texts words = texts();
    if (m_waitA)
        m_waitA->waitingStartAddView(words.saving, view());
    // The wait view stays until the file is written (or cannot be), and only then a toast says which:
    // every save ends in one.
    const QPointer<PictureViewerController> self(this);
    const auto finish = [self, words](bool saved) {
        if (!self)
            return;
        if (self->m_waitA)
            self->m_waitA->waitingStop();
        if (!self->m_leaving)
            self->toast(saved ? words.saved : words.saveFailed);
    };
    PicturePage* page = pageIndex >= 0 && pageIndex < recordCount() ? pageAt(int(pageIndex)) : nullptr;
    if (!page) {
        finish(false);
        return;
    }
    // The picture is saved with the bytes it came as, not the decode shown, and whether it shows or
    // not (still loading, refused for its size, its cache file cleared): the loader gives the bytes it
    // holds, or reads them from its disk cache, or fetches them again. Nothing of it runs on the UI
    // thread but the hand-over.
    ImageLoader::shared().fetchOriginalData(page->pictureUrl(), this,
                                            [self, finish](const QByteArray& bytes) {
                                                if (!self)
                                                    return;
                                                if (bytes.isEmpty())
                                                    finish(false);
                                                else
                                                    PhotoAlbum::saveImageData(bytes, self, finish);
                                            });
}

LayoutResource::Result PictureViewerController::loadViewerLayout(const QString& name)
{
    // The pager is a class of its own in both viewers' layouts.
    static const bool registered = [] {
        LayoutResource::registerClass(QStringLiteral("ScrollView"),
                                      [](const QJsonObject&) -> QWidget* { return new ScrollView(); });
        return true;
    }();
    Q_UNUSED(registered)

    LayoutResource::Result layout = LayoutResource::load(name, this);
    QWidget* root = view();
    for (QWidget* object : layout.topLevelObjects) {
        View::addSubview(root, object);
        if (!View::isHidden(object))
            object->show();
    }
    m_bottomView = layout.outlet<View>(QStringLiteral("bottomView"));
    m_biaoti = layout.outlet<Label>(QStringLiteral("biaoti"));
    m_returnButton = layout.outlet<ImageButton>(QStringLiteral("returnButton"));
    m_picScrollView = layout.outlet<ScrollView>(QStringLiteral("picScrollView"));
    m_shareButton = layout.outlet<ImageButton>(QStringLiteral("shareButton"));
    m_logoImage = layout.outlet<ImageView>(QStringLiteral("logoImage"));
    m_pageCount = layout.outlet<Label>(QStringLiteral("pageCount"));
    m_saveButton = layout.outlet<ImageButton>(QStringLiteral("saveButton"));
    m_shoucangButton = layout.outlet<ImageButton>(QStringLiteral("shoucangButton"));
    m_choutiView = layout.outlet<View>(QStringLiteral("choutiView"));
    m_choutiButton = layout.outlet<ImageButton>(QStringLiteral("choutiButton"));
    m_shareButton2 = layout.outlet<ImageButton>(QStringLiteral("shareButton2"));
    m_saveButton2 = layout.outlet<ImageButton>(QStringLiteral("saveButton2"));
    m_shoucangButton2 = layout.outlet<ImageButton>(QStringLiteral("shoucangButton2"));
    // The pager takes the keys (it turns the pages); a click on the caption or the bars leaves them
    // with it.
    for (QWidget* object : layout.topLevelObjects) {
        for (QWidget* widget : object->findChildren<QWidget*>()) {
            if (widget != m_picScrollView)
                widget->setFocusPolicy(Qt::NoFocus);
        }
    }
    return layout;
}
