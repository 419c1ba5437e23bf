#pragma once

#include "platform/view/LayoutResource.h"
#include "platform/view/ScrollViewDelegate.h"
#include "platform/view/ViewController.h"
#include "viewer/PagerRules.h"
#include "viewer/ShareTexts.h"
#include "viewer/ViewerGeometry.h"

#include <QList>
#include <QPointer>
#include <QString>

#include <optional>

class ImageButton;
class ImageView;
class Label;
class PageStrip;
class PicturePage;
class ScrollView;
class Spinner;
class View;
class ViewerPage;
class WaitView;

// The pager screen both picture viewers are: a horizontal pager of pages of any kind (ViewerPage) kept
// by a PageStrip around the current page, with the bars (bottom bar, return button, logo) and their tap
// and fades, the landscape drawer and its handle, the favourite, share and save actions on the current
// picture, rotation, the caption following the pager, and leaving. Each viewer supplies its records,
// its pages and its own ways through the hooks below: its texts, its layout, how a settled offset
// reads, the favourite written at once or kept pending, its share texts and the gap between its pages.
class PictureViewerController : public ViewController, public ScrollViewDelegate
{
    Q_OBJECT
public:
    explicit PictureViewerController(QObject* parent = nullptr);
    ~PictureViewerController() override;

    // The words a viewer shows for its actions.
    struct Texts
    {
        QString saving;
        QString saved;
        QString saveFailed;
        QString favourited;
        QString unfavourited;
        // The store refused to keep a favourite, or to let one go.
        QString favouriteFailed;
        QString unfavouriteFailed;
        // A mark or a take-back that cannot be made at all (a picture without an id); empty: the
        // tap does nothing visible.
        QString cannotFavourite;
        QString cannotUnfavourite;
        QString shared;
        // "%@" the error's code, then "%@" its description.
        QString shareFailed;
        QString sheetTitle;
    };

    // The screen's views, read-only.
    View* bottomView() const;
    Label* biaoti() const;
    ImageButton* returnButton() const;
    ScrollView* picScrollView() const;
    ImageButton* shareButton() const;
    ImageView* logoImage() const;
    Label* pageCount() const;
    ImageButton* saveButton() const;
    ImageButton* shoucangButton() const;
    View* choutiView() const;
    ImageButton* choutiButton() const;
    ImageButton* shareButton2() const;
    ImageButton* saveButton2() const;
    ImageButton* shoucangButton2() const;
    WaitView* waitA() const;

    // The screen's state, read-only.
    bool hengPing() const { return m_hengPing; }
    bool lockScren() const { return m_lockScren; }
    // The current page; the end-of-album page's index while it is current in portrait.
    float dangqiantu() const { return m_dangqiantu; }
    // The landscape and the portrait bars flags: true while the bars of that orientation are hidden.
    bool topAndBottomIsHidden() const { return m_topAndBottomIsHidden; }
    bool topAndBottomIsHiddens() const { return m_topAndBottomIsHiddens; }
    bool choutiOpen() const { return m_choutiOpen; }
    bool shoucangButtonSelect() const { return m_shoucangButtonSelect; }
    // The id of the picture the caption describes, kept for sharing.
    const QString& ids() const { return m_ids; }
    // Whether the viewer has been left (gohome ran).
    bool isLeaving() const { return m_leaving; }

    // The pitch and frames for the screen as it is now, with this viewer's gap.
    ViewerGeometry geometry() const;

    // Built pages by index, found in the page strip.
    PicturePage* pageAt(int index) const;
    ScrollView* zoomViewAt(int index) const;
    ImageView* imageViewAt(int index) const;
    Spinner* spinnerAt(int index) const;
    QList<int> builtPages() const;
    // Whether page `index`'s picture has been asked for at full resolution (it was zoomed in).
    bool isFullResolution(int index) const;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    bool shouldAutorotate() override;
    bool shouldAutorotateToInterfaceOrientation(DeviceProfile::Orientation orientation) override;
    void willAnimateRotationToInterfaceOrientationDuration(DeviceProfile::Orientation orientation,
                                                           double seconds) override;
    void didRotateFromInterfaceOrientation(DeviceProfile::Orientation from) override;

    // The pager's delegate; a zoomed picture's fling reaches the last two through its page.
    void scrollViewDidScroll(ScrollView* scrollView) override;
    void scrollViewWillBeginDecelerating(ScrollView* scrollView) override;
    void scrollViewDidEndDecelerating(ScrollView* scrollView) override;
    void scrollViewDidEndScrollingAnimation(ScrollView* scrollView) override;

    // Bars, bottom bar and drawer.
    void xianshiYincangTopBottom();
    void closeText_ad();
    void showHomeButton();
    void huanYuanWenZiZhuangTai();
    void settingBottomView();
    void settingChoutiView();
    void settingChoutiButton();
    void tiaozhengChouti();
    void choutiKaiGuan();

    // Actions on the current picture.
    void settingShareButton();
    void settingSaveButton();
    void settingShouccangButton();
    void shareButtonClick();
    void savePhotoButtonClick();
    // Saves the picture of page `pageIndex` (found through the viewer's pages) to the photo album.
    void savedPhotosAlbumWithTag(qint64 pageIndex);
    void shoucangButtonClick();
    void shibieShoucang();
    void changeShoucangButtonImg();

    // Pager, pages and leaving.
    void loadUserSetting();
    void createpicScrollView();
    void tiaozhengPingmu();
    void tiaozhengPicScrollView();
    void tiaozhengXSxrollview();
    void tiaozhengImageView();
    void tiaozhengLogo();
    void createReturnButton();
    void gohome();
    void stopImageLoads();

    // The current record's index, or nothing when there is no current record (before the answer,
    // after a failure, an empty album, the end-of-album page).
    std::optional<int> currentRecord() const;

    static constexpr double kShowSeconds = 0.3;
    static constexpr double kHideSeconds = 0.5;
    static constexpr double kDrawerSeconds = 0.3;
    static constexpr double kMoveInSeconds = 0.3;

protected:
    // Loads the viewer's layout resource `name` into its view and reads the outlets both viewers
    // have; the caller reads its own (the caption, whose class differs) from the result.
    LayoutResource::Result loadViewerLayout(const QString& name);
    PageStrip& pageStrip() const { return *m_strip; }
    // Describes the page the pager shows most of now (the caption's index), when it has a record.
    void describeNearestPage();
    // The values of the picture the caption describes, kept for sharing.
    void setSharedValues(const QString& ids, const QString& content, const QString& thumb);
    const QString& sharedContent() const { return m_jianjieFenxiang; }
    const QString& sharedThumb() const { return m_picUrlf; }
    // Moves the pager's current page (the viewer opens at a picture).
    void setCurrentPage(int index) { m_dangqiantu = float(index); }

    // Hooks of each viewer.
    // Loads its layout (through loadViewerLayout) and reads its own outlets.
    virtual void loadLayout() = 0;
    // Its own views and state, once the layout is there and before the bars are set.
    virtual void prepare() {}
    // Starts showing, once the bars are set: asks for the records or builds the pager.
    virtual void start() = 0;
    virtual Texts texts() const = 0;
    virtual qreal gap() const = 0;
    virtual int recordCount() const = 0;
    // Whether the end-of-album page follows the records.
    virtual bool hasEndPage() const { return false; }
    // Whether the end-of-album page exists and the pager rests on it.
    virtual bool endPageIsCurrent() const { return false; }
    // Builds page `index`, `distance` pages from the current one, or answers nothing for none there.
    virtual ViewerPage* buildPage(int index, int distance) = 0;
    // A single tap on a picture page; toggles the bars unless the viewer says otherwise.
    virtual void pictureTapped(const PicturePage& page);
    // How the pager's rest at offset `x` reads, or nothing when there is nothing to settle.
    virtual std::optional<PagerRules::Settled> settleAt(qreal x, qreal pitch) const = 0;
    // Whether the caption follows the pager while it moves (else it changes when the pager settles).
    virtual bool captionFollowsScroll() const = 0;
    // Shows record `index` in the caption and keeps its values for sharing; `index` is in range.
    virtual void describe(int index) = 0;
    virtual void settingJianjie() = 0;
    // The viewer's own views after a rotation.
    virtual void rotated() {}
    // The slide that uncovers the screen below when the viewer leaves.
    virtual double revealSeconds() const = 0;
    // Before and after the pop of leaving.
    virtual void willLeave() {}
    virtual void didLeave() {}
    virtual bool favouriteState(int index) = 0;
    // What marking or unmarking a picture came to: done, refused by the store (favouriteState tells
    // what holds), or not possible for that picture (nothing changed).
    enum class FavouriteChange { Done, Refused, Impossible };
    // Marks or unmarks record `index`.
    virtual FavouriteChange setFavourite(int index, bool favourite) = 0;
    virtual ShareTexts::Content shareContent() const = 0;
    // Whether the viewer styles the sharing kit's own views as they appear.
    virtual bool observesShareViews() const { return false; }

    // Sets the bars' views at once (a web page settles, or the page after it).
    void setBarsAlpha(qreal alpha, bool landscape);

private:
    void fade(const QList<QWidget*>& views, qreal alpha, double seconds);
    // The title and the page counter side by side at the bottom bar's top, the counter wide enough
    // for every page number of the viewer's count.
    void placeTitleAndCounter();
    void toast(const QString& text);
    void presentShareSheet(const ShareTexts::Content& content);
    ViewerPage* buildAndWire(int index, int distance);
    // Builds the pages near `current` and releases the far ones; new pictures load nearest first.
    void settlePages(int current);
    // Every built page's load starts, `current` first, then its neighbours, then the farther ones.
    void loadPicturesNearestFirst(int current);

    QPointer<View> m_bottomView;
    QPointer<Label> m_biaoti;
    QPointer<ImageButton> m_returnButton;
    QPointer<ScrollView> m_picScrollView;
    QPointer<ImageButton> m_shareButton;
    QPointer<ImageView> m_logoImage;
    QPointer<Label> m_pageCount;
    QPointer<ImageButton> m_saveButton;
    QPointer<ImageButton> m_shoucangButton;
    QPointer<View> m_choutiView;
    QPointer<ImageButton> m_choutiButton;
    QPointer<ImageButton> m_shareButton2;
    QPointer<ImageButton> m_saveButton2;
    QPointer<ImageButton> m_shoucangButton2;
    QPointer<WaitView> m_waitA;

    QString m_ids;
    QString m_jianjieFenxiang;
    QString m_picUrlf;

    PageStrip* m_strip;
    bool m_hengPing = false;
    bool m_lockScren = false;
    float m_dangqiantu = 0;
    bool m_topAndBottomIsHidden = false;
    bool m_topAndBottomIsHiddens = false;
    bool m_choutiOpen = false;
    bool m_shoucangButtonSelect = false;
    bool m_leaving = false;
    bool m_picturesRequested = false;
};
