#pragma once

#include "data/AdeItem.h"
#include "data/TujiItem.h"
#include "platform/net/HttpRequestDelegate.h"
#include "platform/view/PullToRefreshHeaderDelegate.h"
#include "platform/view/TableView.h"
#include "ui/PortraitViewController.h"
#include "viewer/DetailedViewControllerDelegate.h"

#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class AlertController;
class HttpRequest;
class ImageButton;
class ImageView;
class PullToRefreshHeader;
class View;
class WaitView;

// The home screen, root of the navigation stack: the content server's albums as a list of cover rows,
// the cached first page shown at once, page 1 loaded from the server, further pages appended near the
// end of the list, pull-to-refresh, a retry view, read marks and the row tap that opens an album. It
// also keeps the online configuration (the picture-source line and the daily advertisement limit),
// the end-page advertisements with their overlay, the bar, the settings file and the rating prompt.
// Reading the answers, the advertisements' daily limit and the overlay's views live beside it
// (AlbumListAnswer, OnlineConfiguration, EndPageAdAnswer, EndPageAdPick, EndPageAdOverlay).
class MainViewController : public PortraitViewController,
                           public HttpRequestDelegate,
                           public TableViewDataSource,
                           public TableViewDelegate,
                           public PullToRefreshHeaderDelegate,
                           public DetailedViewControllerDelegate
{
    Q_OBJECT
public:
    explicit MainViewController(QObject* parent = nullptr);
    ~MainViewController() override;

    // The splash advertisement's click-through address; set before the view is built.
    QString adurl() const { return m_adurl; }
    void setAdurl(const QString& url) { m_adurl = url; }

    void viewDidLoad() override;
    // Runs the rating test at every appearance.
    void viewWillAppear(bool animated) override;

    // --- Bar, settings file, splash address and rating prompt ---------------------------------------
    void logoOnLeft();
    void settingButton();
    // Pushes a new settings screen.
    void settingButtonClick();
    void openAD();
    void userSetting();
    void tanPingfen();
    bool loadPingfen() const;
    qint64 loadKantushu() const;
    void alertPingfen();
    // Index 0 is the cancel button "关闭", 1 "给五星好评".
    void alertViewClickedButtonAtIndex(AlertController* alertView, int buttonIndex);
    void writePingFen();
    void toLink();

    // --- The list -------------------------------------------------------------------------------------
    void createTujiListTable();
    void createXialashuaxin();
    void requestMoreTuji();
    int tableViewNumberOfRowsInSection(TableView* tableView, int section) override;
    TableViewCell* tableViewCellForRowAtIndexPath(TableView* tableView, const IndexPath& indexPath) override;
    qreal tableViewHeightForRowAtIndexPath(TableView* tableView, const IndexPath& indexPath) override;
    void tableViewDidSelectRowAtIndexPath(TableView* tableView, const IndexPath& indexPath) override;
    void scrollViewDidScroll(ScrollView* scrollView) override;
    void scrollViewDidEndDraggingWillDecelerate(ScrollView* scrollView, bool decelerate) override;
    void pullToRefreshHeaderDidTriggerRefresh(PullToRefreshHeader* header) override;
    bool pullToRefreshHeaderDataSourceIsLoading(PullToRefreshHeader* header) override;
    QDateTime pullToRefreshHeaderDataSourceLastUpdated(PullToRefreshHeader* header) override;
    void loadPicListCache();
    void chongshiView();
    void csButtonClick();
    // The read mark of an album: answers true when it was opened. An album seen for the first time
    // gets its row (unread).
    bool readWithPicid(const std::optional<QString>& picid);
    void updateReadDataWithPicid(const std::optional<QString>& picid);
    // Gives every album of a page that arrived its unread row at once, in one write.
    void addReadRows(const QList<TujiItem>& albums);
    bool loadUserDefaultsForKey(const QString& key) const;
    // Starts a load of `page` unless one is running; answers whether it started. The page size is not
    // sent.
    bool requestTujiLIstWithPageAndPagecount(qint64 page, qint64 pagecount);
    void tujiJson();
    // The end of a drag of the list at vertical offset `y`: near the end of the rows the next page is
    // asked for.
    void dragEndedAt(qreal y, qreal frameHeight);
    // The next page after the end of a drag whose vertical offset is `y`, the list's frame being
    // `frameHeight` high; "暂无更多" when there is none and the list is pulled beyond its last row.
    void requestMoreTujiAt(qreal y, qreal frameHeight);
    // Pull-to-refresh asks for page 1; answers whether the load started.
    bool refreshFromPull();
    // The row tap: marks the album read, opens the album viewer with this screen as its delegate, picks
    // this visit's end-page advertisement and pushes the viewer without animation (it slides in itself).
    void didSelectRow(int row);

    // --- Online configuration -------------------------------------------------------------------------
    void requestOnline();
    void onlineJson();

    // --- End-page advertisements ----------------------------------------------------------------------
    void requestIPageAd();
    void iPageAdJson();
    void adeAddData();
    QString nowDate() const;
    quint32 random();
    void createAde();
    void uploadAde();
    // Called by the album viewer once it has been left.
    void showAde() override;
    void closeButtonClick();
    void closeAndOpenUrl();

    // --- HttpRequestDelegate --------------------------------------------------------------------------
    void requestStarted(HttpRequest* request) override;
    void requestFinished(HttpRequest* request) override;
    void requestFailed(HttpRequest* request) override;

    // --- State --------------------------------------------------------------------------------------
    std::shared_ptr<HttpRequest> iPageAdRequest;
    QList<AdeItem> iPageAdArray;
    std::shared_ptr<HttpRequest> olineRequest;
    QString laiyuanOlineString;
    std::shared_ptr<HttpRequest> tujiListRequest;
    QPointer<TableView> tujiLIstTable;
    QPointer<PullToRefreshHeader> refreshView;
    qint64 hanggao = 270;
    QList<TujiItem> tujiListArray;
    qint64 total = 0;
    qint64 page = 1;
    qint64 pagecount = 15;
    QPointer<WaitView> waitA;
    bool requesting = false;
    bool requestFromPull = false;
    bool requestFromRoot = true;
    QPointer<View> csView;
    QPointer<ImageButton> csButton;
    qint32 rrr = 0;
    qint64 adeCount = 1;
    // The advertisement picked at the latest row tap, held by value: the list may change while the
    // album is open. None when that pick found the list empty.
    std::optional<AdeItem> visitAde;
    QPointer<View> adeBgView;
    QPointer<View> adeView;
    QPointer<ImageView> adeImgView;
    QPointer<ImageButton> adeLinkButton;
    QPointer<ImageButton> adeCloseButton;

    // The rating prompt on screen, and whether it waits for the end-page overlay to go.
    QPointer<AlertController> m_pingfenAlert;
    bool m_pingfenAfterAde = false;

    // Uniform 32-bit numbers for the pick; replaceable by tests.
    std::function<quint32()> randomSource;

    // The row height for a screen `pixelWidth` pixels wide: 328 from 1125, 298 at exactly 750,
    // else 270.
    static qint64 rowHeightForPixelWidth(int pixelWidth);
    // The cell layout for a screen `pixelWidth` pixels wide.
    static QString cellLayoutForPixelWidth(int pixelWidth);

signals:
    // After the answer or failure of the current request of each kind has been handled.
    void tujiListLoadEnded();
    void onlineLoadEnded();
    void iPageAdLoadEnded();

private:
    void setRetryViewShown(bool shown);
    void endPull();
    // The list changed: the table shows it again.
    void reloadList();

    QString m_adurl;
};
