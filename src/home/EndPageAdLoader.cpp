/*
 * Sends the advertisement request and reports its end through signals. It has no loading flag, so
 * every start() sends a new request.
 */
#include "home/EndPageAdLoader.h"

#include "home/EndPageAdAnswer.h"
#include "platform/net/HttpRequest.h"
#include "settings/BuildSettings.h"

#include <QUrl>

namespace {

constexpr double kTimeOut = 10;

} // namespace

EndPageAdLoader::EndPageAdLoader(QObject* parent) : QObject(parent) {}

EndPageAdLoader::~EndPageAdLoader()
{
    if (m_request)
        m_request->clearDelegatesAndCancel();
}

void EndPageAdLoader::start()
{
    // Assigning m_request gives up this object's share of the previous request; that request's
    // later callbacks fail the m_request check and are ignored.
    m_request = HttpRequest::create(QUrl(EndPageAdAnswer::address(BuildSettings::serverUrl())));
    m_request->setTimeOutSeconds(kTimeOut);
    m_request->setMaxBodyBytes(BuildSettings::maxJsonBytes());
    m_request->setDelegate(this);
    m_request->startAsynchronous();
    emit loadStarted();
}

void EndPageAdLoader::requestFinished(HttpRequest* request)
{
    if (request == m_request.get())
        emit answered(EndPageAdAnswer::read(request->responseData()));
}

void EndPageAdLoader::requestFailed(HttpRequest* request)
{
    if (request == m_request.get())
        emit failed();
}
