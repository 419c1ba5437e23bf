/*
 * The start-up controller behind the launch image. After a pause it sets first-run defaults, draws
 * the logo and an ad area, and asks the server for an advertisement. The answer chooses the image,
 * the tap target and how long the ad stays; a failed request, a non-200 status, an unreadable body
 * or an empty adimg2 goes straight to home. handOver builds home through homeFactory, carrying the
 * ad address when the ad was tapped, presents it in a navigation stack and may push a screen from
 * overHomeFactory, and m_handedOver lets it run only once.
 */
#include "app/RootViewController.h"

#include "app/CommandLine.h"
#include "data/JsonText.h"
#include "data/UserDefaultsKeys.h"
#include "home/MainViewController.h"
#include "more/AppRecommendViewController.h"
#include "platform/core/Application.h"
#include "platform/core/Bundle.h"
#include "platform/core/Clock.h"
#include "platform/core/DeviceProfile.h"
#include "platform/core/TextNumber.h"
#include "platform/core/UserDefaults.h"
#include "platform/net/HttpRequest.h"
#include "platform/net/ImageLoader.h"
#include "platform/view/ImageView.h"
#include "platform/view/Images.h"
#include "platform/view/TapGestureRecognizer.h"
#include "platform/view/View.h"
#include "platform/view/Window.h"
#include "settings/BuildSettings.h"
#include "ui/NavigationControllerPro.h"

#include <cmath>

RootViewController::RootViewController(QObject* parent) : PortraitViewController(parent)
{
    // The address reaches MainViewController only when it is non-empty, so a plain hand-over
    // leaves its ad address unset.
    homeFactory = [](const QString& address) -> ViewController* {
        auto* home = new MainViewController;
        if (!address.isEmpty())
            home->setAdurl(address);
        return home;
    };
    // The start screen is read when the factory is called at hand-over, not at construction.
    overHomeFactory = []() -> ViewController* {
        if (CommandLine::startScreen() == CommandLine::StartScreen::Recommendations)
            return new AppRecommendViewController;
        return nullptr;
    };
}

RootViewController::~RootViewController()
{
    // A request still in flight has this controller as its delegate, so it is cleared and
    // cancelled here.
    if (adrequest)
        adrequest->clearDelegatesAndCancel();
}

void RootViewController::viewDidLoad()
{
    if (auto* v = qobject_cast<View*>(view()))
        v->setBackgroundColor(QColor(244, 244, 244));
    PortraitViewController::viewDidLoad();
    // The launch image stays for one more second; the event loop keeps running meanwhile.
    Clock::shared().after(kLaunchPauseSeconds, this, [this] {
        formatPingfen();
        writeJianti();
        start();
        // The launch image has covered the pause; the logo and the advertisement area take over.
        if (auto* window = qobject_cast<Window*>(view()->window()))
            window->hideLaunchImage();
    });
}

void RootViewController::formatPingfen()
{
    // Each key is written only when absent: kantushu starts at 0, pingfen at false and jianti at
    // true, and values kept from earlier runs stay as they are.
    if (!loadDefaultsForKey(UserDefaultsKeys::kantushu()))
        writeKantushu();
    if (!loadDefaultsForKey(UserDefaultsKeys::pingfen()))
        writePingFen();
}

void RootViewController::writeKantushu()
{
    UserDefaults::standardUserDefaults()->setIntegerForKey(0, UserDefaultsKeys::kantushu());
}

void RootViewController::writePingFen()
{
    UserDefaults::standardUserDefaults()->setBoolForKey(false, UserDefaultsKeys::pingfen());
}

void RootViewController::writeJianti()
{
    if (!loadDefaultsForKey(UserDefaultsKeys::jianti()))
        UserDefaults::standardUserDefaults()->setBoolForKey(true, UserDefaultsKeys::jianti());
}

std::optional<QVariant> RootViewController::loadDefaultsForKey(const QString& key) const
{
    // This checks presence, not truth: a stored false still counts as set.
    return UserDefaults::standardUserDefaults()->objectForKey(key);
}

void RootViewController::start()
{
    openAD();
}

void RootViewController::openAD()
{
    logoview();
    createAdView();
    requestAD();
}

void RootViewController::logoview()
{
    const QRect screen = DeviceProfile::current().bounds();
    const qreal w = screen.width();
    const qreal h = screen.height();
    // With 375 x 667 points, h/w is about 1.78, above 1.6, so f is 1.4: the logo starts at y 525
    // and is 142 tall.
    const qreal f = h / w > 1.6 ? 1.4 : 1.2;
    auto* logo = new ImageView(QRectF(0, w * f, w, h - w * f));
    logo->setContentMode(ImageView::ContentMode::ScaleAspectFit);
    logo->setImage(Images::imageNamed(QStringLiteral("logoa")));
    View::addSubview(view(), logo);
}

bool RootViewController::is640x960()
{
    return DeviceProfile::current().pixels() == QSize(640, 960);
}

void RootViewController::createAdView()
{
    // For 320 x 480 points at 640 x 960 pixels, f is 1.2 here and also in logoview, so the ad
    // covers y 0 to 384 and the logo 384 to 480.
    const qreal f = is640x960() ? 1.2 : 1.4;
    const qreal w = view()->width();
    adView = new ImageView(QRectF(0, 0, w, w * f));
    adView->setUserInteractionEnabled(true);
    View::addSubview(view(), adView);
}

void RootViewController::requestAD()
{
    QString base = BuildSettings::serverUrl();
    while (base.endsWith(u'/'))
        base.chop(1);
    adrequest = HttpRequest::create(QUrl(base + QStringLiteral("/jiekou/ad/ad.html")));
    adrequest->setTimeOutSeconds(kRequestTimeOutSeconds);
    adrequest->setMaxBodyBytes(BuildSettings::maxJsonBytes());
    adrequest->setDelegate(this);
    adrequest->startAsynchronous();
}

double RootViewController::timeOutFromAnswer(const QJsonObject& answer)
{
    // A number is truncated and a string gives its leading integer, while a missing value or any
    // other kind gives 0. The result is held within 0 to kMaxTimeOut, so 3.9 gives 3 and -2 gives
    // 0.
    const QJsonValue value = answer.value(QStringLiteral("TimeOut"));
    double seconds = 0;
    if (value.isDouble())
        seconds = std::trunc(value.toDouble());
    else if (value.isString())
        seconds = double(TextNumber::leadingInteger(value.toString()));
    if (!std::isfinite(seconds))
        return 0;
    return std::clamp(seconds, 0.0, kMaxTimeOut);
}

void RootViewController::requestFinished(HttpRequest* request)
{
    // Callbacks from any request other than the current adrequest are ignored.
    if (!adrequest || request != adrequest.get())
        return;
    if (request->responseStatusCode() != 200) {
        toMainViewController();
        return;
    }
    const std::optional<QJsonObject> document = JsonText::object(request->responseData(), kMaxAnswerEntries);
    if (!document) {
        toMainViewController();
        return;
    }
    const QJsonObject& answer = *document;
    // Members that must be texts: any other kind counts as missing.
    adImg = JsonText::string(answer, QStringLiteral("adimg2"));
    adImg3 = JsonText::string(answer, QStringLiteral("adimg3"));
    adUrl = JsonText::string(answer, QStringLiteral("adurl"));
    TimeOut = timeOutFromAnswer(answer);
    // Only an adimg2 that is present but empty goes home at once; a missing one still shows the ad
    // area.
    if (adImg && adImg->isEmpty()) {
        toMainViewController();
        return;
    }
    settingAdView();
    // A tap before this fires hands over first, and this later call then does nothing.
    Clock::shared().after(TimeOut, this, [this] { toMainViewController(); });
}

void RootViewController::requestFailed(HttpRequest* request)
{
    if (!adrequest || request != adrequest.get())
        return;
    toMainViewController();
}

void RootViewController::settingAdView()
{
    if (!adView)
        return;
    // Devices at 640 x 960 pixels use adimg2 and all others use adimg3; when the chosen one is
    // missing, the area stays blank but can still be tapped.
    const std::optional<QString>& image = is640x960() ? adImg : adImg3;
    if (image)
        ImageLoader::shared().setImageWithURL(adView, QUrl(*image));
    auto* tap = new TapGestureRecognizer(adView);
    connect(tap, &GestureRecognizer::triggered, this, &RootViewController::clickImg);
}

void RootViewController::clickImg()
{
    // An empty adurl ignores the tap, leaving the timer to hand over; a missing adurl goes home
    // without an address.
    if (adUrl && adUrl->isEmpty())
        return;
    if (adUrl)
        toMainViewController_ad();
    else
        toMainViewController();
}

void RootViewController::toMainViewController()
{
    handOver({});
}

void RootViewController::toMainViewController_ad()
{
    handOver(adUrl.value_or(QString()));
}

void RootViewController::handOver(const QString& address)
{
    // Only the first trigger counts: a scheduled hand-over after a tap changes nothing.
    if (m_handedOver)
        return;
    // The flag is set before anything can fail, so a home that cannot be built or presented still
    // counts as handed over.
    m_handedOver = true;
    if (Application* app = Application::shared())
        app->setStatusBarHidden(false);
    writeUserDefaults();
    ViewController* home = homeFactory ? homeFactory(address) : nullptr;
    if (!home)
        return;
    auto* stack = new NavigationControllerPro(home);
    presentViewControllerAnimated(stack, false);
    // When the stack was not taken, no window exists to present in, so it is deleted here.
    if (presentedViewController() != stack) {
        delete stack; // no window to present in
        return;
    }
    if (ViewController* over = overHomeFactory ? overHomeFactory() : nullptr)
        stack->pushViewControllerAnimated(over, false);
}

void RootViewController::writeUserDefaults()
{
    UserDefaults* defaults = UserDefaults::standardUserDefaults();
    // Records the current short version under newVersion and writes the defaults out.
    defaults->setObjectForKey(Bundle::shortVersionString(), UserDefaultsKeys::newVersion());
    defaults->synchronize();
}
