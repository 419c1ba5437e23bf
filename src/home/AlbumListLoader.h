#pragma once

#include "home/AlbumListAnswer.h"
#include "platform/net/HttpRequestDelegate.h"

#include <QObject>

#include <memory>
#include <optional>

class HttpRequest;

// Loads one album-list page at a time: the request (30 s for the whole answer, the answer limit) and
// its end, read as a page. A load asked for while one runs is refused, so loads never overlap. What
// the list does with a page (replace, append, cache) is the home list's.
class AlbumListLoader : public QObject, public HttpRequestDelegate
{
    Q_OBJECT
public:
    explicit AlbumListLoader(QObject* parent = nullptr);
    ~AlbumListLoader() override;

    // Starts loading `page` (the "jianti" user default chooses the simplified-character address)
    // unless a load runs; answers whether it started.
    bool start(qint64 page);
    // From start() until the load's end has been reported.
    bool isLoading() const { return m_loading; }

signals:
    // start() sent a request (emitted from inside start()).
    void loadStarted();
    // The request reported that it is under way.
    void underWay();
    // The answer came, whatever its status: its page, or none when it is not a readable page. The
    // loader is no longer loading.
    void answered(const std::optional<AlbumListAnswer::Page>& page);
    // No answer (refused, reset, time-out, past the answer limit). The loader is no longer loading.
    void failed();

private:
    void requestStarted(HttpRequest* request) override;
    void requestFinished(HttpRequest* request) override;
    void requestFailed(HttpRequest* request) override;

    std::shared_ptr<HttpRequest> m_request;
    bool m_loading = false;
};
