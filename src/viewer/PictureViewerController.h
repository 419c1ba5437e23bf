#pragma once

#include "platform/view/LayoutResource.h"
#include "platform/view/ScrollViewDelegate.h"
#include "platform/view/ViewController.h"
#include "viewer/ShareTexts.h"
#include "viewer/ViewerGeometry.h"

#include <QPointer>
#include <QString>

#include <optional>

class ImageButton;
class ImageView;
class Label;
class PicturePage;
class ScrollView;
class View;
class WaitView;

// What both picture viewers share above their pages: the bars (bottom bar, return button, logo) with
// their tap and fades, the landscape drawer and its handle, and the favourite, share and save actions
// on the current picture. Each viewer supplies its records, its pages and its own ways through the
// hooks below: texts looked up or fixed, the favourite written at once or kept pending, its share
// texts, and the gap between its pages.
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
        QString shared;
        // "%@" the error's code, then "%@" its description.
        QString shareFailed;
        QString sheetTitle;
    };

    // Outlets.
    QPointer<View> bottomView;
    QPointer<Label> biaoti;
    QPointer<ImageButton> returnButton;
    QPointer<ScrollView> picScrollView;
    QPointer<ImageButton> shareButton;
    QPointer<ImageView> logoImage;
    QPointer<Label> pageCount;
    QPointer<ImageButton> saveButton;
    QPointer<ImageButton> shoucangButton;
    QPointer<View> choutiView;
    QPointer<ImageButton> choutiButton;
    QPointer<ImageButton> shareButton2;
    QPointer<ImageButton> saveButton2;
    QPointer<ImageButton> shoucangButton2;

    // Values of the picture the caption describes, kept for sharing.
    QString ids;
    QString jianjieFenxiang;
    QString picUrlf;

    // State.
    QPointer<WaitView> waitA;
    bool hengPing = false;
    bool lockScren = false;
    float dangqiantu = 0;
    // The landscape and the portrait bars flags: true while the bars of that orientation are hidden.
    bool topAndBottomIsHidden = false;
    bool topAndBottomIsHiddens = false;
    bool choutiOpen = false;
    bool shoucangButtonSelect = false;

    // The pitch and frames for the screen as it is now, with this viewer's gap.
    ViewerGeometry geometry() const;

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

    // The current record's index, or nothing when there is no current record (before the answer,
    // after a failure, an empty album, the end-of-album page).
    std::optional<int> currentRecord() const;

    static constexpr double kShowSeconds = 0.3;
    static constexpr double kHideSeconds = 0.5;
    static constexpr double kDrawerSeconds = 0.3;

protected:
    // Loads the viewer's layout resource `name` into its view and reads the outlets both viewers
    // have; the caller reads its own (the caption, whose class differs) from the result.
    LayoutResource::Result loadViewerLayout(const QString& name);

    // Hooks of each viewer.
    virtual Texts texts() const = 0;
    virtual qreal gap() const = 0;
    virtual int recordCount() const = 0;
    // Whether the end-of-album page exists and the pager rests on it.
    virtual bool endPageIsCurrent() const { return false; }
    virtual PicturePage* pageAt(int index) const = 0;
    virtual bool favouriteState(int index) = 0;
    // Marks or unmarks record `index`; answers the state that holds afterwards.
    virtual bool setFavourite(int index, bool favourite) = 0;
    virtual ShareTexts::Content shareContent() const = 0;
    // Whether the viewer styles the sharing kit's own views as they appear.
    virtual bool observesShareViews() const { return false; }
    // Whether the viewer has been left: late outcomes (a share's) touch nothing then.
    virtual bool isClosed() const { return false; }

    // Sets the bars' views at once (a web page settles, or the page after it).
    void setBarsAlpha(qreal alpha, bool landscape);

private:
    void fade(const QList<QWidget*>& views, qreal alpha, double seconds);
    void toast(const QString& text);
    void presentShareSheet(const ShareTexts::Content& content);
};
