/*
 * Runs the recommendations screen. viewDidLoad builds the title bar, the wait view and the table,
 * then starts one HTTP request. That request's delegate callbacks stop the wait view, parse the
 * body with AppRecommendAnswer and append the applications to _appArray. The table reads _appArray
 * for its row count, its cells and its empty-list footer. A tap on a row and a tap on a cell's
 * download button both end in openUrl with a row index; the button carries its row in its tag.
 */
#include "more/AppRecommendViewController.h"

#include "more/AppRecommendAnswer.h"
#include "more/AppTableViewCell.h"
#include "platform/core/Bundle.h"
#include "platform/core/SystemOpener.h"
#include "platform/net/HttpRequest.h"
#include "platform/net/ImageLoader.h"
#include "platform/view/ImageButton.h"
#include "platform/view/ImageView.h"
#include "platform/view/Label.h"
#include "platform/view/NavigationController.h"
#include "platform/view/View.h"
#include "settings/BuildSettings.h"
#include "ui/TitleBarBuilder.h"
#include "ui/ToastView.h"
#include "ui/WaitView.h"

AppRecommendViewController::AppRecommendViewController(QObject* parent) : PortraitViewController(parent) {}

AppRecommendViewController::~AppRecommendViewController()
{
    // Clearing the delegates first keeps a late callback from reaching this controller once it is
    // destroyed.
    if (_appListRequest)
        _appListRequest->clearDelegatesAndCancel();
}

void AppRecommendViewController::viewDidLoad()
{
    PortraitViewController::viewDidLoad();
    if (auto* root = qobject_cast<View*>(view()))
        root->setBackgroundColor(Qt::white);
    setTitleView(Bundle::localizedString(QStringLiteral("应用推荐")));
    returnButton();
    // Must come before the request starts: cs creates waitA, and the request callbacks use waitA
    // without checking it.
    cs();
    createAppTable();
    requestAppListWithPageAndPagecount(1, 20);
    // Gives the table an empty, transparent table footer view.
    setExtraCellLineHidden(_appTableview);
}

void AppRecommendViewController::setTitleView(const QString& text)
{
    TitleBarBuilder::setTitleView(this, text);
}

void AppRecommendViewController::returnButton()
{
    TitleBarBuilder::returnButton(this, QStringLiteral("back-nor"), QStringLiteral("back-down"),
                                  [this] { returnButtonClick(); });
}

void AppRecommendViewController::returnButtonClick()
{
    if (NavigationController* stack = navigationController())
        stack->popViewControllerAnimated(true);
}

void AppRecommendViewController::cs()
{
    _appArray.clear();
    // Parented to this controller; requestStarted, requestFinished and requestFailed all
    // dereference it.
    waitA = new WaitView(this);
}

void AppRecommendViewController::createAppTable()
{
    // The table fills the view minus the bars' height; for example, a 480-high view with 64 points
    // of bars gives a 416-high table.
    const QRectF bounds = View::frame(view());
    const qreal barsHeight = TitleBarBuilder::barsHeight();
    _appTableview = new TableView(QRectF(0, 0, bounds.width(), bounds.height() - barsHeight),
                                  TableView::Style::Plain, view());
    _appTableview->setDataSource(this);
    _appTableview->setTableDelegate(this);
    // A right inset as wide as the table puts the vertical indicator outside it: the list shows none.
    _appTableview->setScrollIndicatorInsets(QMarginsF(0, 0, bounds.width(), 0));
    _appTableview->show();
}

void AppRecommendViewController::setExtraCellLineHidden(TableView* tableView)
{
    if (!tableView)
        return;
    auto* clear = new View;
    clear->setBackgroundColor(Qt::transparent);
    tableView->setTableFooterView(clear);
}

void AppRecommendViewController::requestAppListWithPageAndPagecount(int page, int pageCount)
{
    Q_UNUSED(page)
    Q_UNUSED(pageCount)
    if (_appListRequest)
        _appListRequest->clearDelegatesAndCancel();
    _appListRequest =
        HttpRequest::create(QUrl(BuildSettings::serverUrl() + QStringLiteral("/jiekou/recommend/ad1.html")));
    _appListRequest->setTimeOutSeconds(kRequestTimeOutSeconds);
    // The body is capped at the build's JSON limit before AppRecommendAnswer sees it.
    _appListRequest->setMaxBodyBytes(BuildSettings::maxJsonBytes());
    _appListRequest->setDelegate(this);
    _appListRequest->startAsynchronous();
}

void AppRecommendViewController::requestStarted(HttpRequest* request)
{
    // Callbacks from any request other than the current one are ignored.
    if (!_appListRequest || request != _appListRequest.get())
        return;
    waitA->waitingStartAddView(Bundle::localizedString(QStringLiteral("加载中")), view());
}

void AppRecommendViewController::requestFinished(HttpRequest* request)
{
    if (!_appListRequest || request != _appListRequest.get())
        return;
    // The wait view stops before the outcome is looked at, whatever that outcome is.
    waitA->waitingStop();
    const AppRecommendAnswer answer =
        AppRecommendAnswer::parse(request->responseStatusCode(), request->responseData());
    switch (answer.outcome) {
    case AppRecommendAnswer::Outcome::BadStatus:
        ToastView::toastInViewWithText(view(), Bundle::localizedString(QStringLiteral("数据异常")));
        return;
    case AppRecommendAnswer::Outcome::Nothing:
        return;
    case AppRecommendAnswer::Outcome::Apps:
        // Appended, not replaced: each answer adds to the rows already held.
        _appArray.append(answer.apps);
        if (_appTableview)
            _appTableview->reloadData();
        return;
    }
}

void AppRecommendViewController::requestFailed(HttpRequest* request)
{
    if (!_appListRequest || request != _appListRequest.get())
        return;
    waitA->waitingStop();
    ToastView::toastInViewWithText(view(), Bundle::localizedString(QStringLiteral("获取失败")));
}

int AppRecommendViewController::tableViewNumberOfRowsInSection(TableView*, int)
{
    return int(_appArray.size());
}

qreal AppRecommendViewController::tableViewHeightForRowAtIndexPath(TableView*, const IndexPath&)
{
    return kRowHeight;
}

TableViewCell* AppRecommendViewController::tableViewCellForRowAtIndexPath(TableView* tableView,
                                                                          const IndexPath& indexPath)
{
    // Cells come from the table's reuse queue under "cell"; only when none is free is a new one
    // loaded from the layout resource.
    auto* cell =
        qobject_cast<AppTableViewCell*>(tableView->dequeueReusableCellWithIdentifier(QStringLiteral("cell")));
    if (!cell) {
        cell = AppTableViewCell::fromLayout();
        if (!cell)
            return new TableViewCell(TableViewCell::Style::Default, QStringLiteral("cell"));
        // Connected once, when the cell is made: a reused cell sends one click, for its current row.
        if (cell->donBtn) {
            // The button is held through a guarded pointer and checked before it is used, so a
            // click after it is gone does nothing.
            QPointer<ImageButton> button = cell->donBtn;
            connect(cell->donBtn, &ImageButton::touchUpInside, this, [this, button] {
                if (button)
                    downloadButtonClick(button);
            });
        }
    }
    // value() gives an empty AppItem for a row outside _appArray, so a stale index shows blank
    // texts instead of reading out of range.
    const AppItem item = _appArray.value(indexPath.row);
    if (cell->appNameLab)
        cell->appNameLab->setText(item.adtitle);
    if (cell->appJieshaoLab)
        cell->appJieshaoLab->setText(item.adintroduce);
    if (cell->appIconImg)
        ImageLoader::shared().setImageWithURL(cell->appIconImg, QUrl(item.adimg));
    // The row goes into the button's tag. downloadButtonClick reads it back, so the reused cell's
    // single connection opens whatever row the cell shows now.
    if (cell->donBtn)
        View::setTag(cell->donBtn, indexPath.row);
    return cell;
}

qreal AppRecommendViewController::tableViewHeightForFooterInSection(TableView*, int)
{
    // The footer has height only while the list is empty: 80 before any application has arrived,
    // and 0 once there is one.
    return _appArray.isEmpty() ? kEmptyFooterHeight : 0;
}

QWidget* AppRecommendViewController::tableViewViewForFooterInSection(TableView*, int)
{
    if (!_appArray.isEmpty())
        return nullptr;
    const qreal width = View::frame(view()).width();
    // A new footer is built on every call and sized to the view's width.
    auto* footer = new View(QRectF(0, 0, width, kEmptyFooterHeight));
    footer->setBackgroundColor(QColor::fromRgbF(0.5, 0.5, 0.5, 0.5));
    auto* label = new Label(QRectF(0, 0, width, kEmptyFooterHeight), footer);
    label->setText(Bundle::localizedString(QStringLiteral("暂无推荐")));
    label->setTextAlignment(Qt::AlignCenter);
    label->setSystemFont(12);
    label->show();
    return footer;
}

void AppRecommendViewController::tableViewDidSelectRowAtIndexPath(TableView* tableView,
                                                                  const IndexPath& indexPath)
{
    tableView->deselectRowAtIndexPath(indexPath, true);
    openUrl(indexPath.row);
}

void AppRecommendViewController::downloadButtonClick(ImageButton* button)
{
    openUrl(View::tag(button));
}

void AppRecommendViewController::openUrl(int row)
{
    // A row outside _appArray, such as the tag of a cell that was never filled, opens nothing.
    if (row < 0 || row >= _appArray.size())
        return;
    const QUrl url(_appArray.at(row).adurl1);
    // The address comes from the server: only web addresses leave the application.
    const QString scheme = url.scheme().toLower();
    if (scheme != u"http" && scheme != u"https")
        return;
    // If the opener does not allow the address, nothing happens. The toast appears only when an
    // allowed address then fails to open.
    if (SystemOpener::isAllowed(url) && !SystemOpener::openURL(url))
        ToastView::toastInViewWithText(view(), Bundle::localizedString(QStringLiteral("没有可用的浏览器")));
}
