#include "viewer/DetailedViewController.h"

#include "data/Database.h"
#include "data/ShoucangRow.h"
#include "data/UserDefaultsKeys.h"
#include "platform/core/Bundle.h"
#include "platform/core/Clock.h"
#include "platform/core/UserDefaults.h"
#include "platform/net/HttpRequest.h"
#include "platform/view/Animator.h"
#include "platform/view/ImageButton.h"
#include "platform/view/Images.h"
#include "platform/view/Label.h"
#include "platform/view/LayoutResource.h"
#include "platform/view/NavigationController.h"
#include "platform/view/RichTextLimits.h"
#include "platform/view/RichTextView.h"
#include "platform/view/ScrollView.h"
#include "platform/view/View.h"
#include "platform/web/WebView.h"
#include "settings/BuildSettings.h"
#include "ui/OpenUrlViewController.h"
#include "ui/ToastView.h"
#include "ui/WaitView.h"
#include "viewer/AlbumAnswer.h"
#include "viewer/CaptionHtml.h"
#include "viewer/DetailedViewControllerDelegate.h"
#include "viewer/EndPage.h"
#include "viewer/PageStrip.h"
#include "viewer/PicturePage.h"
#include "viewer/WebRecordPage.h"

#include <limits>

namespace {
// A memory warning gives up the web pages of this many first slots.
constexpr int kWebPagesGivenUp = 30;
// Picture pages are built this many pages either side of the current one, so a page turn finds its
// neighbours drawn and an album of any length costs a handful of pages.
constexpr int kPictureReach = 2;

QString looked(const char16_t* text)
{
    return Bundle::localizedString(QString::fromUtf16(text));
}
} // namespace

DetailedViewController::DetailedViewController(const QString& albumId, const QString& adshow,
                                               const QString& sourceLine,
                                               DetailedViewControllerDelegate* delegate, QObject* parent)
    : PictureViewerController(parent), m_albumid(albumId), m_adshow(adshow), m_laiyuanString(sourceLine),
      m_delegate(delegate), m_delegateObject(dynamic_cast<QObject*>(delegate)),
      m_delegateIsObject(m_delegateObject)
{
    pageStrip().setReach(kPictureReach);
}

DetailedViewController::~DetailedViewController()
{
    // Nothing of a late answer may reach a screen that is going away.
    if (m_picListRequest)
        m_picListRequest->clearDelegatesAndCancel();
    pageStrip().releaseAll();
    if (m_builtWebPages)
        WebView::clearCache();
}

DetailedViewControllerDelegate* DetailedViewController::delegate() const
{
    if (m_delegateIsObject && !m_delegateObject)
        return nullptr;
    return m_delegate;
}

RichTextView* DetailedViewController::jianjie() const
{
    return m_jianjie;
}

ImageButton* DetailedViewController::csButton() const
{
    return m_csButton;
}

Label* DetailedViewController::csText() const
{
    return m_csText;
}

WebView* DetailedViewController::eAdWebView() const
{
    EndPage* page = hasEndPage() ? pageStrip().pageAt<EndPage>(recordCount()) : nullptr;
    return page ? page->webView() : nullptr;
}

WebView* DetailedViewController::webPageAt(int index) const
{
    if (index < 0 || index >= recordCount())
        return nullptr;
    WebRecordPage* page = pageStrip().pageAt<WebRecordPage>(index);
    return page ? page->webView() : nullptr;
}

bool DetailedViewController::hasEndPage() const
{
    return m_adshow == QLatin1String("YES");
}

// ---- Loading ------------------------------------------------------------------------------------

void DetailedViewController::loadLayout()
{
    // The caption is a class of its own in the viewer's layout.
    static const bool registered = [] {
        LayoutResource::registerClass(QStringLiteral("RichTextView"),
                                      [](const QJsonObject&) -> QWidget* { return new RichTextView(); });
        return true;
    }();
    Q_UNUSED(registered)

    const LayoutResource::Result layout = loadViewerLayout(QStringLiteral("DetailedViewController"));
    m_jianjie = layout.outlet<RichTextView>(QStringLiteral("jianjie"));
    m_csButton = layout.outlet<ImageButton>(QStringLiteral("csButton"));
}

void DetailedViewController::prepare()
{
    chongshiView();
    View::setHidden(m_csButton, true);
    tiaozhengCs();
    m_bigwait = Images::imageNamed(QStringLiteral("blacknopic"));
}

void DetailedViewController::start()
{
    requestPicList();
    kantuJiaJia();
}

void DetailedViewController::viewWillAppear(bool animated)
{
    PictureViewerController::viewWillAppear(animated);
    m_captionAttached = true;
}

void DetailedViewController::viewWillDisappear(bool animated)
{
    PictureViewerController::viewWillDisappear(animated);
    m_captionAttached = false;
}

void DetailedViewController::chongshiView()
{
    connect(m_csButton, &ImageButton::touchUpInside, this, &DetailedViewController::csButtonClick);
    AddCsText();
}

void DetailedViewController::AddCsText()
{
    m_csText = new Label(QRectF(0, 180, 320, 140), m_csButton);
    m_csText->setTextColor(Qt::white);
    m_csText->setTextAlignment(Qt::AlignCenter);
    m_csText->setText(looked(u"点击重新加载!"));
    m_csText->show();
}

void DetailedViewController::csButtonClick()
{
    // A retry that fails at once still shows its wait view for a frame: the tap is seen to act.
    m_waitShownUntil = Clock::shared().now().addMSecs(qint64(Animator::kFrameSeconds * 1000) + 1);
    requestPicList();
}

void DetailedViewController::showRetry()
{
    if (isLeaving())
        return;
    const qint64 left = Clock::shared().now().msecsTo(m_waitShownUntil);
    if (left > 0) {
        Clock::shared().after(double(left) / 1000, this, [this] { showRetry(); });
        return;
    }
    waitA()->waitingStop();
    View::setHidden(m_csButton, false);
}

void DetailedViewController::tiaozhengCs()
{
    const QSizeF view = geometry().viewSize(hengPing());
    View::setFrame(m_csButton, QRectF(0, 0, 320, 320));
    View::setCenter(m_csButton, QPointF(view.width() / 2, view.height() / 2));
}

void DetailedViewController::rotated()
{
    tiaozhengCs();
}

// ---- The album request --------------------------------------------------------------------------

qint64 DetailedViewController::loadDefaultsForKey(const QString& key) const
{
    return UserDefaults::standardUserDefaults()->integerForKey(key);
}

void DetailedViewController::requestPicList()
{
    if (isLeaving())
        return;
    waitA()->waitingStartAddView(looked(u"加载中..."), view());
    const bool jianti = loadDefaultsForKey(UserDefaultsKeys::jianti()) != 0;
    // One album request at a time: a retry replaces the one before, which then reports nothing.
    if (m_picListRequest)
        m_picListRequest->clearDelegatesAndCancel();
    m_picListRequest =
        HttpRequest::create(AlbumAnswer::albumUrl(BuildSettings::serverUrl(), m_albumid, jianti));
    m_picListRequest->setDelegate(this);
    m_picListRequest->setTimeOutSeconds(30);
    m_picListRequest->setMaxBodyBytes(BuildSettings::maxJsonBytes());
    m_picListRequest->startAsynchronous();
}

void DetailedViewController::requestStarted(HttpRequest* request)
{
    if (!m_picListRequest || request != m_picListRequest.get())
        return;
    View::setHidden(m_csButton, true);
}

void DetailedViewController::requestFinished(HttpRequest* request)
{
    if (isLeaving() || !m_picListRequest || request != m_picListRequest.get())
        return;
    // The answer is read once: its bytes are handed over and cleaned where they stand.
    const AlbumAnswer::Result answer = AlbumAnswer::read(request->takeResponseData());
    switch (answer.outcome) {
    case AlbumAnswer::Outcome::Unreadable:
        showRetry();
        return;
    case AlbumAnswer::Outcome::NoPictures:
        waitA()->waitingStop();
        ToastView::toastInViewWithText(view(), looked(u"无图片"));
        return;
    case AlbumAnswer::Outcome::Pictures:
        break;
    }
    // A retry comes only after a failure, so the list is empty here: an answer is never merged.
    m_picListArray = answer.records;
    createpicScrollView();
    waitA()->waitingStop();
    for (QWidget* button : {static_cast<QWidget*>(shareButton()), static_cast<QWidget*>(saveButton()),
                            static_cast<QWidget*>(shoucangButton())})
        View::setHidden(button, false);
    if (!m_picListArray.isEmpty())
        shibieShoucang();
    shouJianjie();
}

void DetailedViewController::requestFailed(HttpRequest* request)
{
    if (isLeaving() || !m_picListRequest || request != m_picListRequest.get())
        return;
    showRetry();
}

// ---- Pages --------------------------------------------------------------------------------------

ViewerPage* DetailedViewController::buildPage(int index, int distance)
{
    const int n = recordCount();
    QWidget* content = picScrollView() ? picScrollView()->contentView() : nullptr;
    if (!content || index < 0 || index > n)
        return nullptr;
    if (index == n) {
        if (!hasEndPage())
            return nullptr;
        m_builtWebPages = true;
        return new EndPage(index, geometry(), hengPing(), content, this);
    }
    const DetailedItem& record = m_picListArray.at(index);
    if (record.type() == QStringLiteral("web")) {
        if (distance > WebRecordPage::kReach)
            return nullptr;
        m_builtWebPages = true;
        return new WebRecordPage(index, geometry().pageFrame(index, hengPing()),
                                 record.weburl().value_or(QString()), content, this);
    }
    // Other records than pictures and web pages keep their place empty.
    if (record.type() != QStringLiteral("pic"))
        return nullptr;
    PicturePage::Style style;
    style.placeholder = m_bigwait;
    style.spinner = true;
    style.progressive = true;
    style.failedText = QStringLiteral("图片加载失败");
    return new PicturePage(index, PictureRecord::fromAlbum(record), style,
                           PicturePage::framesFor(geometry(), index, hengPing(), false), content, this);
}

void DetailedViewController::pictureTapped(const PicturePage& page)
{
    // A picture with an address opens it, any other toggles the bars.
    if (page.record().tapOpensAddress())
        openAdUrl();
    else
        xianshiYincangTopBottom();
}

void DetailedViewController::openAdUrl()
{
    // Only web addresses open; the server's other values do nothing.
    if (CaptionHtml::isWebAddress(m_adUrl))
        pushBrowser(m_adUrl.trimmed());
}

void DetailedViewController::pushBrowser(const QString& address)
{
    if (isLeaving())
        return;
    emit browserRequested(address);
    OpenUrlViewController::pushOnto(navigationController(), address);
}

std::optional<PagerRules::Settled> DetailedViewController::settleAt(qreal x, qreal pitch) const
{
    const int n = recordCount();
    const int page = pitch > 0 ? qRound(x / pitch) : 0;
    const std::optional<QString> type =
        page >= 0 && page < n ? m_picListArray.at(page).type() : std::optional<QString>();
    return PagerRules::settle(x, pitch, n, hasEndPage(), hengPing(), type,
                              hengPing() ? topAndBottomIsHidden() : topAndBottomIsHiddens());
}

void DetailedViewController::scrollViewDidEndDraggingWillDecelerate(ScrollView* scrollView, bool)
{
    // Only the pager's own drags leave; drags of a zoomed picture never do, not even the part of a
    // pan the picture hands on to the pager at its edge. Before the answer there is no page at all,
    // not even the end-of-album page.
    ScrollView* pager = picScrollView();
    if (!pager || scrollView != pager || pager->carriesNestedPan())
        return;
    if (PagerRules::dragEndLeaves(pager->contentOffset().x(), geometry().pitch(hengPing()), recordCount(),
                                  eAdWebView() != nullptr))
        gohome();
}

// ---- Memory, leaving and teardown ---------------------------------------------------------------

void DetailedViewController::didReceiveMemoryWarning()
{
    PictureViewerController::didReceiveMemoryWarning();
    removeWebInsert();
}

void DetailedViewController::removeWebInsert()
{
    // The page on screen stays: given up, it would leave the screen black until paged back to.
    const int onScreen = int(dangqiantu());
    pageStrip().releaseIf([onScreen](ViewerPage* page) {
        return page->index() < kWebPagesGivenUp && page->index() != onScreen &&
               qobject_cast<WebRecordPage*>(page) && !qobject_cast<EndPage*>(page);
    });
    // Only a viewer that showed web content has any in the cache; the others leave the web engine be.
    if (m_builtWebPages)
        WebView::clearCache();
}

void DetailedViewController::willLeave()
{
    if (m_picListRequest)
        m_picListRequest->clearDelegatesAndCancel();
}

void DetailedViewController::didLeave()
{
    if (DetailedViewControllerDelegate* target = delegate())
        target->showAde();
}

void DetailedViewController::kantuJiaJia()
{
    UserDefaults* defaults = UserDefaults::standardUserDefaults();
    const qint64 count = loadDefaultsForKey(UserDefaultsKeys::kantushu());
    // The counter stops at the largest value instead of wrapping round to a negative one.
    const qint64 raised = count == std::numeric_limits<qint64>::max() ? count : count + 1;
    defaults->setIntegerForKey(raised, UserDefaultsKeys::kantushu());
    defaults->synchronize();
}

// ---- Caption ------------------------------------------------------------------------------------

void DetailedViewController::shouJianjie()
{
    describeNearestPage();
}

void DetailedViewController::describe(int index)
{
    const DetailedItem& r = m_picListArray.at(index);
    m_adUrl = r.copyright().value_or(QString());
    biaoti()->setText(r.title().value_or(QString()));
    pageCount()->setText(QStringLiteral("%1/%2").arg(index + 1).arg(recordCount()));
    m_jianjie->setHtml(CaptionHtml::html(r, looked(u"摄影"), m_laiyuanString));
    if (m_jianjie->showsPlainText()) {
        // Past what the rich-text engine lays out promptly: the caption's text, as the favourites
        // viewer shows it, in white (plain text takes neither the page's style sheet nor its colours).
        const QString content = r.content().value_or(QString());
        const QString author = r.author().value_or(QString());
        QPalette palette = m_jianjie->palette();
        palette.setColor(QPalette::Text, Qt::white);
        m_jianjie->setPalette(palette);
        m_jianjie->setPlainText(RichTextLimits::plainText(
            author.isEmpty()
                ? content
                : CaptionHtml::fill(QStringLiteral("%@(%@)"), {content, author.toHtmlEscaped()})));
    }
    m_sheyingFenxiang = r.author().value_or(QString());
    m_lenspostlinkFenxiang = r.lenspostlink().value_or(QString());
    setSharedValues(r.ids().value_or(QString()), r.content().value_or(QString()),
                    r.thumb().value_or(QString()));
}

void DetailedViewController::settingJianjie()
{
    const QPointer<DetailedViewController> self(this);
    m_jianjie->setLinkPolicy(
        [self](const QUrl& url, const QString& scheme, RichTextView::NavigationType type) {
            return self ? self->captionShouldStartLoad(url, scheme, int(type)) : false;
        });
    View::setFrame(m_jianjie, geometry().captionFrame(hengPing()));
    if (hengPing())
        shouJianjie();
}

bool DetailedViewController::captionShouldStartLoad(const QUrl& url, const QString& scheme,
                                                    int navigationType)
{
    if (!m_captionAttached || navigationType != RichTextView::LinkClicked)
        return true;
    if (!CaptionHtml::opensInBrowser(scheme + u':'))
        return true;
    pushBrowser(url.toString(QUrl::FullyEncoded));
    return false;
}

// ---- Hooks of the bars and actions --------------------------------------------------------------

PictureViewerController::Texts DetailedViewController::texts() const
{
    Texts words;
    words.saving = looked(u"保存中...");
    words.saved = looked(u"图片成功保存到相册");
    words.saveFailed = looked(u"保存失败");
    words.favourited = looked(u"收藏成功");
    words.unfavourited = looked(u"取消收藏");
    words.favouriteFailed = looked(u"收藏失败");
    words.unfavouriteFailed = looked(u"取消收藏失败");
    words.shared = looked(u"分享成功");
    words.shareFailed = QStringLiteral("分享失败:%@ %@");
    words.sheetTitle = looked(u"内容分享");
    return words;
}

bool DetailedViewController::endPageIsCurrent() const
{
    // Only the page itself counts: with no records and no such page, 0 = n is not it. The pager's
    // place decides, not the current picture: in landscape the end page keeps the last picture
    // current, and still shows alone.
    ScrollView* pager = picScrollView();
    if (!hasEndPage() || !eAdWebView() || !pager)
        return false;
    return geometry().nearestPage(pager->contentOffset().x(), hengPing()) == recordCount();
}

bool DetailedViewController::favouriteState(int index)
{
    if (index < 0 || index >= recordCount())
        return false;
    return Database::sharedDatabase()->selectShoucangWithPicid(m_picListArray.at(index).ids());
}

QVariantMap DetailedViewController::favouriteRow(const DetailedItem& r)
{
    const QString author = r.author().value_or(QString());
    const QString credit =
        author.isEmpty() ? author : CaptionHtml::fill(QStringLiteral("%@：%@"), {looked(u"摄影"), author});
    return ShoucangRow::fromPicture(r, r.author() ? std::optional<QString>(credit) : std::nullopt);
}

PictureViewerController::FavouriteChange DetailedViewController::setFavourite(int index, bool favourite)
{
    if (index < 0 || index >= recordCount())
        return FavouriteChange::Impossible;
    const DetailedItem& r = m_picListArray.at(index);
    // A picture without an id could never be found again (nor taken back): it is not stored.
    if (!r.ids())
        return FavouriteChange::Impossible;
    Database* store = Database::sharedDatabase();
    if (favourite)
        store->insertintoShoucangWithValues(favouriteRow(r));
    else
        store->deleteDataWhereId(r.ids());
    // The store tells what holds now: a statement it refused leaves the old state.
    return store->selectShoucangWithPicid(r.ids()) == favourite ? FavouriteChange::Done
                                                                : FavouriteChange::Refused;
}

ShareTexts::Content DetailedViewController::shareContent() const
{
    ShareTexts::Source source;
    source.title = biaoti() ? biaoti()->text() : QString();
    source.content = sharedContent();
    source.author = m_sheyingFenxiang;
    source.lenspostlink = m_lenspostlinkFenxiang;
    source.ids = ids();
    source.thumb = sharedThumb();
    return ShareTexts::album(
        source, [](const QString& text) { return Bundle::localizedString(text); },
        BuildSettings::shareShortLink(), BuildSettings::serverUrl());
}
