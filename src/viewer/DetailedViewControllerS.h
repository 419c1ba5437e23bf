#pragma once

#include "data/FavouritesList.h"
#include "viewer/PicturePage.h"
#include "viewer/PictureViewerController.h"

#include <QList>
#include <QPointer>
#include <QString>

#include <memory>

class ImageButton;
class ImageView;
class PageStrip;
class ScrollView;
class TextView;
class View;

// The favourites viewer: pages full-screen through the favourites list it borrows, starting at the
// tapped picture, with only the current page and its two neighbours built. Pictures taken back while
// it is open are kept as pending removals and applied to the store and the list once, when the viewer
// leaves the navigation stack; it is left through its return button only.
class DetailedViewControllerS : public PictureViewerController
{
    Q_OBJECT
public:
    explicit DetailedViewControllerS(QObject* parent = nullptr);
    ~DetailedViewControllerS() override;

    // Set by the favourites list before the push: the list it borrows (owned by the list screen) and
    // the row to show first.
    std::weak_ptr<FavouritesList> picListArray;
    qint64 indexpathRow = 0;
    // Deletes a favourite from the store when the pending removals are applied; the main store's by
    // default.
    FavouritesList::StoreDelete storeDelete = FavouritesList::mainStoreDelete();

    // Outlets of this viewer alone.
    QPointer<TextView> jianjie;
    QPointer<View> csView;
    QPointer<ImageButton> csButton;
    // The zoom view and image view of the page built last.
    QPointer<ScrollView> xScrollview;
    QPointer<ImageView> imageView;

    // The page index at the previous settled page.
    int dangqiantuB = 0;

    // The current page: the pager's offset over the pitch, rounded and clamped to the pictures; the
    // same number wherever it is read (`dangqiantu` holds it too).
    int currentIndex() const { return m_current; }
    // The pictures taken back during this visit and not marked again, in the order of taking back.
    const QList<FavouritesList::Removal>& pendingRemovals() const { return m_pending; }
    bool shoucangDList(const std::optional<QString>& id) const;

    PicturePage* pageAt(int index) const override;
    QList<int> builtPages() const;
    ScrollView* zoomViewAt(int index) const;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    bool shouldAutorotate() override;
    bool shouldAutorotateToInterfaceOrientation(DeviceProfile::Orientation orientation) override;
    void willAnimateRotationToInterfaceOrientationDuration(DeviceProfile::Orientation orientation,
                                                           double seconds) override;
    void didRotateFromInterfaceOrientation(DeviceProfile::Orientation from) override;

    void scrollViewDidScroll(ScrollView* scrollView) override;
    void scrollViewWillBeginDecelerating(ScrollView* scrollView) override;
    void scrollViewDidEndDecelerating(ScrollView* scrollView) override;
    void scrollViewDidEndScrollingAnimation(ScrollView* scrollView) override;
    QWidget* viewForZoomingInScrollView(ScrollView* scrollView) override;
    void scrollViewDidZoom(ScrollView* scrollView) override;

    // The viewer's own operations.
    void loadUserSetting();
    void createpicScrollView();
    void tiaozhengPicScrollView();
    void kaishiBuju();
    void jiazai(qint64 index);
    void shifang(qint64 index);
    void loadNextPic();
    void tiaozhengPingmu();
    void tiaozhengLogo();
    void createReturnButton();
    void gohome();
    void stopImageLoads();
    void quxiaoShoucang();
    void tiaozhengXSxrollview();
    void tiaozhengImageView();
    void settingJianjie();

    // Whether the viewer has been left (gohome ran).
    bool isLeaving() const { return m_leaving; }

    static constexpr double kMoveInSeconds = 0.3;
    static constexpr double kRevealSeconds = 0.4;

protected:
    Texts texts() const override;
    qreal gap() const override { return 0; }
    int recordCount() const override { return m_count; }
    bool favouriteState(int index) override;
    bool setFavourite(int index, bool favourite) override;
    ShareTexts::Content shareContent() const override;
    bool isClosed() const override { return m_leaving; }

private:
    void loadOutlets();
    PicturePage* buildPage(int index);
    PicturePage::Frames pageFrames(int index) const;
    std::optional<ShoucangItem> recordAt(int index) const;
    // The page the pager's offset shows now, rounded and clamped to the pictures.
    int settledIndex() const;

    PageStrip* m_strip;
    // The scroll view whose callback runs now.
    QPointer<ScrollView> m_reporting;
    QList<FavouritesList::Removal> m_pending;
    int m_count = 0;
    int m_current = 0;
    bool m_leaving = false;
};
