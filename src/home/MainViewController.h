#pragma once

#include "data/AdeItem.h"
#include "data/TujiItem.h"
#include "home/AlbumListAnswer.h"
#include "home/EndPageAdOverlay.h"
#include "home/OnlineConfiguration.h"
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

class AlbumListLoader;
class AlertController;
class EndPageAdLoader;
class ImageButton;
class ImageView;
class OnlineConfigurationLoader;
class PullToRefreshHeader;
class View;
class WaitView;

// The home screen, root of the navigation stack: the content server's albums as a list of cover rows,
// the cached first page shown at once, page 1 loaded from the server, further pages appended near the
// end of the list, pull-to-refresh, a retry view, read marks and the row tap that opens an album. It
// also keeps the online configuration (the picture-source line and the daily advertisement limit),
// the end-page advertisements with their overlay, the bar, the settings file and the rating prompt.
// Its three conversations with the server are loaders of their own (AlbumListLoader,
// OnlineConfigurationLoader, EndPageAdLoader), each owning its request; this screen wires their
// results to the table, the wait and retry views and the advertisements. Reading the answers, the
// advertisements' daily limit and the overlay's views live beside it too (AlbumListAnswer,
// OnlineConfiguration, EndPageAdAnswer, EndPageAdPick, EndPageAdOverlay).
class MainViewController : public PortraitViewController,
                           public TableViewDataSource,
                           public TableViewDelegate,
                           public PullToRefreshHeaderDelegate,
                           public DetailedViewControllerDelegate
{
    Q_OBJECT
public:
    // `randomSource` gives uniform 32-bit numbers for the advertisement pick (the platform's generator
    // when empty).
    explicit MainViewController(std::function<quint32()> randomSource = {}, QObject* parent = nullptr);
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
    // Starts a load of `page` unless one is running, and with it a request for the end-page
    // advertisements; answers whether it started. The page size is not sent.
    bool requestTujiLIstWithPageAndPagecount(qint64 page, qint64 pagecount);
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

    // --- End-page advertisements ----------------------------------------------------------------------
    void requestIPageAd();
    // The counting pass: leaves in the list the advertisements that may still show today.
    void adeAddData();
    QString nowDate() const;
    quint32 random();
    void createAde();
    // The pick of a row tap: draws this visit's advertisement, starts its picture and counts it.
    void uploadAde();
    // Called by the album viewer once it has been left.
    void showAde() override;
    void closeButtonClick();
    void closeAndOpenUrl();

    // --- What the screen holds, read-only -------------------------------------------------------------
    const QList<TujiItem>& tujiListArray() const { return m_tujiListArray; }
    TableView* tujiLIstTable() const { return m_tujiLIstTable; }
    PullToRefreshHeader* refreshView() const;
    View* csView() const;
    WaitView* waitA() const;
    qint64 hanggao() const { return m_hanggao; }
    // A list load runs.
    bool requesting() const;
    // The running (or next read) list load is the launch or retry load of page 1.
    bool requestFromRoot() const { return m_requestFromRoot; }
    // The running list load was started by pull-to-refresh.
    bool requestFromPull() const { return m_requestFromPull; }
    // The picture-source line of the online configuration; empty until one arrives.
    const QString& laiyuanOlineString() const { return m_laiyuanOlineString; }
    // Showings a day allowed to each end-page advertisement.
    qint64 adeCount() const { return m_adeCount; }
    const QList<AdeItem>& iPageAdArray() const { return m_iPageAdArray; }
    // The advertisement picked at the latest row tap, held by value: the list may change while the
    // album is open. None when that pick found the list empty.
    const std::optional<AdeItem>& visitAde() const { return m_visitAde; }
    // The end-page advertisement overlay; empty until advertisements first arrive.
    const EndPageAdOverlay::Views& adeOverlay() const { return m_adeOverlay; }
    const AlbumListLoader& albumListLoader() const { return *m_listLoader; }
    const OnlineConfigurationLoader& onlineLoader() const { return *m_onlineLoader; }
    const EndPageAdLoader& adLoader() const { return *m_adLoader; }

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
    // What each loader reports, applied to the screen.
    void listLoadUnderWay();
    void tujiJson(const std::optional<AlbumListAnswer::Page>& answer);
    void listLoadFailed();
    void onlineJson(const std::optional<OnlineConfiguration::Values>& answer);
    void iPageAdJson(const std::optional<QList<AdeItem>>& ads);

    void setRetryViewShown(bool shown);
    void endPull();
    // The list changed: the table shows it again.
    void reloadList();

    std::unique_ptr<AlbumListLoader> m_listLoader;
    std::unique_ptr<OnlineConfigurationLoader> m_onlineLoader;
    std::unique_ptr<EndPageAdLoader> m_adLoader;
    QList<AdeItem> m_iPageAdArray;
    QString m_laiyuanOlineString;
    QPointer<TableView> m_tujiLIstTable;
    QPointer<PullToRefreshHeader> m_refreshView;
    qint64 m_hanggao = 270;
    QList<TujiItem> m_tujiListArray;
    qint64 m_total = 0;
    qint64 m_page = 1;
    QPointer<WaitView> m_waitA;
    bool m_requestFromPull = false;
    bool m_requestFromRoot = true;
    QPointer<View> m_csView;
    QPointer<ImageButton> m_csButton;
    qint32 m_rrr = 0;
    qint64 m_adeCount = 1;
    std::optional<AdeItem> m_visitAde;
    EndPageAdOverlay::Views m_adeOverlay;
    std::function<quint32()> m_randomSource;
    // The rating prompt on screen, and whether it waits for the end-page overlay to go.
    QPointer<AlertController> m_pingfenAlert;
    bool m_pingfenAfterAde = false;
    QString m_adurl;
};
