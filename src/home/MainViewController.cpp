#include "home/MainViewController.h"

#include "data/Database.h"
#include "data/Databasead.h"
#include "data/RecordJson.h"
#include "data/UserDefaultsKeys.h"
#include "data/UserSetting.h"
#include "home/AlbumListAnswer.h"
#include "home/EndPageAdAnswer.h"
#include "home/EndPageAdOverlay.h"
#include "home/EndPageAdPick.h"
#include "home/OnlineConfiguration.h"
#include "home/TujiCell.h"
#include "more/SettingViewController.h"
#include "platform/core/Bundle.h"
#include "platform/core/Clock.h"
#include "platform/core/DeviceProfile.h"
#include "platform/core/SystemOpener.h"
#include "platform/core/UserDefaults.h"
#include "platform/net/HttpRequest.h"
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

constexpr double kListTimeOut = 30;
constexpr double kOnlineTimeOut = 30;
constexpr double kAdTimeOut = 10;
constexpr double kOnlineRetrySeconds = 8;
constexpr qint64 kAlbumsPerPage = AlbumListAnswer::kAlbumsPerPage;

bool sameRequest(const std::shared_ptr<HttpRequest>& handle, const HttpRequest* request)
{
    return handle && handle.get() == request;
}

} // namespace

MainViewController::MainViewController(QObject* parent)
    : PortraitViewController(parent), randomSource([] { return QRandomGenerator::global()->generate(); })
{
}

MainViewController::~MainViewController()
{
    for (const auto& request : {tujiListRequest, olineRequest, iPageAdRequest}) {
        if (request)
            request->clearDelegatesAndCancel();
    }
}

// --- Layout ------------------------------------------------------------------------------------------

qint64 MainViewController::rowHeightForPixelWidth(int pixelWidth)
{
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
    hanggao = rowHeightForPixelWidth(DeviceProfile::current().pixels().width());
    tujiLIstTable->setRowHeight(qreal(hanggao));
    rrr = 0;
    adeCount = 1;
    loadPicListCache();
    laiyuanOlineString.clear();
    requesting = false;
    requestFromPull = false;
    requestFromRoot = true;
    waitA = new WaitView(this);
    total = 0;
    page = 1;
    pagecount = kAlbumsPerPage;
    requestTujiLIstWithPageAndPagecount(1, kAlbumsPerPage);
    requestOnline();
    createXialashuaxin();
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
    const qint64 opened = loadKantushu();
    if (opened != 5 && opened != 20 && opened != 60)
        return;
    // The prompt never shows over the end-page advertisement: it waits until the overlay is gone.
    if (EndPageAdOverlay::isShowing(adeBgView))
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
    tujiLIstTable = new TableView(QRectF(0, 0, bounds.width(), bounds.height() - barsHeight),
                                  TableView::Style::Plain, view());
    tujiLIstTable->setSeparatorStyleNone(true);
    tujiLIstTable->setDataSource(this);
    tujiLIstTable->setTableDelegate(this);
    tujiLIstTable->setDecelerationRate(0.5);
    // A right inset as wide as the table puts the vertical indicator outside it: the list shows none.
    tujiLIstTable->setScrollIndicatorInsets(QMarginsF(0, 0, bounds.width(), 0));
    tujiLIstTable->setBackgroundColor(kListBackground);
    tujiLIstTable->show();
}

void MainViewController::createXialashuaxin()
{
    if (!tujiLIstTable)
        return;
    const QRectF frame = View::frame(tujiLIstTable);
    const QRectF headerFrame(0, -frame.height(), frame.width(), frame.height());
    refreshView = new PullToRefreshHeader(headerFrame, tujiLIstTable);
    // Above the content's top edge: a child of the content view would be clipped away there, so the
    // header rides along with the content as a view of the table itself.
    tujiLIstTable->addSubviewOutsideContent(refreshView, headerFrame);
    refreshView->setDelegate(this);
    refreshView->show();
    refreshView->refreshLastUpdatedDate();
}

int MainViewController::tableViewNumberOfRowsInSection(TableView* tableView, int section)
{
    Q_UNUSED(tableView)
    Q_UNUSED(section)
    return int(qMin<qsizetype>(tujiListArray.size(), std::numeric_limits<int>::max()));
}

qreal MainViewController::tableViewHeightForRowAtIndexPath(TableView* tableView, const IndexPath& indexPath)
{
    Q_UNUSED(tableView)
    Q_UNUSED(indexPath)
    return qreal(hanggao);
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
    if (indexPath.row < 0 || indexPath.row >= tujiListArray.size())
        return cell;
    const TujiItem& item = tujiListArray.at(indexPath.row);
    if (cell->tujiImageView)
        ImageLoader::shared().setImageWithURL(cell->tujiImageView, QUrl(item.picUrl().value_or(QString())));
    if (cell->tujiTitleLable)
        cell->tujiTitleLable->setText(item.picTitle().value_or(QString()));
    const bool read = readWithPicid(item.ids());
    if (cell->yueduImageView)
        View::setAlpha(cell->yueduImageView, read ? 0 : 1);
    return cell;
}

void MainViewController::tableViewDidSelectRowAtIndexPath(TableView* tableView, const IndexPath& indexPath)
{
    if (auto* cell = qobject_cast<TujiCell*>(tableView->cellForRowAtIndexPath(indexPath));
        cell && cell->yueduImageView)
        View::setAlpha(cell->yueduImageView, 0);
    didSelectRow(indexPath.row);
}

void MainViewController::scrollViewDidScroll(ScrollView* scrollView)
{
    if (refreshView)
        refreshView->scrollViewDidScroll(scrollView);
}

void MainViewController::scrollViewDidEndDraggingWillDecelerate(ScrollView* scrollView, bool decelerate)
{
    Q_UNUSED(decelerate)
    if (scrollView == tujiLIstTable)
        dragEndedAt(scrollView->contentOffset().y(), View::frame(scrollView).height());
    if (refreshView)
        refreshView->scrollViewDidEndDragging(scrollView);
}

void MainViewController::requestMoreTuji()
{
    if (tujiLIstTable)
        requestMoreTujiAt(tujiLIstTable->contentOffset().y(), View::frame(tujiLIstTable).height());
}

void MainViewController::pullToRefreshHeaderDidTriggerRefresh(PullToRefreshHeader* header)
{
    Q_UNUSED(header)
    refreshFromPull();
}

bool MainViewController::pullToRefreshHeaderDataSourceIsLoading(PullToRefreshHeader* header)
{
    Q_UNUSED(header)
    return requesting;
}

QDateTime MainViewController::pullToRefreshHeaderDataSourceLastUpdated(PullToRefreshHeader* header)
{
    Q_UNUSED(header)
    return Clock::shared().now();
}

void MainViewController::loadPicListCache()
{
    tujiListArray = Database::sharedDatabase()->selectPicListDataWithTable(kPicList);
    addReadRows(tujiListArray);
    reloadList();
}

void MainViewController::chongshiView()
{
    const QRectF bounds = View::frame(view());
    const qreal w = bounds.width();
    const qreal h = bounds.height();
    csView = new View(QRectF(0, 0, w, h), view());
    csView->setBackgroundColor(kListBackground);
    auto* picture = new ImageView(QRectF((w - 170) / 2, h / 2 - 185, 170, 185), csView);
    picture->setImage(Images::imageNamed(QStringLiteral("network")));
    csButton = new ImageButton(QRectF((w - 90) / 2, h / 2 + 15, 90, 40), csView);
    csButton->setBackgroundImage(Images::imageNamed(QStringLiteral("again-nor")), ImageButton::Normal);
    csButton->setBackgroundImage(Images::imageNamed(QStringLiteral("again-down")), ImageButton::Highlighted);
    connect(csButton, &ImageButton::touchUpInside, this, &MainViewController::csButtonClick);
    csView->show();
}

void MainViewController::setRetryViewShown(bool shown)
{
    if (csView)
        View::setAlpha(csView, shown ? 1 : 0);
}

void MainViewController::csButtonClick()
{
    // The flags change only when the load really starts: a refused retry must not turn the running
    // load into a first-page reload.
    if (requestTujiLIstWithPageAndPagecount(1, kAlbumsPerPage))
        requestFromRoot = true;
}

bool MainViewController::readWithPicid(const std::optional<QString>& picid)
{
    Database* store = Database::sharedDatabase();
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
    Database::sharedDatabase()->insertMissingReadRows(kRead, ids);
}

void MainViewController::updateReadDataWithPicid(const std::optional<QString>& picid)
{
    Database::sharedDatabase()->updateReadWhitTableWithPicid(kRead, picid);
}

bool MainViewController::loadUserDefaultsForKey(const QString& key) const
{
    return UserDefaults::standardUserDefaults()->boolForKey(key);
}

bool MainViewController::requestTujiLIstWithPageAndPagecount(qint64 page, qint64 pagecount)
{
    Q_UNUSED(pagecount)
    if (requesting)
        return false;
    requesting = true;
    setRetryViewShown(false);
    const QString address = AlbumListAnswer::listAddress(BuildSettings::serverUrl(), page,
                                                         loadUserDefaultsForKey(UserDefaultsKeys::jianti()));
    tujiListRequest = HttpRequest::create(QUrl(address));
    tujiListRequest->setTimeOutSeconds(kListTimeOut);
    tujiListRequest->setMaxBodyBytes(BuildSettings::maxJsonBytes());
    tujiListRequest->setDelegate(this);
    tujiListRequest->startAsynchronous();
    requestIPageAd();
    return true;
}

void MainViewController::tujiJson()
{
    const std::optional<AlbumListAnswer::Page> answer =
        AlbumListAnswer::read(tujiListRequest->responseStatusCode(), tujiListRequest->responseData());
    if (!answer) {
        setRetryViewShown(true);
        endPull();
        return;
    }
    total = answer->total;
    page = answer->page;
    const bool firstPageReload = requestFromRoot || requestFromPull;
    if (firstPageReload) {
        tujiListArray.clear();
        Database::sharedDatabase()->replacePicListWithValues(kPicList, answer->albums);
    }
    QList<TujiItem> items;
    items.reserve(answer->albums.size());
    for (const QJsonObject& album : answer->albums)
        items.append(RecordJson::tujiItem(album));
    addReadRows(items);
    tujiListArray.append(items);
    requestFromRoot = false;
    endPull();
    reloadList();
}

void MainViewController::endPull()
{
    if (!requestFromPull)
        return;
    if (refreshView)
        refreshView->scrollViewDataSourceDidFinishLoading(tujiLIstTable);
    requestFromPull = false;
}

void MainViewController::reloadList()
{
    if (tujiLIstTable)
        tujiLIstTable->reloadData();
}

void MainViewController::dragEndedAt(qreal y, qreal frameHeight)
{
    const qreal screenHeight = DeviceProfile::current().bounds().height();
    if (y >= qreal(tujiListArray.size()) * qreal(hanggao) + 64 - screenHeight - 200)
        requestMoreTujiAt(y, frameHeight);
}

void MainViewController::requestMoreTujiAt(qreal y, qreal frameHeight)
{
    if (requesting)
        return;
    if (page < AlbumListAnswer::pageCountForTotal(total)) {
        if (requestTujiLIstWithPageAndPagecount(page + 1, kAlbumsPerPage))
            requestFromRoot = false;
        return;
    }
    if (y > qreal(tujiListArray.size()) * qreal(hanggao) - frameHeight)
        ToastView::toastInViewWithText(view(), Bundle::localizedString(QStringLiteral("暂无更多")));
}

bool MainViewController::refreshFromPull()
{
    if (!requestTujiLIstWithPageAndPagecount(1, kAlbumsPerPage))
        return false;
    requestFromPull = true;
    requestFromRoot = false;
    return true;
}

void MainViewController::didSelectRow(int row)
{
    if (row < 0 || row >= tujiListArray.size())
        return;
    const TujiItem item = tujiListArray.at(row);
    updateReadDataWithPicid(item.ids());
    auto* viewer = new DetailedViewController;
    viewer->albumid = item.ids().value_or(QString());
    viewer->adshow = item.adshow().value_or(QString());
    viewer->laiyuanString = laiyuanOlineString;
    viewer->setDelegate(this);
    uploadAde();
    if (NavigationController* stack = navigationController())
        stack->pushViewControllerAnimated(viewer, false);
    else
        delete viewer;
}

// --- Online configuration ----------------------------------------------------------------------------

void MainViewController::requestOnline()
{
    olineRequest = HttpRequest::create(QUrl(OnlineConfiguration::address(BuildSettings::serverUrl())));
    olineRequest->setTimeOutSeconds(kOnlineTimeOut);
    olineRequest->setMaxBodyBytes(BuildSettings::maxJsonBytes());
    olineRequest->setDelegate(this);
    olineRequest->startAsynchronous();
}

void MainViewController::onlineJson()
{
    const std::optional<OnlineConfiguration::Values> answer =
        OnlineConfiguration::read(olineRequest->responseData());
    if (!answer) {
        laiyuanOlineString.clear();
        return;
    }
    laiyuanOlineString = answer->sourceLine;
    adeCount = answer->adeshonum;
}

// --- End-page advertisements -------------------------------------------------------------------------

void MainViewController::requestIPageAd()
{
    // The previous request is not cancelled; its answer no longer matches the handle and is dropped.
    iPageAdRequest = HttpRequest::create(QUrl(EndPageAdAnswer::address(BuildSettings::serverUrl())));
    iPageAdRequest->setTimeOutSeconds(kAdTimeOut);
    iPageAdRequest->setMaxBodyBytes(BuildSettings::maxJsonBytes());
    iPageAdRequest->setDelegate(this);
    iPageAdRequest->startAsynchronous();
}

void MainViewController::iPageAdJson()
{
    const std::optional<QList<AdeItem>> ads = EndPageAdAnswer::read(iPageAdRequest->responseData());
    if (!ads)
        return;
    iPageAdArray.append(*ads);
    adeAddData();
    createAde();
}

void MainViewController::adeAddData()
{
    if (iPageAdArray.isEmpty())
        return;
    EndPageAdPick::keepShowableToday(iPageAdArray, Databasead::sharedDatabase(), nowDate(), adeCount);
}

QString MainViewController::nowDate() const
{
    return Clock::shared().today().toString(QStringLiteral("yyyy-MM-dd"));
}

quint32 MainViewController::random()
{
    const quint32 drawn = randomSource() % quint32(iPageAdArray.size());
    rrr = qint32(drawn);
    return drawn;
}

void MainViewController::createAde()
{
    if (iPageAdArray.isEmpty() || adeBgView)
        return;
    const EndPageAdOverlay::Views overlay =
        EndPageAdOverlay::build(view(), DeviceProfile::current().bounds());
    adeBgView = overlay.background;
    adeView = overlay.card;
    adeImgView = overlay.image;
    adeLinkButton = overlay.link;
    adeCloseButton = overlay.close;
    connect(overlay.linkTap, &GestureRecognizer::triggered, this, &MainViewController::closeAndOpenUrl);
    connect(adeCloseButton, &ImageButton::touchUpInside, this, &MainViewController::closeButtonClick);
    // The desktop's back keys close the overlay as its close button does (only while it shows).
    setBackButton(adeCloseButton);
}

void MainViewController::uploadAde()
{
    adeAddData();
    if (iPageAdArray.isEmpty()) {
        visitAde.reset();
        return;
    }
    const AdeItem picked = iPageAdArray.at(random());
    visitAde = picked;
    if (adeImgView) {
        const std::optional<QString> image = picked.adimg1();
        ImageLoader::shared().setImageWithURL(adeImgView, QUrl(image.value_or(QString())));
    }
    EndPageAdPick::countShowing(Databasead::sharedDatabase(), picked);
}

void MainViewController::showAde()
{
    if (!visitAde || !adeBgView)
        return;
    EndPageAdOverlay::show(this, adeBgView);
    // A rating prompt raised as the list came back waits until the overlay is gone.
    if (m_pingfenAlert) {
        delete m_pingfenAlert.data();
        m_pingfenAfterAde = true;
    }
}

void MainViewController::closeButtonClick()
{
    if (!adeBgView)
        return;
    EndPageAdOverlay::hide(this, adeBgView, [this] {
        // Not when the link opened the browser over the list: the list's next appearance asks.
        NavigationController* stack = navigationController();
        if (std::exchange(m_pingfenAfterAde, false) && (!stack || stack->topViewController() == this))
            tanPingfen();
    });
}

void MainViewController::closeAndOpenUrl()
{
    const QString address = visitAde ? visitAde->adurl().value_or(QString()) : QString();
    closeButtonClick();
    OpenUrlViewController::pushOnto(navigationController(), address);
}

// --- HTTP ----------------------------------------------------------------------------------------------

void MainViewController::requestStarted(HttpRequest* request)
{
    if (sameRequest(tujiListRequest, request) && waitA)
        waitA->waitingStartAddView(Bundle::localizedString(QStringLiteral("加载中")), view());
}

void MainViewController::requestFinished(HttpRequest* request)
{
    if (sameRequest(tujiListRequest, request)) {
        if (waitA)
            waitA->waitingStop();
        requesting = false;
        setRetryViewShown(false);
        tujiJson();
        emit tujiListLoadEnded();
    } else if (sameRequest(olineRequest, request)) {
        onlineJson();
        if (request->responseStatusCode() != 200)
            Clock::shared().after(kOnlineRetrySeconds, this, [this] { requestOnline(); });
        emit onlineLoadEnded();
    } else if (sameRequest(iPageAdRequest, request)) {
        iPageAdJson();
        emit iPageAdLoadEnded();
    }
}

void MainViewController::requestFailed(HttpRequest* request)
{
    // Failures of the online configuration and the advertisements change nothing; the configuration
    // is not asked for again.
    if (sameRequest(olineRequest, request)) {
        emit onlineLoadEnded();
        return;
    }
    if (sameRequest(iPageAdRequest, request)) {
        emit iPageAdLoadEnded();
        return;
    }
    if (!sameRequest(tujiListRequest, request))
        return;
    if (waitA)
        waitA->waitingStop();
    requesting = false;
    ToastView::toastInViewWithText(view(), Bundle::localizedString(QStringLiteral("刷新失败")));
    endPull();
    if (tujiListArray.isEmpty())
        setRetryViewShown(true);
    emit tujiListLoadEnded();
}
