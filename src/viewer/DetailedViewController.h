#pragma once

#include "platform/net/HttpRequestDelegate.h"
#include "viewer/AlbumRecords.h"
#include "viewer/PictureViewerController.h"

#include <QDateTime>
#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QVariantMap>

#include <memory>

class HttpRequest;
class ImageButton;
class Label;
class RichTextView;
class WebView;
class DetailedViewControllerDelegate;

// The album viewer: asks for one album and pages through its records on the pager screen (picture
// pages with a placeholder and spinner that draw the picture as it arrives, web pages, and the
// end-of-album page when the album shows one). What is its own: the album request with its wait view
// and retry button, the looked-up texts, the caption with links and the record's photographer, the
// bars that a web page hides, a favourite written to the store at once, the viewed-albums counter, a
// drag past the last page that leaves, and the opening screen told when the viewer is left.
class DetailedViewController : public PictureViewerController, public HttpRequestDelegate
{
    Q_OBJECT
public:
    // `albumId` the album to ask for, `adshow` "YES" when the end-of-album page follows the records,
    // `sourceLine` the source line under each caption. `delegate` (not owned) is told showAde when the
    // viewer is left; a delegate that is a QObject is skipped once it has gone.
    DetailedViewController(const QString& albumId, const QString& adshow, const QString& sourceLine,
                           DetailedViewControllerDelegate* delegate, QObject* parent = nullptr);
    ~DetailedViewController() override;

    const QString& albumid() const { return m_albumid; }
    const QString& adshow() const { return m_adshow; }
    const QString& laiyuanString() const { return m_laiyuanString; }
    DetailedViewControllerDelegate* delegate() const;

    // The album's records once its answer has been read.
    const AlbumRecords& picListArray() const { return m_picListArray; }
    // The album request now running or last run.
    std::shared_ptr<HttpRequest> picListRequest() const { return m_picListRequest; }
    // The placeholder a picture page shows until its picture draws.
    const QPixmap& bigwait() const { return m_bigwait; }
    // The address a tap on the current picture opens (its record's copyright value).
    const QString& adUrl() const { return m_adUrl; }

    // Views of this viewer alone.
    RichTextView* jianjie() const;
    ImageButton* csButton() const;
    Label* csText() const;
    // The end-of-album page's view, and web record `index`'s, when built.
    WebView* eAdWebView() const;
    WebView* webPageAt(int index) const;

    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void didReceiveMemoryWarning() override;

    void requestStarted(HttpRequest* request) override;
    void requestFinished(HttpRequest* request) override;
    void requestFailed(HttpRequest* request) override;

    void scrollViewDidEndDraggingWillDecelerate(ScrollView* scrollView, bool decelerate) override;

    // The album viewer's own operations.
    void csButtonClick();
    void requestPicList();
    void openAdUrl();
    void removeWebInsert();
    void shouJianjie();
    // Answers whether the caption may follow a link; web and mail links open in the in-app browser.
    bool captionShouldStartLoad(const QUrl& url, const QString& scheme, int navigationType);
    bool hasEndPage() const override;

signals:
    // The viewer opens the in-app browser for `address` (pushed when the viewer is in a navigation stack).
    void browserRequested(const QString& address);

protected:
    void loadLayout() override;
    void prepare() override;
    void start() override;
    Texts texts() const override;
    qreal gap() const override { return kGap; }
    int recordCount() const override { return int(m_picListArray.size()); }
    bool endPageIsCurrent() const override;
    ViewerPage* buildPage(int index, int distance) override;
    void pictureTapped(const PicturePage& page) override;
    std::optional<PagerRules::Settled> settleAt(qreal x, qreal pitch) const override;
    bool captionFollowsScroll() const override { return false; }
    void describe(int index) override;
    void settingJianjie() override;
    void rotated() override;
    double revealSeconds() const override { return kSlideSeconds; }
    void willLeave() override;
    void didLeave() override;
    bool favouriteState(int index) override;
    FavouriteChange setFavourite(int index, bool favourite) override;
    ShareTexts::Content shareContent() const override;
    bool observesShareViews() const override { return true; }

private:
    // The failed state: wait view gone, retry button shown (a retry's wait view first shows a frame).
    void showRetry();
    void pushBrowser(const QString& address);
    void chongshiView();
    void AddCsText();
    // The retry button in the middle of the view.
    void tiaozhengCs();
    void kantuJiaJia();
    qint64 loadDefaultsForKey(const QString& key) const;
    // The favourites store's row for record `record`, the photographer written as a credit.
    static QVariantMap favouriteRow(const DetailedItem& record);

    static constexpr qreal kGap = 8;
    static constexpr double kSlideSeconds = 0.3;

    const QString m_albumid;
    const QString m_adshow;
    const QString m_laiyuanString;
    DetailedViewControllerDelegate* m_delegate = nullptr;
    QPointer<QObject> m_delegateObject;
    bool m_delegateIsObject = false;

    QPointer<RichTextView> m_jianjie;
    QPointer<ImageButton> m_csButton;
    QPointer<Label> m_csText;

    std::shared_ptr<HttpRequest> m_picListRequest;
    AlbumRecords m_picListArray;
    QPixmap m_bigwait;
    // Values of the picture the caption describes kept by this viewer alone, for sharing and the tap.
    QString m_sheyingFenxiang;
    QString m_lenspostlinkFenxiang;
    QString m_adUrl;

    bool m_captionAttached = false;
    bool m_builtWebPages = false;
    QDateTime m_waitShownUntil;
};
