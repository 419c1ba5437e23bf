#pragma once

#include "data/FavouritesList.h"
#include "platform/view/TableView.h"
#include "ui/PortraitViewController.h"

#include <QPointer>

#include <functional>
#include <memory>

class ImageView;
class Label;

// The user's favourite pictures, one tall row each, read from the main store a batch at a time as
// the rows show (FavouritesList); an animated empty view when there are none. It owns the list that the
// favourites viewer borrows and shortens, and shows what is left when it comes back into view.
class ShouCangListViewController : public PortraitViewController,
                                   public TableViewDataSource,
                                   public TableViewDelegate
{
    Q_OBJECT
public:
    explicit ShouCangListViewController(QObject* parent = nullptr);

    void viewDidLoad() override;
    // Shows the list as it is now: the viewer above may have shortened it.
    void viewWillAppear(bool animated) override;

    // What the screen shows: the table with rows, the empty view alone (nothing at load), or the
    // empty view over the table that the viewer emptied.
    enum class DisplayState { List, EmptyAtLoad, Emptied };
    Q_ENUM(DisplayState)
    DisplayState displayState() const;

    // --- Steps --------------------------------------------------------------------------------------
    void setTitleView(const QString& text);
    void returnButton();
    void returnButtonClick();
    void format();
    void loadShoucangData();
    void loadviews();
    void createTujiListTable();
    void createNoPicView();
    void startAnimatings();

    // --- Table --------------------------------------------------------------------------------------
    int tableViewNumberOfRowsInSection(TableView* tableView, int section) override;
    qreal tableViewHeightForRowAtIndexPath(TableView* tableView, const IndexPath& indexPath) override;
    TableViewCell* tableViewCellForRowAtIndexPath(TableView* tableView, const IndexPath& indexPath) override;
    void tableViewDidSelectRowAtIndexPath(TableView* tableView, const IndexPath& indexPath) override;

    // The row tap hands the favourites viewer the list it borrows (`picListArray`) and the tapped row
    // (`indexpathRow`). By default it pushes the favourites viewer; a test window may put another
    // action in its place.
    using OpenFavourite = std::function<void(
        ShouCangListViewController* list, std::weak_ptr<FavouritesList> picListArray, qint64 indexpathRow)>;
    void setOpenFavourite(OpenFavourite open) { m_openFavourite = std::move(open); }

    // --- State --------------------------------------------------------------------------------------
    // Owned here; the viewer gets a std::weak_ptr. Null until the view loads.
    std::shared_ptr<FavouritesList> tujiListArray;
    QPointer<TableView> tujiLIstTable;
    qint64 hanggao = 0;
    QPointer<ImageView> nopicView;
    QPointer<Label> nopicLabel;

private:
    // The table shows the list as it is now, and the empty view comes when the list is empty.
    void showList();

    OpenFavourite m_openFavourite;
    bool m_appearedBefore = false;
};
