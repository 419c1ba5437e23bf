#pragma once

#include "platform/net/HttpRequestDelegate.h"
#include "ui/PortraitViewController.h"

#include <QJsonObject>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>

class HttpRequest;
class ImageView;

// The splash screen, the window's root for the whole run. After a one-second pause it writes the
// launch defaults, shows the logo and asks the content server for a splash advertisement; it shows
// the advertisement for its time when there is one, then hands over, once and for good, to the home
// list inside a navigation stack that it presents over itself. Portrait only.
class RootViewController : public PortraitViewController, public HttpRequestDelegate
{
    Q_OBJECT
public:
    explicit RootViewController(QObject* parent = nullptr);
    ~RootViewController() override;

    // Makes the home list for the hand-over; `adurl` is the advertisement's click-through address,
    // empty when the hand-over carries none. Defaults to the application's home list; tests replace it.
    std::function<ViewController*(const QString& adurl)> homeFactory;
    // Makes the screen pushed over the home list right after the hand-over (the command line's
    // --screen); nullptr or an empty factory pushes nothing.
    std::function<ViewController*()> overHomeFactory;

    // The advertisement area, the request and the answer's members as read (no value: missing or of
    // another kind). TimeOut is the whole seconds the advertisement stays, within [0, kMaxTimeOut].
    QPointer<ImageView> adView;
    std::shared_ptr<HttpRequest> adrequest;
    std::optional<QString> adImg;
    std::optional<QString> adImg3;
    std::optional<QString> adUrl;
    double TimeOut = 0;

    void viewDidLoad() override;

    void formatPingfen();
    void writeKantushu();
    void writePingFen();
    void writeJianti();
    // The stored object under `key`, or no value when nothing is stored.
    std::optional<QVariant> loadDefaultsForKey(const QString& key) const;

    void start();
    void openAD();
    void logoview();
    void createAdView();
    void requestAD();
    void settingAdView();
    void clickImg();
    void toMainViewController();
    void toMainViewController_ad();
    void writeUserDefaults();

    // True once the home list has been presented.
    bool isHandedOver() const { return m_handedOver; }

    void requestFinished(HttpRequest* request) override;
    void requestFailed(HttpRequest* request) override;

    // Reads the answer's "TimeOut" member as whole seconds: a number loses its fraction, a text gives
    // its leading integer ("3.8" -> 3), anything else (missing, null, object...) reads 0. The result
    // is kept within [0, kMaxTimeOut], so a server value can never hold the splash for long.
    static double timeOutFromAnswer(const QJsonObject& answer);
    static constexpr double kMaxTimeOut = 60;
    static constexpr double kLaunchPauseSeconds = 1.0;
    static constexpr double kRequestTimeOutSeconds = 5.0;
    // The answer is read with every object and array cut to this many entries before it is parsed:
    // it has four members, and one of millions must not hold the splash while it is parsed.
    static constexpr qsizetype kMaxAnswerEntries = 100;

private:
    // The one hand-over: presents the home list; `address` is empty for the form without address.
    void handOver(const QString& address);
    // The advertisement is made for screens whose pixel mode is exactly 640 x 960.
    static bool is640x960();

    bool m_handedOver = false;
};
