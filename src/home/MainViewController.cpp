/*
 * Runs the home screen: the album list with its cache, read marks, pull-to-refresh and paging,
 * plus the online configuration, the end-page advertisement and the rating prompt. The three
 * loaders report through signals connected in the constructor. List answers go through tujiJson,
 * which replaces or appends according to m_requestFromRoot and m_requestFromPull, set by whatever
 * started the load. Each list load also starts an advertisement load; uploadAde picks an
 * advertisement as a viewer opens and showAde shows it. The prompt and the overlay share
 * m_pingfenAfterAde, so the prompt waits until the overlay has closed.
 */
#include "home/MainViewController.h"

#include "data/Database.h"
#include "data/Databasead.h"
#include "data/RecordJson.h"
#include "data/UserDefaultsKeys.h"
#include "data/UserSetting.h"
#include "home/AlbumListAnswer.h"
#include "home/AlbumListLoader.h"
#include "home/EndPageAdLoader.h"
#include "home/EndPageAdOverlay.h"
#include "home/EndPageAdPick.h"
#include "home/OnlineConfigurationLoader.h"
#include "home/TujiCell.h"
#include "more/SettingViewController.h"
#include "platform/core/Bundle.h"
#include "platform/core/Clock.h"
#include "platform/core/DeviceProfile.h"
#include "platform/core/SystemOpener.h"
#include "platform/core/UserDefaults.h"
#include "platform/net/ImageLoader.h"
#include "platform/view/AlertController.h"
#include "platform/view/ImageButton.h"
#include "platform/view/ImageView.h"
#include "platform/view/Images.h"
#include "platform/view/Label.h"
#include "platform/view/NavigationController.h"
#include "platform/view/PullToRefreshHeader.h"
#include "platform/view/TapGestureRecognizer.h"
#include "platform/view/View.h"
#include "platform/view/Window.h"
#include "settings/BuildSettings.h"
#include "ui/OpenUrlViewController.h"
#include "ui/TitleBarBuilder.h"
#include "ui/ToastView.h"
#include "ui/WaitView.h"
#include "viewer/DetailedViewController.h"

#include <QRandomGenerator>
#include <QUrl>

#include <cmath>
#include <limits>
#include <utility>

namespace {

const QString kPicList = QStringLiteral("piclist");
const QString kRead = QStringLiteral("read");
const QColor kListBackground(220, 223, 226);

constexpr qint64 kAlbumsPerPage = AlbumListAnswer::kAlbumsPerPage;
// The cached list is one answer's albums: reading it back gives them all.
static_assert(AlbumListAnswer::kMaxAlbums <= Database::kMaxPicListRows);

} // namespace

MainViewController::MainViewController(std::function<quint32()> randomSource, QObject* parent)
    : PortraitViewController(parent), m_listLoader(std::make_unique<AlbumListLoader>()),
      m_onlineLoader(std::make_unique<OnlineConfigurationLoader>()),
      m_adLoader(std::make_unique<EndPageAdLoader>()), m_randomSource(std::move(randomSource))
{
    // Without a source the global generator draws; a caller can pass a fixed source to decide
    // which advertisement random() picks.
    if (!m_randomSource)
        m_randomSource = [] { return QRandomGenerator::global()->generate(); };
    connect(m_listLoader.get(), &AlbumListLoader::underWay, this, &MainViewController::listLoadUnderWay);
    // The wait view stops and the retry view hides before tujiJson, which shows the retry view
    // again when the answer is no readable page.
    connect(m_listLoader.get(), &AlbumListLoader::answered, this,
            [this](const std::optional<AlbumListAnswer::Page>& answer) {
                if (m_waitA)
                    m_waitA->waitingStop();
                setRetryViewShown(false);
                tujiJson(answer);
                emit tujiListLoadEnded();
            });
    connect(m_listLoader.get(), &AlbumListLoader::failed, this, &MainViewController::listLoadFailed);
    // A readable configuration can change m_adeCount, the per-day limit used when later
    // advertisements are filtered.
    connect(m_onlineLoader.get(), &OnlineConfigurationLoader::answered, this,
            [this](const std::optional<OnlineConfiguration::Values>& answer) {
                onlineJson(answer);
                emit onlineLoadEnded();
            });
    // A failure of the online configuration changes nothing; it is not asked for again.
    connect(m_onlineLoader.get(), &OnlineConfigurationLoader::failed, this,
            &MainViewController::onlineLoadEnded);
    connect(m_adLoader.get(), &EndPageAdLoader::answered, this,
            [this](const std::optional<QList<AdeItem>>& ads) {
                iPageAdJson(ads);
                emit iPageAdLoadEnded();
            });
    // A failure of the advertisements changes nothing.
    connect(m_adLoader.get(), &EndPageAdLoader::failed, this, &MainViewController::iPageAdLoadEnded);
}

// The loaders cancel their requests as they go: no answer reaches a screen being destroyed.
MainViewController::~MainViewController() = default;

// --- Layout ------------------------------------------------------------------------------------------

qint64 MainViewController::rowHeightForPixelWidth(int pixelWidth)
{
    // A pixel width of 1125 or more gets 58 extra points, exactly 750 gets 28, and any other width
    // the base 270; cellLayoutForPixelWidth chooses its layout with the same tests.
    if (pixelWidth >= 1125)
        return 270 + 58;
    if (pixelWidth == 750)
        return 270 + 28;
    return 270;
}

QString MainViewController::cellLayoutForPixelWidth(int pixelWidth)
{
    if (pixelWidth >= 1125)
        return QStringLiteral("TujiCell6p");
    if (pixelWidth == 750)
        return QStringLiteral("TujiCell6");
    return QStringLiteral("TujiCell");
}

// --- Set-up ----------------------------------------------------------------------------------------

void MainViewController::viewDidLoad()
{
    PortraitViewController::viewDidLoad();
    logoOnLeft();
    if (NavigationController* stack = navigationController()) {
        // Systems below 7.0 get the older bar image; newer ones get topbj2 and a fully opaque bar.
        if (DeviceProfile::current().systemVersionNumber() < 7.0) {
            stack->setNavigationBarBackgroundImage(Images::imageNamed(QStringLiteral("topbj")));
        } else {
            stack->setNavigationBarBackgroundImage(Images::imageNamed(QStringLiteral("topbj2")));
            if (QWidget* bar = stack->navigationBar())
                View::setAlpha(bar, 1);
        }
    }
    userSetting();
    settingButton();
    createTujiListTable();
    m_hanggao = rowHeightForPixelWidth(DeviceProfile::current().pixels().width());
    m_tujiLIstTable->setRowHeight(qreal(m_hanggao));
    m_rrr = 0;
    // One showing per advertisement and day until the online configuration gives another limit.
    m_adeCount = 1;
    // Shows the cached albums at once, before any answer arrives; the table must already exist for
    // reloadList to redraw.
    loadPicListCache();
    m_laiyuanOlineString.clear();
    m_requestFromPull = false;
    m_requestFromRoot = true;
    m_waitA = new WaitView(this);
    m_total = 0;
    m_page = 1;
    // A first-page load with m_requestFromRoot true, so its answer replaces both the list and the
    // cached piclist rows.
    requestTujiLIstWithPageAndPagecount(1, kAlbumsPerPage);
    requestOnline();
    createXialashuaxin();
    // The retry view is created only here, after the first load has started; that load's
    // setRetryViewShown(false) found no view, so it is hidden explicitly next.
    chongshiView();
    setRetryViewShown(false);
    openAD();
}

void MainViewController::viewWillAppear(bool animated)
{
    PortraitViewController::viewWillAppear(animated);
    tanPingfen();
}

// --- Bar, settings file, splash address, rating prompt ---------------------------------------------

void MainViewController::logoOnLeft()
{
    auto* logo = new ImageView(QRectF(0, 0, 100, 32));
    logo->setImage(Images::imageNamed(QStringLiteral("logo2")));
    navigationItem().setLeftBarButtonItem(logo);
}

void MainViewController::settingButton()
{
    TitleBarBuilder::moreButton(this, [this] { settingButtonClick(); });
}

void MainViewController::settingButtonClick()
{
    if (NavigationController* stack = navigationController())
        stack->pushViewControllerAnimated(new SettingViewController, true);
}

void MainViewController::openAD()
{
    if (m_adurl.isEmpty())
        return;
    OpenUrlViewController::pushOnto(navigationController(), m_adurl);
}

void MainViewController::userSetting()
{
    UserSetting::createIfMissing();
}

void MainViewController::tanPingfen()
{
    if (loadPingfen())
        return;
    // Example: counts of 5, 20 and 60 prompt, while 6 or 21 do nothing; once pingfen is true
    // nothing prompts again.
    const qint64 opened = loadKantushu();
    if (opened != 5 && opened != 20 && opened != 60)
        return;
    // The prompt never shows over the end-page advertisement: it waits until the overlay is gone.
    if (EndPageAdOverlay::isShowing(m_adeOverlay.background))
        m_pingfenAfterAde = true;
    else
        alertPingfen();
}

bool MainViewController::loadPingfen() const
{
    return UserDefaults::standardUserDefaults()->boolForKey(UserDefaultsKeys::pingfen());
}

qint64 MainViewController::loadKantushu() const
{
    return UserDefaults::standardUserDefaults()->integerForKey(UserDefaultsKeys::kantushu());
}

void MainViewController::alertPingfen()
{
    // Before the screen is in a window the alert goes to the key window, over which it will show.
    QWidget* host = qobject_cast<Window*>(view()->window()) ? view() : nullptr;
    // The button callback needs the alert it belongs to, which only exists once showAlert returns,
    // so the pointer is shared and filled in afterwards; self drops the click if the screen is
    // gone.
    auto alert = std::make_shared<QPointer<AlertController>>();
    const QPointer<MainViewController> self(this);
    m_pingfenAlert = *alert = AlertController::showAlert(
        host, Bundle::localizedString(QStringLiteral("图好看吗")), QString(),
        Bundle::localizedString(QStringLiteral("关闭")),
        {Bundle::localizedString(QStringLiteral("给五星好评"))}, [self, alert](int index) {
            if (self)
                self->alertViewClickedButtonAtIndex(*alert, index);
        });
}

void MainViewController::alertViewClickedButtonAtIndex(AlertController* alertView, int buttonIndex)
{
    Q_UNUSED(alertView)
    if (buttonIndex != 1)
        return;
    writePingFen();
    // The store address opens half a second after pingfen has been written and synchronized.
    Clock::shared().after(0.5, this, [this] { toLink(); });
}

void MainViewController::writePingFen()
{
    UserDefaults* defaults = UserDefaults::standardUserDefaults();
    defaults->setBoolForKey(true, UserDefaultsKeys::pingfen());
    defaults->synchronize();
}

void MainViewController::toLink()
{
    SystemOpener::openURL(QUrl(BuildSettings::storeUrl()));
}

// --- The list ----------------------------------------------------------------------------------------

void MainViewController::createTujiListTable()
{
    const QRectF bounds = View::frame(view());
    const qreal barsHeight = TitleBarBuilder::barsHeight();
    m_tujiLIstTable = new TableView(QRectF(0, 0, bounds.width(), bounds.height() - barsHeight),
                                    TableView::Style::Plain, view());
    m_tujiLIstTable->setSeparatorStyleNone(true);
    m_tujiLIstTable->setDataSource(this);
    m_tujiLIstTable->setTableDelegate(this);
    m_tujiLIstTable->setDecelerationRate(0.5);
    // A right inset as wide as the table puts the vertical indicator outside it: the list shows none.
    m_tujiLIstTable->setScrollIndicatorInsets(QMarginsF(0, 0, bounds.width(), 0));
    m_tujiLIstTable->setBackgroundColor(kListBackground);
    m_tujiLIstTable->show();
}

void MainViewController::createXialashuaxin()
{
    if (!m_tujiLIstTable)
        return;
    const QRectF frame = View::frame(m_tujiLIstTable);
    // The header is one table height tall and ends exactly at row 0's top edge, so pulling down
    // reveals its bottom first.
    const QRectF headerFrame(0, -frame.height(), frame.width(), frame.height());
    m_refreshView = new PullToRefreshHeader(headerFrame, m_tujiLIstTable);
    // Above the content's top edge: a child of the content view would be clipped away there, so the
    // header rides along with the content as a view of the table itself.
    m_tujiLIstTable->addSubviewOutsideContent(m_refreshView, headerFrame);
    m_refreshView->setDelegate(this);
    m_refreshView->show();
    m_refreshView->refreshLastUpdatedDate();
}

int MainViewController::tableViewNumberOfRowsInSection(TableView* tableView, int section)
{
    Q_UNUSED(tableView)
    Q_UNUSED(section)
    return int(qMin<qsizetype>(m_tujiListArray.size(), std::numeric_limits<int>::max()));
}

qreal MainViewController::tableViewHeightForRowAtIndexPath(TableView* tableView, const IndexPath& indexPath)
{
    Q_UNUSED(tableView)
    Q_UNUSED(indexPath)
    return qreal(m_hanggao);
}

TableViewCell* MainViewController::tableViewCellForRowAtIndexPath(TableView* tableView,
                                                                  const IndexPath& indexPath)
{
    auto* cell =
        qobject_cast<TujiCell*>(tableView->dequeueReusableCellWithIdentifier(QStringLiteral("cell")));
    if (!cell)
        cell = TujiCell::fromLayout(cellLayoutForPixelWidth(DeviceProfile::current().pixels().width()));
    if (!cell)
        cell = new TujiCell(TableViewCell::Style::Default, QStringLiteral("cell"));
    // A selected row shows no highlight.
    cell->setSelectedBackgroundView(new View(View::frame(cell)));
    // A row outside the list gets the blank cell instead of reading past the list.
    if (indexPath.row < 0 || indexPath.row >= m_tujiListArray.size())
        return cell;
    const TujiItem& item = m_tujiListArray.at(indexPath.row);
    if (cell->tujiImageView)
        ImageLoader::shared().setImageWithURL(cell->tujiImageView, QUrl(item.picUrl().value_or(QString())));
    if (cell->tujiTitleLable)
        cell->tujiTitleLable->setText(item.picTitle().value_or(QString()));
    // readWithPicid may insert a read row for an album it has not seen; the marker image hides for
    // read albums.
    const bool read = readWithPicid(item.ids());
    if (cell->yueduImageView)
        View::setAlpha(cell->yueduImageView, read ? 0 : 1);
    return cell;
}

void MainViewController::tableViewDidSelectRowAtIndexPath(TableView* tableView, const IndexPath& indexPath)
{
    // The marker hides at once; didSelectRow then stores the read mark, so a redraw keeps it
    // hidden.
    if (auto* cell = qobject_cast<TujiCell*>(tableView->cellForRowAtIndexPath(indexPath));
        cell && cell->yueduImageView)
        View::setAlpha(cell->yueduImageView, 0);
    didSelectRow(indexPath.row);
}

void MainViewController::scrollViewDidScroll(ScrollView* scrollView)
{
    if (m_refreshView)
        m_refreshView->scrollViewDidScroll(scrollView);
}

void MainViewController::scrollViewDidEndDraggingWillDecelerate(ScrollView* scrollView, bool decelerate)
{
    Q_UNUSED(decelerate)
    if (scrollView == m_tujiLIstTable)
        dragEndedAt(scrollView->contentOffset().y(), View::frame(scrollView).height());
    if (m_refreshView)
        m_refreshView->scrollViewDidEndDragging(scrollView);
}

void MainViewController::pullToRefreshHeaderDidTriggerRefresh(PullToRefreshHeader* header)
{
    Q_UNUSED(header)
    refreshFromPull();
}

bool MainViewController::pullToRefreshHeaderDataSourceIsLoading(PullToRefreshHeader* header)
{
    Q_UNUSED(header)
    return requesting();
}

QDateTime MainViewController::pullToRefreshHeaderDataSourceLastUpdated(PullToRefreshHeader* header)
{
    // The last-updated time is always the current time, not the time of the last answer.
    Q_UNUSED(header)
    return Clock::shared().now();
}

void MainViewController::loadPicListCache()
{
    // Cached rows may belong to albums with no read row yet; addReadRows adds the missing ones in
    // one call.
    m_tujiListArray = Database::sharedDatabase()->selectPicListDataWithTable(kPicList);
    addReadRows(m_tujiListArray);
    reloadList();
}

void MainViewController::chongshiView()
{
    const QRectF bounds = View::frame(view());
    const qreal w = bounds.width();
    const qreal h = bounds.height();
    m_csView = new View(QRectF(0, 0, w, h), view());
    m_csView->setBackgroundColor(kListBackground);
    // The picture is centred horizontally and ends at mid-height; the 90 × 40 button sits 15
    // points below the middle.
    auto* picture = new ImageView(QRectF((w - 170) / 2, h / 2 - 185, 170, 185), m_csView);
    picture->setImage(Images::imageNamed(QStringLiteral("network")));
    m_csButton = new ImageButton(QRectF((w - 90) / 2, h / 2 + 15, 90, 40), m_csView);
    m_csButton->setBackgroundImage(Images::imageNamed(QStringLiteral("again-nor")), ImageButton::Normal);
    m_csButton->setBackgroundImage(Images::imageNamed(QStringLiteral("again-down")),
                                   ImageButton::Highlighted);
    connect(m_csButton, &ImageButton::touchUpInside, this, &MainViewController::csButtonClick);
    m_csView->show();
}

void MainViewController::setRetryViewShown(bool shown)
{
    if (m_csView)
        View::setAlpha(m_csView, shown ? 1 : 0);
}

void MainViewController::csButtonClick()
{
    // The flags change only when the load really starts: a refused retry must not turn the running
    // load into a first-page reload.
    if (requestTujiLIstWithPageAndPagecount(1, kAlbumsPerPage))
        m_requestFromRoot = true;
}

bool MainViewController::readWithPicid(const std::optional<QString>& picid)
{
    Database* store = Database::sharedDatabase();
    // Only the stored text "YES" counts as read; with no value the row is checked for, added if
    // missing, and the album counts as unread.
    const std::optional<QString> value = store->selectReadWithTablePicid(kRead, picid);
    if (value)
        return *value == u"YES";
    // An unread album already has its row (a NULL mark): writing another for every row shown would
    // grow the table and cost a disk write per frame while scrolling.
    if (!store->hasReadRowWithPicid(kRead, picid))
        store->insertintoReadWithTableWithPicid(kRead, picid);
    return false;
}

void MainViewController::addReadRows(const QList<TujiItem>& albums)
{
    QList<std::optional<QString>> ids;
    ids.reserve(albums.size());
    for (const TujiItem& album : albums)
        ids.append(album.ids());
    // One batch insert for the whole list instead of a check and an insert for each album.
    Database::sharedDatabase()->insertMissingReadRows(kRead, ids);
}

void MainViewController::updateReadDataWithPicid(const std::optional<QString>& picid)
{
    Database::sharedDatabase()->updateReadWhitTableWithPicid(kRead, picid);
}

PullToRefreshHeader* MainViewController::refreshView() const
{
    return m_refreshView;
}

View* MainViewController::csView() const
{
    return m_csView;
}

WaitView* MainViewController::waitA() const
{
    return m_waitA;
}

bool MainViewController::requesting() const
{
    return m_listLoader->isLoading();
}

bool MainViewController::requestTujiLIstWithPageAndPagecount(qint64 page, qint64 pagecount)
{
    // The page size is not sent; the server decides how many albums a page holds.
    Q_UNUSED(pagecount)
    if (m_listLoader->isLoading())
        return false;
    // Every list load also reloads the advertisements, whose answer is added to m_iPageAdArray.
    setRetryViewShown(false);
    m_listLoader->start(page);
    requestIPageAd();
    return true;
}

void MainViewController::listLoadUnderWay()
{
    // The wait view appears only once the request reports that it is under way, not when it is
    // sent.
    if (m_waitA)
        m_waitA->waitingStartAddView(Bundle::localizedString(QStringLiteral("加载中")), view());
}

void MainViewController::listLoadFailed()
{
    if (m_waitA)
        m_waitA->waitingStop();
    // The retry view shows only when there is nothing to fall back on; a cached or loaded list
    // stays on screen with just the toast.
    ToastView::toastInViewWithText(view(), Bundle::localizedString(QStringLiteral("刷新失败")));
    endPull();
    if (m_tujiListArray.isEmpty())
        setRetryViewShown(true);
    emit tujiListLoadEnded();
}

void MainViewController::tujiJson(const std::optional<AlbumListAnswer::Page>& answer)
{
    if (!answer) {
        // An unreadable answer shows the retry view even over a non-empty list and leaves m_total,
        // m_page and the cache as they were.
        setRetryViewShown(true);
        endPull();
        return;
    }
    m_total = answer->total;
    m_page = answer->page;
    // Example: the first load, a retry and a pull all clear the list and replace the cached
    // piclist rows with this page; a next-page load, with both flags false, appends.
    const bool firstPageReload = m_requestFromRoot || m_requestFromPull;
    if (firstPageReload) {
        m_tujiListArray.clear();
        // The cache keeps the raw objects of this one page only; later pages are never cached.
        Database::sharedDatabase()->replacePicListWithValues(kPicList, answer->albums);
    }
    QList<TujiItem> items;
    items.reserve(answer->albums.size());
    for (const QJsonObject& album : answer->albums)
        items.append(RecordJson::tujiItem(album));
    addReadRows(items);
    m_tujiListArray.append(items);
    // Cleared after any readable answer, so the next load appends a page unless a retry or a pull
    // sets a flag again.
    m_requestFromRoot = false;
    endPull();
    reloadList();
}

void MainViewController::endPull()
{
    // Only a load started by a pull closes the header; loads from the root, a retry or paging
    // leave it as it is.
    if (!m_requestFromPull)
        return;
    if (m_refreshView)
        m_refreshView->scrollViewDataSourceDidFinishLoading(m_tujiLIstTable);
    m_requestFromPull = false;
}

void MainViewController::reloadList()
{
    if (m_tujiLIstTable)
        m_tujiLIstTable->reloadData();
}

void MainViewController::dragEndedAt(qreal y, qreal frameHeight)
{
    const qreal screenHeight = DeviceProfile::current().bounds().height();
    // Triggers near the bottom: with 20 rows of 270 on a screen 668 high, y must reach 5400 + 64 −
    // 668 − 200 = 4596.
    if (y >= qreal(m_tujiListArray.size()) * qreal(m_hanggao) + 64 - screenHeight - 200)
        requestMoreTujiAt(y, frameHeight);
}

void MainViewController::requestMoreTujiAt(qreal y, qreal frameHeight)
{
    if (requesting())
        return;
    // Example: a total of 31 gives 3 pages; from page 2 the next request asks for page 3, and from
    // page 3 nothing more is asked.
    if (m_page < AlbumListAnswer::pageCountForTotal(m_total)) {
        if (requestTujiLIstWithPageAndPagecount(m_page + 1, kAlbumsPerPage))
            m_requestFromRoot = false;
        return;
    }
    // The "no more" toast shows only when the drag ended with the view past the last row's bottom
    // edge, that is, the list's full height less the frame height.
    if (y > qreal(m_tujiListArray.size()) * qreal(m_hanggao) - frameHeight)
        ToastView::toastInViewWithText(view(), Bundle::localizedString(QStringLiteral("暂无更多")));
}

bool MainViewController::refreshFromPull()
{
    // While a load runs the pull changes nothing and answers false; otherwise the flags mark the
    // answer as a replacing first page.
    if (!requestTujiLIstWithPageAndPagecount(1, kAlbumsPerPage))
        return false;
    m_requestFromPull = true;
    m_requestFromRoot = false;
    return true;
}

void MainViewController::didSelectRow(int row)
{
    if (row < 0 || row >= m_tujiListArray.size())
        return;
    const TujiItem item = m_tujiListArray.at(row);
    // The read mark is stored before the viewer opens, so the row shows as read on return.
    updateReadDataWithPicid(item.ids());
    auto* viewer = new DetailedViewController(item.ids().value_or(QString()),
                                              item.adshow().value_or(QString()), m_laiyuanOlineString, this);
    // The advertisement is picked and counted before the viewer is pushed; the overlay itself
    // shows only when showAde is called.
    uploadAde();
    if (NavigationController* stack = navigationController())
        stack->pushViewControllerAnimated(viewer, false);
    else
        delete viewer;
}

// --- Online configuration ----------------------------------------------------------------------------

void MainViewController::requestOnline()
{
    m_onlineLoader->start();
}

void MainViewController::onlineJson(const std::optional<OnlineConfiguration::Values>& answer)
{
    if (!answer) {
        // A missing or unreadable configuration empties the source line but keeps the last
        // m_adeCount.
        m_laiyuanOlineString.clear();
        return;
    }
    m_laiyuanOlineString = answer->sourceLine;
    m_adeCount = answer->adeshonum;
}

// --- End-page advertisements -------------------------------------------------------------------------

void MainViewController::requestIPageAd()
{
    m_adLoader->start();
}

void MainViewController::iPageAdJson(const std::optional<QList<AdeItem>>& ads)
{
    if (!ads)
        return;
    // Each answer adds to the advertisements already held; adeAddData then drops those past
    // today's limit.
    m_iPageAdArray.append(*ads);
    adeAddData();
    createAde();
}

void MainViewController::adeAddData()
{
    if (m_iPageAdArray.isEmpty())
        return;
    // m_adeCount is the per-day limit: with 1, an advertisement already counted once today is
    // removed.
    EndPageAdPick::keepShowableToday(m_iPageAdArray, Databasead::sharedDatabase(), nowDate(), m_adeCount);
}

QString MainViewController::nowDate() const
{
    // The same yyyy-MM-dd form that dates the rows of the ad store.
    return Clock::shared().today().toString(QStringLiteral("yyyy-MM-dd"));
}

quint32 MainViewController::random()
{
    // Called only by uploadAde, and only on a non-empty list, so the divisor is never zero.
    // Example: a draw of 7 over 3 advertisements picks index 1.
    const quint32 drawn = m_randomSource() % quint32(m_iPageAdArray.size());
    m_rrr = qint32(drawn);
    return drawn;
}

void MainViewController::createAde()
{
    // Built once: only when advertisements exist and no overlay was built before.
    if (m_iPageAdArray.isEmpty() || m_adeOverlay.background)
        return;
    m_adeOverlay = EndPageAdOverlay::build(view(), DeviceProfile::current().bounds());
    connect(m_adeOverlay.linkTap, &GestureRecognizer::triggered, this, &MainViewController::closeAndOpenUrl);
    connect(m_adeOverlay.close, &ImageButton::touchUpInside, this, &MainViewController::closeButtonClick);
    // The desktop's back keys close the overlay as its close button does (only while it shows).
    setBackButton(m_adeOverlay.close);
}

void MainViewController::uploadAde()
{
    // Filters again first, because a showing counted since the last filter may have reached
    // today's limit.
    adeAddData();
    if (m_iPageAdArray.isEmpty()) {
        // With no advertisement left m_visitAde is cleared, so showAde does nothing.
        m_visitAde.reset();
        return;
    }
    const AdeItem picked = m_iPageAdArray.at(random());
    m_visitAde = picked;
    if (m_adeOverlay.image) {
        const std::optional<QString> image = picked.adimg1();
        ImageLoader::shared().setImageWithURL(m_adeOverlay.image, QUrl(image.value_or(QString())));
    }
    // Counted when picked, before showAde, whether or not the overlay then shows.
    EndPageAdPick::countShowing(Databasead::sharedDatabase(), picked);
}

void MainViewController::showAde()
{
    if (!m_visitAde || !m_adeOverlay.background)
        return;
    EndPageAdOverlay::show(this, m_adeOverlay.background);
    // A rating prompt raised as the list came back waits until the overlay is gone.
    if (m_pingfenAlert) {
        delete m_pingfenAlert.data();
        m_pingfenAfterAde = true;
    }
}

void MainViewController::closeButtonClick()
{
    if (!m_adeOverlay.background)
        return;
    EndPageAdOverlay::hide(this, m_adeOverlay.background, [this] {
        // Not when the link opened the browser over the list: the list's next appearance asks.
        NavigationController* stack = navigationController();
        // std::exchange reads and clears the flag in one step, so a waiting prompt is retried
        // once, and only while this screen is on top of the stack or there is no stack.
        if (std::exchange(m_pingfenAfterAde, false) && (!stack || stack->topViewController() == this))
            tanPingfen();
    });
}

void MainViewController::closeAndOpenUrl()
{
    // Read before closing: the address comes from the advertisement uploadAde picked, and it is
    // empty when none was picked.
    const QString address = m_visitAde ? m_visitAde->adurl().value_or(QString()) : QString();
    closeButtonClick();
    // The web screen is pushed at once, while the overlay is still fading out.
    OpenUrlViewController::pushOnto(navigationController(), address);
}
