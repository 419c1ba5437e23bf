#include "more/ShouCangListViewController.h"

#include "more/ShoucangCell.h"
#include "platform/core/Bundle.h"
#include "platform/core/Clock.h"
#include "platform/net/ImageLoader.h"
#include "platform/view/ImageView.h"
#include "platform/view/Images.h"
#include "platform/view/Label.h"
#include "platform/view/NavigationController.h"
#include "platform/view/View.h"
#include "ui/TitleBarBuilder.h"
#include "viewer/DetailedViewControllerS.h"

#include <QMetaObject>
#include <QUrl>

#include <limits>
#include <utility>

namespace {

const QColor kBackground(220, 223, 226);
const QColor kEmptyTextColour(135, 137, 138);
constexpr qint64 kRowHeight = 250;
constexpr int kEmptyFrames = 25;
constexpr double kEmptyAnimationSeconds = 1.0;
constexpr double kEmptyAnimationDelay = 0.3;

} // namespace

ShouCangListViewController::ShouCangListViewController(QObject* parent) : PortraitViewController(parent)
{
    // A row tap opens the favourites viewer over this screen at that picture, lending it the list.
    m_openFavourite = [](ShouCangListViewController* list, std::weak_ptr<FavouritesList> favourites,
                         qint64 row) {
        NavigationController* stack = list->navigationController();
        if (!stack)
            return;
        auto* viewer = new DetailedViewControllerS(std::move(favourites), row);
        // Pushed without the stack's slide: the viewer moves in over the list with its own.
        stack->pushViewControllerAnimated(viewer, false);
    };
}

void ShouCangListViewController::viewDidLoad()
{
    PortraitViewController::viewDidLoad();
    if (auto* root = qobject_cast<View*>(view()))
        root->setBackgroundColor(kBackground);
    setTitleView(QStringLiteral("我的收藏"));
    returnButton();
    format();
    loadviews();
}

void ShouCangListViewController::viewWillAppear(bool animated)
{
    PortraitViewController::viewWillAppear(animated);
    // The first time, the table reads the list as it is first laid out, and a reload now would only
    // build its first rows twice. Coming back, the viewer above may have shortened the list.
    if (std::exchange(m_appearedBefore, true))
        showList();
}

void ShouCangListViewController::showList()
{
    // A list that was empty at load has no table: there is nothing to reload.
    if (tujiLIstTable)
        tujiLIstTable->reloadData();
    if ((!tujiListArray || tujiListArray->isEmpty()) && !nopicView)
        createNoPicView();
}

ShouCangListViewController::DisplayState ShouCangListViewController::displayState() const
{
    if (!nopicView)
        return DisplayState::List;
    return tujiLIstTable ? DisplayState::Emptied : DisplayState::EmptyAtLoad;
}

// --- Steps -------------------------------------------------------------------------------------------

void ShouCangListViewController::setTitleView(const QString& text)
{
    TitleBarBuilder::setTitleView(this, text);
}

void ShouCangListViewController::returnButton()
{
    TitleBarBuilder::returnButton(this, QStringLiteral("back-nor"), QStringLiteral("back-down"),
                                  [this] { returnButtonClick(); });
}

void ShouCangListViewController::returnButtonClick()
{
    if (NavigationController* stack = navigationController())
        stack->popViewControllerAnimated(true);
}

void ShouCangListViewController::format()
{
    hanggao = kRowHeight;
    loadShoucangData();
}

void ShouCangListViewController::loadShoucangData()
{
    // The count now; the rows a batch at a time as the table asks for them.
    tujiListArray = std::make_shared<FavouritesList>(FavouritesList::fromMainStore());
}

void ShouCangListViewController::loadviews()
{
    if (tujiListArray && !tujiListArray->isEmpty())
        createTujiListTable();
    else
        createNoPicView();
}

void ShouCangListViewController::createTujiListTable()
{
    const QRectF bounds = View::frame(view());
    const qreal barsHeight = TitleBarBuilder::barsHeight();
    tujiLIstTable = new TableView(QRectF(0, 0, bounds.width(), bounds.height() - barsHeight),
                                  TableView::Style::Plain, view());
    tujiLIstTable->setSeparatorStyleNone(true);
    tujiLIstTable->setDataSource(this);
    tujiLIstTable->setTableDelegate(this);
    // Stops a flick almost at once: one picture at a time rather than a long glide.
    tujiLIstTable->setDecelerationRate(0.5);
    tujiLIstTable->setBackgroundColor(kBackground);
    tujiLIstTable->setRowHeight(qreal(hanggao));
    tujiLIstTable->show();
}

void ShouCangListViewController::createNoPicView()
{
    const qreal width = View::frame(view()).width();
    nopicView = new ImageView(QRectF((width - 168) / 2, 100, 168, 116), view());
    nopicView->setImage(Images::imageNamed(QStringLiteral("25")));
    QList<QPixmap> frames;
    frames.reserve(kEmptyFrames);
    for (int i = 1; i <= kEmptyFrames; ++i)
        frames.append(Images::imageNamed(QString::number(i)));
    nopicView->setAnimationImages(frames);
    nopicView->setAnimationRepeatCount(1);
    nopicView->setAnimationDuration(kEmptyAnimationSeconds);
    nopicView->show();

    nopicLabel = new Label(QRectF(0, 226, width, 30), view());
    nopicLabel->setBackgroundColor(Qt::transparent);
    nopicLabel->setText(Bundle::localizedString(QStringLiteral("收藏夹空空如也")));
    nopicLabel->setTextAlignment(Qt::AlignHCenter);
    nopicLabel->setSystemFont(16);
    nopicLabel->setTextColor(kEmptyTextColour);
    nopicLabel->show();

    Clock::shared().after(kEmptyAnimationDelay, this, [this] { startAnimatings(); });
}

void ShouCangListViewController::startAnimatings()
{
    if (nopicView)
        nopicView->startAnimating();
}

// --- Table -------------------------------------------------------------------------------------------

int ShouCangListViewController::tableViewNumberOfRowsInSection(TableView* tableView, int section)
{
    Q_UNUSED(tableView)
    Q_UNUSED(section)
    if (!tujiListArray)
        return 0;
    return int(qMin<qsizetype>(tujiListArray->size(), std::numeric_limits<int>::max()));
}

qreal ShouCangListViewController::tableViewHeightForRowAtIndexPath(TableView* tableView,
                                                                   const IndexPath& indexPath)
{
    Q_UNUSED(tableView)
    Q_UNUSED(indexPath)
    return qreal(hanggao);
}

TableViewCell* ShouCangListViewController::tableViewCellForRowAtIndexPath(TableView* tableView,
                                                                          const IndexPath& indexPath)
{
    auto* cell =
        qobject_cast<ShoucangCell*>(tableView->dequeueReusableCellWithIdentifier(QStringLiteral("cell")));
    if (!cell)
        cell = ShoucangCell::fromLayout();
    if (!cell)
        cell = new ShoucangCell(TableViewCell::Style::Default, QStringLiteral("cell"));
    // A touched row shows no highlight.
    cell->useClearSelectedBackground();
    // The picture is decoded at the size it is shown: give the cell the row's size before loading.
    View::setFrame(cell, QRectF(0, 0, View::frame(tableView).width(), qreal(hanggao)));

    const std::optional<ShoucangItem> item =
        tujiListArray ? tujiListArray->recordAt(indexPath.row) : std::nullopt;
    if (item && cell->shoucangPic) {
        // Also clears what the cell showed for its last row: a thumb that is no web address shows no
        // picture rather than the one before.
        ImageLoader::shared().setImageWithURL(cell->shoucangPic, QUrl(item->thumb().value_or(QString())));
    }
    return cell;
}

void ShouCangListViewController::tableViewDidSelectRowAtIndexPath(TableView* tableView,
                                                                  const IndexPath& indexPath)
{
    Q_UNUSED(tableView)
    if (m_openFavourite && tujiListArray && tujiListArray->recordAt(indexPath.row))
        m_openFavourite(this, tujiListArray, indexPath.row);
}
