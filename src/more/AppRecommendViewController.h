#pragma once

#include "more/AppItem.h"
#include "platform/net/HttpRequestDelegate.h"
#include "platform/view/TableView.h"
#include "ui/PortraitViewController.h"

#include <QList>
#include <QPointer>

#include <memory>

class ImageButton;
class WaitView;

// The recommendations screen "应用推荐": other applications the content server recommends, each with
// its icon, name, description and a download button. A row and its button open the application's
// address outside the application (http and https only). While the list is empty an 80-point footer
// says "暂无推荐". Portrait only.
class AppRecommendViewController : public PortraitViewController,
                                   public HttpRequestDelegate,
                                   public TableViewDataSource,
                                   public TableViewDelegate
{
    Q_OBJECT
public:
    explicit AppRecommendViewController(QObject* parent = nullptr);
    ~AppRecommendViewController() override;

    QList<AppItem> _appArray;
    QPointer<TableView> _appTableview;
    std::shared_ptr<HttpRequest> _appListRequest;
    WaitView* waitA = nullptr;

    void viewDidLoad() override;

    void setTitleView(const QString& text);
    void returnButton();
    void returnButtonClick();
    void cs();
    void createAppTable();
    void setExtraCellLineHidden(TableView* tableView);
    // The address carries neither: the server answers with its one list.
    void requestAppListWithPageAndPagecount(int page, int pageCount);

    void requestStarted(HttpRequest* request) override;
    void requestFinished(HttpRequest* request) override;
    void requestFailed(HttpRequest* request) override;

    int tableViewNumberOfRowsInSection(TableView* tableView, int section) override;
    qreal tableViewHeightForRowAtIndexPath(TableView* tableView, const IndexPath& indexPath) override;
    TableViewCell* tableViewCellForRowAtIndexPath(TableView* tableView, const IndexPath& indexPath) override;
    qreal tableViewHeightForFooterInSection(TableView* tableView, int section) override;
    QWidget* tableViewViewForFooterInSection(TableView* tableView, int section) override;
    void tableViewDidSelectRowAtIndexPath(TableView* tableView, const IndexPath& indexPath) override;

    // Opens the row whose index is the button's tag.
    void downloadButtonClick(ImageButton* button);
    // Hands the row's address to the system opener when it is an http or https address.
    void openUrl(int row);

    static constexpr double kRequestTimeOutSeconds = 20;
    static constexpr qreal kRowHeight = 90;
    static constexpr qreal kEmptyFooterHeight = 80;
};
