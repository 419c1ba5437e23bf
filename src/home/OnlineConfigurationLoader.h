#pragma once

#include "home/OnlineConfiguration.h"
#include "platform/net/HttpRequestDelegate.h"

#include <QObject>

#include <memory>
#include <optional>

class HttpRequest;

// Loads the online configuration (30 s for the whole answer, the answer limit) and asks again 8 s
// after every answer whose status is not 200, for as long as that lasts; a failure is not asked
// again. Each start replaces the request before it.
class OnlineConfigurationLoader : public QObject, public HttpRequestDelegate
{
    Q_OBJECT
public:
    explicit OnlineConfigurationLoader(QObject* parent = nullptr);
    ~OnlineConfigurationLoader() override;

    void start();

signals:
    // start() sent a request (emitted from inside start(), the delayed asks included).
    void loadStarted();
    // An answer came, whatever its status: its values, or none when the body is not a JSON object.
    void answered(const std::optional<OnlineConfiguration::Values>& values);
    // No answer.
    void failed();

private:
    void requestFinished(HttpRequest* request) override;
    void requestFailed(HttpRequest* request) override;

    std::shared_ptr<HttpRequest> m_request;
};
