#include "viewer/PictureViewerController.h"

#include "platform/kits/PhotoAlbum.h"
#include "platform/kits/SharingKit.h"
#include "platform/net/ImageDiskCache.h"
#include "platform/net/ImageLoader.h"
#include "platform/view/Animator.h"
#include "platform/view/ImageButton.h"
#include "platform/view/ImageView.h"
#include "platform/view/Images.h"
#include "platform/view/Label.h"
#include "platform/view/NavigationBar.h"
#include "platform/view/NavigationController.h"
#include "platform/view/ScrollView.h"
#include "platform/view/View.h"
#include "ui/ToastView.h"
#include "ui/WaitView.h"
#include "viewer/CaptionHtml.h"
#include "viewer/PicturePage.h"

#include <QtGlobal>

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

PictureViewerController::PictureViewerController(QObject* parent) : ViewController(parent) {}

PictureViewerController::~PictureViewerController() = default;

ViewerGeometry PictureViewerController::geometry() const
{
    return ViewerGeometry::current(gap());
}

std::optional<int> PictureViewerController::currentRecord() const
{
    const int i = int(dangqiantu);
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
    if (choutiOpen) {
        choutiKaiGuan();
        return;
    }
    bool& hidden = hengPing ? topAndBottomIsHidden : topAndBottomIsHiddens;
    const QList<QWidget*> views = hengPing ? widgets({bottomView, returnButton, choutiButton, choutiView})
                                           : widgets({bottomView, returnButton, logoImage});
    // The flag changes as the fade starts, so taps during a fade always alternate.
    hidden = !hidden;
    fade(views, hidden ? 0 : 1, hidden ? kHideSeconds : kShowSeconds);
}

void PictureViewerController::closeText_ad()
{
    const int n = recordCount();
    const int i = int(dangqiantu);
    if (endPageIsCurrent()) {
        // The end-of-album page shows alone, under the return button, whatever the flags say.
        fade(widgets({bottomView, logoImage}), 0, kHideSeconds);
        const QPointer<PictureViewerController> self(this);
        Animator::animate(this, returnButton, Animator::Property::Alpha, 1.0, kHideSeconds,
                          Animator::Easing::EaseInOut, [self](bool) {
                              if (!self || !self->picScrollView)
                                  return;
                              const ViewerGeometry g = self->geometry();
                              const QSizeF v = g.viewSize(self->hengPing);
                              View::setFrame(self->picScrollView,
                                             QRectF(0, 0, v.width() + self->gap(), v.height()));
                          });
        return;
    }
    const bool hidden = hengPing ? topAndBottomIsHidden : topAndBottomIsHiddens;
    if (!hidden)
        fade(hengPing ? widgets({bottomView, returnButton}) : widgets({bottomView, logoImage, returnButton}),
             1, kShowSeconds);
    else if (i < n - 1)
        fade(widgets({returnButton}), 0, kHideSeconds);
}

void PictureViewerController::showHomeButton()
{
    if (returnButton) {
        Animator::finish(returnButton);
        View::setAlpha(returnButton, 1);
    }
}

void PictureViewerController::huanYuanWenZiZhuangTai()
{
    const qreal alpha = hengPing && topAndBottomIsHidden ? 0 : 1;
    for (QWidget* view : widgets({bottomView, returnButton})) {
        Animator::finish(view);
        View::setAlpha(view, alpha);
    }
}

void PictureViewerController::setBarsAlpha(qreal alpha, bool landscape)
{
    // Coming back from a web page the logo returns only in portrait; it leaves in both.
    if (logoImage && (alpha == 0 || !landscape)) {
        Animator::finish(logoImage);
        View::setAlpha(logoImage, alpha);
    }
    for (QWidget* view :
         widgets({bottomView, shareButton, saveButton, shoucangButton, choutiView, choutiButton})) {
        Animator::finish(view);
        View::setAlpha(view, alpha);
    }
}

void PictureViewerController::settingBottomView()
{
    if (!bottomView)
        return;
    const ViewerGeometry g = geometry();
    const QSizeF v = g.viewSize(hengPing);
    bottomView->setBackgroundColor(QColor(0, 0, 0, 128));
    QString pattern;
    if (hengPing) {
        View::setFrame(bottomView, QRectF(0, v.height() - 105, v.width(), 105));
        pattern = QStringLiteral("word-bj");
    } else if (g.mode640x960()) {
        View::setFrame(bottomView, QRectF(0, g.screen().height() - 150, v.width(), 150));
        pattern = QStringLiteral("4word-bj");
    } else {
        View::setFrame(bottomView, QRectF(0, g.screen().height() - 195, v.width(), 195));
        pattern = QStringLiteral("5word-bj");
    }
    bottomView->setBackgroundPattern(Images::imageNamed(pattern));
    for (QWidget* button : widgets({shareButton, saveButton, shoucangButton}))
        View::setHidden(button, hengPing);
    const qreal buttonsY = View::frame(bottomView).height() - 44;
    View::setFrame(shareButton, QRectF(10, buttonsY, 40, 40));
    View::setFrame(saveButton, QRectF(60, buttonsY, 40, 40));
    View::setFrame(shoucangButton, QRectF(110, buttonsY, 40, 40));
    View::setFrame(biaoti, QRectF(10, 4, v.width() - 80, 22));
    View::setFrame(pageCount, QRectF(v.width() - 70, 4, 60, 22));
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
    View::setAlpha(choutiView, 0);
    View::setFrame(choutiView, QRectF(ls.width() - 21, ls.height() / 2 - 25, 195, 51));
}

void PictureViewerController::settingChoutiButton()
{
    const QSizeF ls = longAndShort(geometry());
    View::setAlpha(choutiButton, 0);
    View::setFrame(choutiButton, QRectF(ls.width() - 20, ls.height() / 2 - 25, 19, 50));
    if (!choutiButton)
        return;
    choutiButton->setBackgroundImage(Images::imageNamed(QStringLiteral("open")), ImageButton::Normal);
    connect(choutiButton, &ImageButton::touchUpInside, this, &PictureViewerController::choutiKaiGuan,
            Qt::UniqueConnection);
    choutiButton->raise();
}

void PictureViewerController::tiaozhengChouti()
{
    const qreal alpha = hengPing && !topAndBottomIsHidden ? 1 : 0;
    for (QWidget* view : widgets({choutiView, choutiButton})) {
        Animator::finish(view);
        View::setAlpha(view, alpha);
    }
}

void PictureViewerController::choutiKaiGuan()
{
    const QSizeF ls = longAndShort(geometry());
    const bool opening = !choutiOpen;
    const QRectF frame(ls.width() - (opening ? 195 : 21), ls.height() / 2 - 25, 195, 51);
    // The handle shows what the next tap does, from the moment the slide starts.
    if (choutiButton)
        choutiButton->setBackgroundImage(
            Images::imageNamed(opening ? QStringLiteral("close") : QStringLiteral("open")),
            ImageButton::Normal);
    choutiOpen = opening;
    if (choutiView)
        Animator::animate(this, choutiView, Animator::Property::Frame, frame, kDrawerSeconds);
}

// ---- Actions ------------------------------------------------------------------------------------

void PictureViewerController::settingShareButton()
{
    View::setHidden(shareButton, true);
    for (ImageButton* button : {shareButton.data(), shareButton2.data()}) {
        if (button)
            connect(button, &ImageButton::touchUpInside, this, &PictureViewerController::shareButtonClick,
                    Qt::UniqueConnection);
    }
}

void PictureViewerController::settingSaveButton()
{
    View::setHidden(saveButton, true);
    for (ImageButton* button : {saveButton.data(), saveButton2.data()}) {
        if (button)
            connect(button, &ImageButton::touchUpInside, this, &PictureViewerController::savePhotoButtonClick,
                    Qt::UniqueConnection);
    }
}

void PictureViewerController::settingShouccangButton()
{
    View::setHidden(shoucangButton, true);
    for (ImageButton* button : {shoucangButton.data(), shoucangButton2.data()}) {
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
    shoucangButtonSelect = favouriteState(*current);
    changeShoucangButtonImg();
}

void PictureViewerController::changeShoucangButtonImg()
{
    const bool on = shoucangButtonSelect;
    if (shoucangButton) {
        shoucangButton->setBackgroundImage(
            Images::imageNamed(on ? QStringLiteral("2-mine-nor") : QStringLiteral("1-mine-nor")),
            ImageButton::Normal);
        shoucangButton->setBackgroundImage(
            Images::imageNamed(on ? QStringLiteral("2-mine-down") : QStringLiteral("1-mine-down")),
            ImageButton::Highlighted);
    }
    if (shoucangButton2) {
        shoucangButton2->setBackgroundImage(
            Images::imageNamed(on ? QStringLiteral("h2nor") : QStringLiteral("h1nor")), ImageButton::Normal);
        shoucangButton2->setBackgroundImage(
            Images::imageNamed(on ? QStringLiteral("h2down") : QStringLiteral("h1down")),
            ImageButton::Highlighted);
    }
}

void PictureViewerController::shoucangButtonClick()
{
    const std::optional<int> current = currentRecord();
    if (!current)
        return;
    const bool wanted = !shoucangButtonSelect;
    // The button and the flag show what the store holds afterwards, not what the tap asked for.
    shoucangButtonSelect = setFavourite(*current, wanted);
    if (shoucangButtonSelect == wanted) {
        const Texts words = texts();
        toast(wanted ? words.favourited : words.unfavourited);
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
            if (!self || self->isClosed())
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
    if (waitA)
        waitA->waitingStartAddView(words.saving, view());
    // Only a picture that arrived whole is saved, with the bytes it came as (not the decode shown).
    // The cached file is read on the saving worker: the UI thread never waits on the disk.
    PicturePage* page = pageIndex >= 0 && pageIndex < recordCount() ? pageAt(int(pageIndex)) : nullptr;
    if (!page || !page->isLoaded()) {
        if (waitA)
            waitA->waitingStop();
        return;
    }
    const QString path = ImageLoader::diskCacheFilePath(page->pictureUrl());
    // Written on a worker; the wait view stays until the file is there, and only then the toast
    // says so (or says it failed).
    const QPointer<PictureViewerController> self(this);
    PhotoAlbum::saveImageDataFrom([path] { return ImageDiskCache::read(path); }, this,
                                  [self, words](bool saved) {
                                      if (!self)
                                          return;
                                      if (self->waitA)
                                          self->waitA->waitingStop();
                                      if (!self->isClosed())
                                          self->toast(saved ? words.saved : words.saveFailed);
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
    bottomView = layout.outlet<View>(QStringLiteral("bottomView"));
    biaoti = layout.outlet<Label>(QStringLiteral("biaoti"));
    returnButton = layout.outlet<ImageButton>(QStringLiteral("returnButton"));
    picScrollView = layout.outlet<ScrollView>(QStringLiteral("picScrollView"));
    shareButton = layout.outlet<ImageButton>(QStringLiteral("shareButton"));
    logoImage = layout.outlet<ImageView>(QStringLiteral("logoImage"));
    pageCount = layout.outlet<Label>(QStringLiteral("pageCount"));
    saveButton = layout.outlet<ImageButton>(QStringLiteral("saveButton"));
    shoucangButton = layout.outlet<ImageButton>(QStringLiteral("shoucangButton"));
    choutiView = layout.outlet<View>(QStringLiteral("choutiView"));
    choutiButton = layout.outlet<ImageButton>(QStringLiteral("choutiButton"));
    shareButton2 = layout.outlet<ImageButton>(QStringLiteral("shareButton2"));
    saveButton2 = layout.outlet<ImageButton>(QStringLiteral("saveButton2"));
    shoucangButton2 = layout.outlet<ImageButton>(QStringLiteral("shoucangButton2"));
    return layout;
}
