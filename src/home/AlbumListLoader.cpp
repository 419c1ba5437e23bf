/*
 * Runs one album-list request at a time: m_loading guards start() and is cleared only when the
 * request finishes or fails. Each delegate callback compares its request with m_request, so
 * callbacks from any other request are dropped.
 */
#include "home/AlbumListLoader.h"

#include "data/UserDefaultsKeys.h"
#include "platform/core/UserDefaults.h"
#include "platform/net/HttpRequest.h"
#include "settings/BuildSettings.h"

#include <QUrl>

namespace {

constexpr double kTimeOut = 30;

} // namespace

AlbumListLoader::AlbumListLoader(QObject* parent) : QObject(parent) {}

AlbumListLoader::~AlbumListLoader()
{
    // The delegate is cleared before the cancel, so no callback reaches this object while it is
    // being destroyed.
    if (m_request)
        m_request->clearDelegatesAndCancel();
}

bool AlbumListLoader::start(qint64 page)
{
    if (m_loading)
        return false;
    m_loading = true;
    const bool jianti = UserDefaults::standardUserDefaults()->boolForKey(UserDefaultsKeys::jianti());
    m_request =
        HttpRequest::create(QUrl(AlbumListAnswer::listAddress(BuildSettings::serverUrl(), page, jianti)));
    m_request->setTimeOutSeconds(kTimeOut);
    m_request->setMaxBodyBytes(BuildSettings::maxJsonBytes());
    m_request->setDelegate(this);
    m_request->startAsynchronous();
    emit loadStarted();
    return true;
}

void AlbumListLoader::requestStarted(HttpRequest* request)
{
    if (request == m_request.get())
        emit underWay();
}

void AlbumListLoader::requestFinished(HttpRequest* request)
{
    if (request != m_request.get())
        return;
    // Cleared before the signal, so a slot of answered can start the next page at once.
    m_loading = false;
    emit answered(AlbumListAnswer::read(request->responseStatusCode(), request->responseData()));
}

void AlbumListLoader::requestFailed(HttpRequest* request)
{
    if (request != m_request.get())
        return;
    m_loading = false;
    emit failed();
}
