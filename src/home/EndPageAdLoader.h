#pragma once

#include "data/AdeItem.h"
#include "platform/net/HttpRequestDelegate.h"

#include <QList>
#include <QObject>

#include <memory>
#include <optional>

class HttpRequest;

// Loads the end-page advertisements (10 s for the whole answer, the answer limit). Each start
// replaces the request before it without cancelling it: only the latest request's end is reported.
class EndPageAdLoader : public QObject, public HttpRequestDelegate
{
    Q_OBJECT
public:
    explicit EndPageAdLoader(QObject* parent = nullptr);
    ~EndPageAdLoader() override;

    void start();

signals:
    // start() sent a request (emitted from inside start()).
    void loadStarted();
    // An answer came, whatever its status: the advertisements it brings, or none when it changes
    // nothing (see EndPageAdAnswer::read).
    void answered(const std::optional<QList<AdeItem>>& ads);
    // No answer.
    void failed();

private:
    void requestFinished(HttpRequest* request) override;
    void requestFailed(HttpRequest* request) override;

    std::shared_ptr<HttpRequest> m_request;
};
