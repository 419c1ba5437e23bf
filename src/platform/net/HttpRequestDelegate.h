#pragma once

class HttpRequest;

// Told of the life of an HttpRequest, always on the UI thread and never from inside the call that
// started it. Every answer carrying an HTTP status (404 and 500 included) is a finish; a failure means
// no answer (refused, reset, time-out, cancelled).
//
// A delegate is not owned by its requests. Whoever sets it must call clearDelegatesAndCancel() on the
// request before the delegate is destroyed; a delegate that is also a QObject is in addition skipped
// automatically once it is gone.
class HttpRequestDelegate
{
public:
    virtual ~HttpRequestDelegate() = default;

    virtual void requestStarted(HttpRequest* request) { (void)request; }
    // More of the body has arrived (responseData() holds all of it so far); `statusCode` is the status
    // of the answer being received. Between requestStarted and the end, for progressive display; calls
    // that pile up while the UI thread is busy are merged into one. Never follows the end.
    virtual void requestReceivedData(HttpRequest* request, int statusCode)
    {
        (void)request;
        (void)statusCode;
    }
    virtual void requestFinished(HttpRequest* request) = 0;
    virtual void requestFailed(HttpRequest* request) = 0;
};
