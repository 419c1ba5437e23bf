#pragma once

#include "platform/web/WebViewDelegate.h"
#include "ui/PortraitViewController.h"

#include <QPointer>
#include <QString>

class AlertController;
class Label;
class NavigationController;
class Spinner;
class WebView;

// The in-app browser: shows one address with a title that follows the page, a spinner while pages
// load, a back button that leaves it and a menu to reload, go back or open the page in the system
// browser. It shows only http and https pages, hands store links to the system, and closes itself
// when it comes into view again after being covered, or when its first address did not load here
// (handed to the system, or refused). Portrait only.
// Store links open the store's web page (same host, path and query over https) and mailto links the
// user's mail program, both through the system opener and only from the page itself, not its frames.
class OpenUrlViewController : public PortraitViewController, public WebViewDelegate
{
    Q_OBJECT
public:
    explicit OpenUrlViewController(QObject* parent = nullptr);

    // Every screen opens the browser this way: a new browser for `address`, pushed with animation
    // onto `stack`. Nothing opens without a stack (nullptr then).
    static OpenUrlViewController* pushOnto(NavigationController* stack, const QString& address);

    // The address to show; set by the caller before the screen is pushed.
    QString requestUrl;
    // The page, the navigation title label (kept so its text can change), the loading spinner, and
    // how many times the view has been about to appear (0 when the view is built).
    QPointer<WebView> webview1;
    QPointer<Label> nTitle;
    QPointer<Spinner> dd;
    qint64 inc = 0;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void didReceiveMemoryWarning() override;

    void setTitleView(const QString& text);
    void changeTitleView(const QString& text);
    void returnButton();
    void funButton();
    void createWebView();
    void createDD();
    void returnButtonClick();
    void funButtonClick();
    // The menu's answer (index 0 reload, 1 back, 2 system browser, anything else nothing).
    void actionSheetClickedButtonAtIndex(AlertController* actionSheet, int buttonIndex);

    bool webViewShouldStartLoadWithRequestNavigationType(WebView* webView, const QUrl& url,
                                                         WebView::NavigationType type) override;
    void webViewDidStartLoad(WebView* webView) override;
    void webViewDidFinishLoad(WebView* webView) override;
    void webViewDidFailLoadWithError(WebView* webView, const QString& error) override;

private:
    void runMenuEntry(int index);
    // A store or mail address went to the system instead of loading here. When it was the browser's
    // first address, nothing will load: the browser stops waiting, its title shows the address, and
    // it leaves.
    void handedOut(const QUrl& url);
    // The first address went elsewhere or was refused: a blank browser has nothing to show, so it
    // leaves as soon as it is in view (at once when it is already).
    void leaveUnused();
    // Pops the unused browser, and shows the toast it kept for the screen below.
    void leave();
    // No program takes the address: a toast says so, on the screen below when the browser leaves.
    void sayNoProgram(const QString& text);

    // A load has started in this browser (its title then follows the loads).
    bool m_loadStarted = false;
    // The browser has nothing to show and leaves once it is in view.
    bool m_unused = false;
    // What the browser has to say as it leaves (no program took its first address).
    QString m_leavingToast;
    // The page's events and script answers count only while the browser is attached to its web view
    // (from the build until it is about to disappear).
    bool isAttached() const;
};
