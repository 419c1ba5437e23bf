#include "ui/OpenUrlViewController.h"

#include "platform/core/Bundle.h"
#include "platform/core/Clock.h"
#include "platform/core/DeviceProfile.h"
#include "platform/core/SystemOpener.h"
#include "platform/view/AlertController.h"
#include "platform/view/Label.h"
#include "platform/view/NavigationController.h"
#include "platform/view/Spinner.h"
#include "platform/view/View.h"
#include "platform/web/WebView.h"
#include "ui/TitleBarBuilder.h"
#include "ui/ToastView.h"

#include <memory>
#include <utility>

namespace {
constexpr int kTitleTag = 10;

bool isWebAddress(const QUrl& url)
{
    return (url.scheme() == u"http" || url.scheme() == u"https") && SystemOpener::isAllowed(url);
}

// The only pages the browser shows: the web, and an empty page.
bool isBrowsable(const QUrl& url)
{
    return isWebAddress(url) || url == QUrl(QStringLiteral("about:blank"));
}

// The store's own web page for a store address: the same host, path and query over https.
QUrl storeWebPage(const QUrl& storeUrl)
{
    QUrl web = storeUrl;
    web.setScheme(QStringLiteral("https"));
    web.setPort(-1);
    web.setUserInfo(QString());
    web.setFragment(QString());
    return web;
}
} // namespace

OpenUrlViewController::OpenUrlViewController(QObject* parent) : PortraitViewController(parent) {}

OpenUrlViewController* OpenUrlViewController::pushOnto(NavigationController* stack, const QString& address)
{
    if (!stack)
        return nullptr;
    auto* browser = new OpenUrlViewController;
    browser->requestUrl = address;
    stack->pushViewControllerAnimated(browser, true);
    return browser;
}

void OpenUrlViewController::viewDidLoad()
{
    PortraitViewController::viewDidLoad();
    inc = 0;
    if (auto* root = qobject_cast<View*>(view()))
        root->setBackgroundColor(Qt::white);
    returnButton();
    funButton();
    createWebView();
    setTitleView(Bundle::localizedString(QStringLiteral("加载中...")));
    createDD();
}

void OpenUrlViewController::setTitleView(const QString& text)
{
    nTitle = TitleBarBuilder::setTitleView(this, text, kTitleTag);
}

void OpenUrlViewController::changeTitleView(const QString& text)
{
    if (nTitle)
        nTitle->setText(text);
}

void OpenUrlViewController::returnButton()
{
    TitleBarBuilder::returnButton(this, QStringLiteral("back-norx"), QStringLiteral("back-downx"),
                                  [this] { returnButtonClick(); });
}

void OpenUrlViewController::funButton()
{
    TitleBarBuilder::moreButton(this, [this] { funButtonClick(); });
}

void OpenUrlViewController::createWebView()
{
    const QRectF bounds = View::frame(view());
    // Before 7.0 the bars sit above the screen's view; from 7.0 on the view also runs under the
    // status bar and the navigation bar.
    const qreal barsHeight = TitleBarBuilder::barsHeight();
    webview1 = new WebView(QRectF(0, 0, bounds.width(), bounds.height() - barsHeight), view());
    webview1->setDelegate(this);
    webview1->show();
    // Whatever the address, it goes through the navigation policy below: only http and https load.
    webview1->loadRequest(QUrl(requestUrl));
}

void OpenUrlViewController::createDD()
{
    dd = new Spinner(Spinner::Gray, view());
    View::setFrame(dd, QRectF(0, 0, 50, 50));
    if (webview1)
        View::setCenter(dd, View::center(webview1));
    dd->raise();
}

void OpenUrlViewController::returnButtonClick()
{
    // Only the browser on top leaves: a pop must never take another screen off the stack.
    NavigationController* stack = navigationController();
    if (stack && stack->topViewController() == this)
        stack->popViewControllerAnimated(true);
}

void OpenUrlViewController::funButtonClick()
{
    const QStringList entries = {Bundle::localizedString(QStringLiteral("刷新")),
                                 Bundle::localizedString(QStringLiteral("后退")),
                                 Bundle::localizedString(QStringLiteral("用浏览器打开"))};
    const QString cancel = Bundle::localizedString(QStringLiteral("取消"));
    const QPointer<OpenUrlViewController> self(this);
    if (DeviceProfile::current().systemVersionNumber() < 8.0) {
        // The action sheet tells its delegate which button was pressed.
        auto sheet = std::make_shared<QPointer<AlertController>>();
        *sheet =
            AlertController::showActionSheet(view(), QString(), entries, cancel, [self, sheet](int index) {
                if (self)
                    self->actionSheetClickedButtonAtIndex(*sheet, index);
            });
    } else {
        // The alert controller runs each action's own handler; the cancel action does nothing.
        AlertController::showActionSheet(view(), QString(), entries, cancel, [self](int index) {
            if (self)
                self->runMenuEntry(index);
        });
    }
}

void OpenUrlViewController::actionSheetClickedButtonAtIndex(AlertController* actionSheet, int buttonIndex)
{
    Q_UNUSED(actionSheet)
    runMenuEntry(buttonIndex);
}

void OpenUrlViewController::runMenuEntry(int index)
{
    if (!webview1)
        return;
    switch (index) {
    case 0:
        webview1->reload();
        break;
    case 1:
        webview1->goBack();
        break;
    case 2:
        // The page shown now, after any links followed inside the browser.
        webview1->evaluateJavaScript(
            QStringLiteral("window.location.href"), this, [this](const QVariant& result) {
                if (!isAttached())
                    return;
                QUrl address(result.toString());
                if (!isWebAddress(address))
                    address = webview1->url();
                if (SystemOpener::isAllowed(address) && !SystemOpener::openURL(address))
                    ToastView::toastInViewWithText(
                        view(), Bundle::localizedString(QStringLiteral("没有可用的浏览器")));
            });
        break;
    default:
        break;
    }
}

bool OpenUrlViewController::webViewShouldStartLoadWithRequestNavigationType(WebView* webView, const QUrl& url,
                                                                            WebView::NavigationType)
{
    // Store and mail addresses are the system's to open, and the web view never loads them. Only the
    // page itself may hand them over: a hidden frame must not send the user out of the application. The
    // engine lower-cases schemes, so "ITMS-APPSS" links arrive here as "itms-appss" too.
    const QString scheme = url.scheme().toLower();
    if (scheme == u"itms-appss" || scheme == u"mailto") {
        if (webView && webView->isMainFrameRequest()) {
            const bool mail = scheme == u"mailto";
            const QUrl outside = mail ? url : storeWebPage(url);
            if (SystemOpener::isAllowed(outside) && !SystemOpener::openURL(outside))
                sayNoProgram(Bundle::localizedString(mail ? QStringLiteral("没有可用的邮件程序")
                                                          : QStringLiteral("没有可用的浏览器")));
            handedOut(url);
        }
        return false;
    }
    const bool allowed = isBrowsable(url);
    // A first address the browser refuses leaves it blank for good.
    if (!allowed && !m_loadStarted && (!webView || webView->isMainFrameRequest()))
        leaveUnused();
    return allowed;
}

void OpenUrlViewController::handedOut(const QUrl& url)
{
    if (m_loadStarted)
        return;
    if (webview1)
        webview1->stopLoading();
    if (dd)
        dd->stopAnimating();
    changeTitleView(url.toString());
    leaveUnused();
}

void OpenUrlViewController::leaveUnused()
{
    if (m_unused)
        return;
    m_unused = true;
    // Left once the push has ended: a pop in the middle of the slide would cross it.
    if (isAppeared())
        leave();
}

void OpenUrlViewController::leave()
{
    NavigationController* stack = navigationController();
    const QList<ViewController*> screens = stack ? stack->viewControllers() : QList<ViewController*>();
    const qsizetype at = screens.indexOf(this);
    const QPointer<QWidget> below =
        at > 0 && screens.at(at - 1)->isViewLoaded() ? screens.at(at - 1)->view() : nullptr;
    returnButtonClick();
    // The toast goes on the screen the browser uncovers, once the slide has ended and that screen is
    // in sight, centred as that screen's own toasts are, clear of its bars.
    const QString toast = std::exchange(m_leavingToast, QString());
    if (toast.isEmpty() || !below)
        return;
    Clock::shared().after(kTransitionSeconds, below, [below, toast] {
        if (below)
            ToastView::toastInViewTopWithText(below, toast);
    });
}

void OpenUrlViewController::sayNoProgram(const QString& text)
{
    // A browser that leaves says it on the screen below it, once it is in sight again.
    if (!m_loadStarted)
        m_leavingToast = text;
    else
        ToastView::toastInViewWithText(view(), text);
}

void OpenUrlViewController::webViewDidStartLoad(WebView*)
{
    m_loadStarted = true;
    changeTitleView(requestUrl);
    if (dd)
        dd->startAnimating();
}

void OpenUrlViewController::webViewDidFinishLoad(WebView*)
{
    if (webview1) {
        webview1->evaluateJavaScript(QStringLiteral("document.title"), this, [this](const QVariant& result) {
            // An empty title counts; an answer that is no text leaves the title as it is.
            if (isAttached() && result.typeId() == QMetaType::QString)
                changeTitleView(result.toString());
        });
    }
    if (dd)
        dd->stopAnimating();
}

void OpenUrlViewController::webViewDidFailLoadWithError(WebView*, const QString&)
{
    // The title keeps the address that failed; the spinner stops.
    if (dd)
        dd->stopAnimating();
}

void OpenUrlViewController::viewWillAppear(bool animated)
{
    PortraitViewController::viewWillAppear(animated);
    // Seen before and covered since (for example by a full-screen screen the page opened): leave.
    if (inc >= 1)
        returnButtonClick();
    ++inc;
}

void OpenUrlViewController::viewDidAppear(bool animated)
{
    PortraitViewController::viewDidAppear(animated);
    if (m_unused)
        leave();
}

void OpenUrlViewController::viewWillDisappear(bool animated)
{
    PortraitViewController::viewWillDisappear(animated);
    if (webview1) {
        webview1->stopLoading();
        webview1->setDelegate(nullptr);
    }
}

void OpenUrlViewController::didReceiveMemoryWarning()
{
    PortraitViewController::didReceiveMemoryWarning();
    WebView::clearCache();
}

bool OpenUrlViewController::isAttached() const
{
    return webview1 && webview1->delegate() == this;
}
