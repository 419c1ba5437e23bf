#include "viewer/DetailedViewControllerS.h"

#include "platform/view/ImageButton.h"
#include "platform/view/Label.h"
#include "platform/view/LayoutResource.h"
#include "platform/view/NavigationController.h"
#include "platform/view/ScrollView.h"
#include "platform/view/TextView.h"
#include "platform/view/View.h"
#include "settings/BuildSettings.h"
#include "ui/ToastView.h"
#include "viewer/CaptionHtml.h"
#include "viewer/PageStrip.h"
#include "viewer/PicturePage.h"

#include <QtGlobal>

#include <limits>
#include <utility>

DetailedViewControllerS::DetailedViewControllerS(std::weak_ptr<FavouritesList> list, qint64 row,
                                                 FavouritesList::StoreDelete storeDelete, QObject* parent)
    : PictureViewerController(parent), m_list(std::move(list)), m_row(row),
      m_storeDelete(std::move(storeDelete))
{
    pageStrip().setReach(1);
}

DetailedViewControllerS::~DetailedViewControllerS() = default;

TextView* DetailedViewControllerS::jianjie() const
{
    return m_jianjie;
}

View* DetailedViewControllerS::csView() const
{
    return m_csView;
}

ImageButton* DetailedViewControllerS::csButton() const
{
    return m_csButton;
}

std::optional<ShoucangItem> DetailedViewControllerS::recordAt(int index) const
{
    const std::shared_ptr<FavouritesList> list = m_list.lock();
    if (!list || index < 0 || index >= m_count)
        return std::nullopt;
    return list->recordAt(index);
}

// ---- Loading ------------------------------------------------------------------------------------

void DetailedViewControllerS::loadLayout()
{
    const LayoutResource::Result layout = loadViewerLayout(QStringLiteral("DetailedViewControllerS"));
    m_jianjie = layout.outlet<TextView>(QStringLiteral("jianjie"));
    m_csView = layout.outlet<View>(QStringLiteral("csView"));
    m_csButton = layout.outlet<ImageButton>(QStringLiteral("csButton"));
}

void DetailedViewControllerS::prepare()
{
    // The list is borrowed and does not change while the viewer is open: its length is read once.
    const std::shared_ptr<FavouritesList> list = m_list.lock();
    m_count = list ? int(qMin<qsizetype>(list->size(), std::numeric_limits<int>::max())) : 0;
    m_pending.clear();
    View::setHidden(m_csView, true);
    // A row outside the list starts at its nearest end.
    setCurrentPage(m_count > 0 ? int(qBound(qint64(0), m_row, qint64(m_count - 1))) : 0);
}

void DetailedViewControllerS::start()
{
    createpicScrollView();
    describeNearestPage();
    for (QWidget* button : {static_cast<QWidget*>(shareButton()), static_cast<QWidget*>(saveButton()),
                            static_cast<QWidget*>(shoucangButton())})
        View::setHidden(button, false);
    shibieShoucang();
}

void DetailedViewControllerS::viewWillDisappear(bool animated)
{
    PictureViewerController::viewWillDisappear(animated);
    // Only leaving the stack applies what was taken back: a view that merely covers the viewer leaves
    // its pages, counter and current index matching the list.
    NavigationController* stack = navigationController();
    if (!stack || !stack->viewControllers().contains(this))
        quxiaoShoucang();
}

// ---- Pages --------------------------------------------------------------------------------------

ViewerPage* DetailedViewControllerS::buildPage(int index, int)
{
    const std::optional<ShoucangItem> record = recordAt(index);
    if (!record || !picScrollView())
        return nullptr;
    // Every favourite is a picture page of its thumb, also one stored from a web page. The page shows
    // the black background until its picture is there, and gives its decodes back when it goes: the
    // other pictures stay in memory, and the disk cache, which the settings screen measures, keeps
    // every download.
    PicturePage::Style style;
    style.dropsDecodes = true;
    style.failedText = QStringLiteral("圖片加載失敗");
    return new PicturePage(index, PictureRecord::fromFavourite(*record), style,
                           PicturePage::framesFor(geometry(), index, hengPing(), false),
                           picScrollView()->contentView(), this);
}

std::optional<PagerRules::Settled> DetailedViewControllerS::settleAt(qreal x, qreal pitch) const
{
    if (m_count <= 0)
        return std::nullopt;
    // The page the offset shows, rounded and clamped to the pictures.
    const qint64 rounded = pitch > 0 ? qRound64(x / pitch) : 0;
    PagerRules::Settled settled;
    settled.page = int(qBound(qint64(0), rounded, qint64(m_count - 1)));
    settled.current = settled.page;
    settled.showHomeButton = settled.current + 1 == m_count;
    settled.refreshFavourite = true;
    return settled;
}

// ---- Caption ------------------------------------------------------------------------------------

void DetailedViewControllerS::describe(int index)
{
    const std::optional<ShoucangItem> r = recordAt(index);
    if (!r)
        return;
    const QString content = r->content().value_or(QString());
    const QString author = r->author().value_or(QString());
    // The caption is plain text here: the stored content's markup is not shown, only its text.
    const QString shown = CaptionHtml::plainText(content);
    if (biaoti())
        biaoti()->setText(r->title().value_or(QString()));
    if (m_jianjie)
        m_jianjie->setText(author.isEmpty() ? shown
                                            : CaptionHtml::fill(QStringLiteral("%@(%@)"), {shown, author}));
    if (pageCount())
        pageCount()->setText(QStringLiteral("%1/%2").arg(index + 1).arg(m_count));
    setSharedValues(r->ids().value_or(QString()), content, r->thumb().value_or(QString()));
}

void DetailedViewControllerS::settingJianjie()
{
    if (!m_jianjie)
        return;
    // A negative inset pulls the text up and out toward the view's edges.
    m_jianjie->setContentInset(QMarginsF(-6, -8, -6, -6));
    m_jianjie->setBackgroundColor(Qt::transparent);
    m_jianjie->setTextColor(Qt::white);
    m_jianjie->setSystemFont(14);
    m_jianjie->setEditable(false);
    const ViewerGeometry g = geometry();
    QRectF frame;
    if (hengPing())
        frame = QRectF(10, 28, g.landscapeSize().width() - 5, 75);
    else if (g.mode640x960())
        frame = QRectF(10, 26, g.screen().width() - 8, 77);
    else
        frame = QRectF(10, 28, g.screen().width() - 8, 118);
    View::setFrame(m_jianjie, frame);
}

// ---- Pending removals ---------------------------------------------------------------------------

void DetailedViewControllerS::quxiaoShoucang()
{
    // Each pending removal is applied once; the list checks each (index, id) pair against what it
    // holds and keeps a favourite whose store delete failed, so the list and the store agree.
    const QList<FavouritesList::Removal> pending = std::exchange(m_pending, {});
    if (pending.isEmpty())
        return;
    const std::shared_ptr<FavouritesList> list = m_list.lock();
    if (!list)
        return;
    bool refused = false;
    list->applyRemovals(pending, [this, &refused](const std::optional<QString>& id) {
        const bool deleted = m_storeDelete && m_storeDelete(id);
        refused = refused || !deleted;
        return deleted;
    });
    // Said over the screen the viewer uncovers as it leaves, so that it stays in sight.
    NavigationController* stack = navigationController();
    if (refused && stack && stack->isViewLoaded())
        ToastView::toastInViewTopWithText(stack->view(), texts().unfavouriteFailed);
}

// ---- Hooks of the bars and actions --------------------------------------------------------------

PictureViewerController::Texts DetailedViewControllerS::texts() const
{
    // This viewer's words are fixed, never looked up; the save confirmation is in traditional
    // characters.
    Texts words;
    words.saving = QStringLiteral("保存中...");
    words.saved = QStringLiteral("圖片成功保存到相冊");
    words.saveFailed = QStringLiteral("保存失敗");
    words.favourited = QStringLiteral("收藏成功");
    words.unfavourited = QStringLiteral("取消收藏");
    words.unfavouriteFailed = QStringLiteral("取消收藏失敗");
    words.cannotUnfavourite = QStringLiteral("無法取消收藏");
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

PictureViewerController::FavouriteChange DetailedViewControllerS::setFavourite(int index, bool favourite)
{
    const std::optional<ShoucangItem> record = recordAt(index);
    if (!record)
        return FavouriteChange::Impossible;
    const std::optional<QString> id = record->ids();
    if (favourite) {
        // Marked again: nothing of that picture is pending any more.
        m_pending.removeIf([&](const FavouritesList::Removal& removal) {
            return removal.id == id || removal.index == index;
        });
        return FavouriteChange::Done;
    }
    // A favourite without an id cannot be named to the store: taking it back could never be applied.
    if (!id)
        return FavouriteChange::Impossible;
    if (!m_pending.contains(FavouritesList::Removal{index, id}))
        m_pending.append(FavouritesList::Removal{index, id});
    return FavouriteChange::Done;
}

ShareTexts::Content DetailedViewControllerS::shareContent() const
{
    ShareTexts::Source source;
    source.title = biaoti() ? biaoti()->text() : QString();
    source.content = sharedContent();
    source.ids = ids();
    source.thumb = sharedThumb();
    return ShareTexts::favourites(source, BuildSettings::shareShortLink(), BuildSettings::serverUrl());
}
