/*
 * Sends the online configuration request and reports its outcome as signals. Answers are parsed by
 * OnlineConfiguration::read, and a non-200 answer schedules another start() on the shared clock.
 */
#include "home/OnlineConfigurationLoader.h"

#include "platform/core/Clock.h"
#include "platform/net/HttpRequest.h"
#include "settings/BuildSettings.h"

#include <QUrl>

namespace {

constexpr double kTimeOut = 30;
constexpr double kRetrySeconds = 8;

} // namespace

OnlineConfigurationLoader::OnlineConfigurationLoader(QObject* parent) : QObject(parent) {}

OnlineConfigurationLoader::~OnlineConfigurationLoader()
{
    if (m_request)
        m_request->clearDelegatesAndCancel();
}

void OnlineConfigurationLoader::start()
{
    m_request = HttpRequest::create(QUrl(OnlineConfiguration::address(BuildSettings::serverUrl())));
    m_request->setTimeOutSeconds(kTimeOut);
    m_request->setMaxBodyBytes(BuildSettings::maxJsonBytes());
    m_request->setDelegate(this);
    m_request->startAsynchronous();
    emit loadStarted();
}

void OnlineConfigurationLoader::requestFinished(HttpRequest* request)
{
    // Reports from a request that a later start() has replaced are dropped, so only the newest
    // request reaches the signals.
    if (request != m_request.get())
        return;
    const std::optional<OnlineConfiguration::Values> values =
        OnlineConfiguration::read(request->responseData());
    // The body is read and emitted whatever the status. Only the delayed retry depends on the
    // status.
    if (request->responseStatusCode() != 200)
        Clock::shared().after(kRetrySeconds, this, [this] { start(); });
    emit answered(values);
}

void OnlineConfigurationLoader::requestFailed(HttpRequest* request)
{
    if (request == m_request.get())
        emit failed();
}
