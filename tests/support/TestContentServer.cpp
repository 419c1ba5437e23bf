#include "TestContentServer.h"

#include <httplib.h>

#include <QHash>
#include <QTcpServer>

#include <arpa/inet.h>
#include <csignal>
#include <netinet/in.h>
#include <sys/socket.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <thread>

namespace {

// The content types httplib may compress for a client that accepts it, when they come as a whole body
// (text, JSON, XML, scripts and SVG): their bodies go through its compression, every other one is
// sent as it stands.
bool compressible(const QByteArray& contentType)
{
    const QByteArray type = contentType.trimmed().toLower();
    return type.startsWith("text/") || type.startsWith("application/json") ||
           type.startsWith("application/xml") || type.startsWith("application/javascript") ||
           type.startsWith("application/xhtml+xml") || type.startsWith("application/protobuf") ||
           type.startsWith("image/svg+xml") || type.isEmpty();
}

// httplib gives a handler no access to its socket, and closing a socket httplib owns would close it
// twice. So the handler finds its own connection among the process's descriptors by the two ports and
// shuts it down: the client then sees the connection end without a single byte of answer, and httplib's
// own write fails and closes the descriptor as usual.
bool shutDownConnection(int localPort, int remotePort)
{
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", ec)) {
        int fd = -1;
        try {
            fd = std::stoi(entry.path().filename().string());
        } catch (...) {
            continue;
        }
        sockaddr_in local{};
        socklen_t length = sizeof local;
        if (::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length) != 0 ||
            local.sin_family != AF_INET)
            continue;
        if (ntohs(local.sin_port) != localPort)
            continue;
        sockaddr_in peer{};
        length = sizeof peer;
        if (::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &length) != 0)
            continue;
        if (ntohs(peer.sin_port) != remotePort)
            continue;
        ::shutdown(fd, SHUT_RDWR);
        return true;
    }
    return false;
}

} // namespace

struct TestContentServer::Private
{
    httplib::Server server;
    std::thread thread;
    int port = 0;

    mutable std::mutex mutex;
    std::condition_variable changed;
    std::map<QString, Response> responses;
    QStringList paths;
    QHash<QString, int> counts;
    quint64 releaseGeneration = 0;
    int stalled = 0;
    bool stopping = false;
    QList<TestContentServer::Upload> uploads;

    void handle(const httplib::Request& request, httplib::Response& answer);
    // Blocks until releaseStalled() moves past `generation` or the server stops; true when released.
    bool holdUntilReleased(quint64 generation);
};

bool TestContentServer::Private::holdUntilReleased(quint64 generation)
{
    std::unique_lock lock(mutex);
    ++stalled;
    changed.wait(lock, [&] { return stopping || releaseGeneration != generation; });
    --stalled;
    return !stopping;
}

void TestContentServer::Private::handle(const httplib::Request& request, httplib::Response& answer)
{
    const QString path = QString::fromStdString(request.path);
    Response response;
    bool known = false;
    quint64 generation = 0;
    {
        std::lock_guard lock(mutex);
        paths.append(path);
        ++counts[path];
        generation = releaseGeneration;
        if (auto it = responses.find(path); it != responses.end()) {
            response = it->second;
            known = true;
        }
    }
    if (!known) {
        answer.status = 404;
        answer.set_content("Not Found\n", "text/plain; charset=utf-8");
        return;
    }

    if (response.delayMs > 0) {
        std::unique_lock lock(mutex);
        changed.wait_for(lock, std::chrono::milliseconds(response.delayMs), [&] { return stopping; });
    }
    if (response.stall && !holdUntilReleased(generation))
        response.drop = true; // the server is going away: end the connection without an answer
    if (response.drop) {
        shutDownConnection(request.local_port, request.remote_port);
        answer.set_header("Connection", "close");
        return;
    }

    answer.status = response.status;
    for (const auto& [name, value] : response.headers)
        answer.set_header(name.toStdString(), value.toStdString());
    const std::string contentType = response.contentType.toStdString();
    if (response.cutAfterBytes >= 0) {
        const auto body = std::make_shared<std::string>(response.body.toStdString());
        const size_t part = std::min(body->size(), size_t(response.cutAfterBytes));
        // Failing the provider makes the server close the connection where it stands.
        answer.set_content_provider(body->size(), contentType,
                                    [body, part](size_t offset, size_t, httplib::DataSink& sink) {
                                        if (offset == 0 && part > 0)
                                            sink.write(body->data(), part);
                                        return false;
                                    });
        return;
    }
    if (response.chunked) {
        const auto body = std::make_shared<std::string>(response.body.toStdString());
        const size_t firstPart = response.stallAfterBytes < 0
                                     ? body->size()
                                     : std::min(body->size(), size_t(response.stallAfterBytes));
        answer.set_chunked_content_provider(
            contentType, [this, body, firstPart](size_t offset, httplib::DataSink& sink) {
                if (offset == 0) {
                    quint64 held = 0;
                    {
                        std::lock_guard lock(mutex);
                        held = releaseGeneration;
                    }
                    if (firstPart > 0 && !sink.write(body->data(), firstPart))
                        return false;
                    if (firstPart < body->size() && !holdUntilReleased(held))
                        return false;
                    offset = firstPart;
                }
                if (offset < body->size() && !sink.write(body->data() + offset, body->size() - offset))
                    return false;
                sink.done();
                return true;
            });
        return;
    }
    if (response.stallAfterBytes < 0) {
        if (!response.body.isEmpty() && !compressible(response.contentType)) {
            // Sent from the stored bytes themselves: copying a body of megabytes twice for every
            // request (into a string, then into the answer) would put the server's copying into
            // what a client's timing measures.
            const QByteArray body = response.body;
            answer.set_content_provider(size_t(body.size()), contentType,
                                        [body](size_t offset, size_t length, httplib::DataSink& sink) {
                                            return sink.write(body.constData() + offset, length);
                                        });
            return;
        }
        answer.set_content(response.body.toStdString(), contentType);
        return;
    }

    const auto body = std::make_shared<std::string>(response.body.toStdString());
    const size_t firstPart = std::min(body->size(), size_t(response.stallAfterBytes));
    answer.set_content_provider(body->size(), contentType,
                                [this, body, firstPart](size_t offset, size_t, httplib::DataSink& sink) {
                                    if (offset == 0) {
                                        // Take the generation before the bytes leave, so a release that
                                        // follows the client seeing them cannot be missed.
                                        quint64 held = 0;
                                        {
                                            std::lock_guard lock(mutex);
                                            held = releaseGeneration;
                                        }
                                        if (firstPart > 0 && !sink.write(body->data(), firstPart))
                                            return false;
                                        if (!holdUntilReleased(held))
                                            return false;
                                        offset = firstPart;
                                    }
                                    return sink.write(body->data() + offset, body->size() - offset);
                                });
}

TestContentServer::TestContentServer() : d(std::make_unique<Private>())
{
    // A client that goes away mid-answer must not kill the test process when the server writes to it.
    std::signal(SIGPIPE, SIG_IGN);

    // One request per connection: an idle keep-alive connection would hold a worker, and the server's
    // shutdown, for seconds.
    d->server.set_keep_alive_max_count(1);
    d->server.set_keep_alive_timeout(1);
    // The library's default also sets SO_REUSEPORT; without it two servers of parallel test
    // processes can never end up sharing one port.
    d->server.set_socket_options([](socket_t sock) {
        int yes = 1;
        setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
    });
    d->server.Get(".*", [this](const httplib::Request& request, httplib::Response& answer) {
        d->handle(request, answer);
    });
    d->server.Post(".*", [this](const httplib::Request& request, httplib::Response& answer) {
        {
            std::lock_guard lock(d->mutex);
            Upload upload{QString::fromStdString(request.path),
                          QByteArray::fromStdString(request.get_header_value("Content-Type")),
                          QByteArray::fromStdString(request.body),
                          {}};
            for (const auto& [name, file] : request.files)
                upload.parts.insert(QString::fromStdString(name), QByteArray::fromStdString(file.content));
            d->uploads.append(upload);
        }
        d->handle(request, answer);
    });
    d->port = d->server.bind_to_any_port("127.0.0.1");
    d->thread = std::thread([this] { d->server.listen_after_bind(); });
    // This httplib has no wait-until-ready; the socket is already bound, so the wait is very short.
    while (!d->server.is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

TestContentServer::~TestContentServer()
{
    {
        std::lock_guard lock(d->mutex);
        d->stopping = true;
    }
    d->changed.notify_all();
    d->server.stop();
    if (d->thread.joinable())
        d->thread.join();
}

QUrl TestContentServer::baseUrl() const
{
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    url.setHost(QStringLiteral("127.0.0.1"));
    url.setPort(d->port);
    return url;
}

QUrl TestContentServer::url(const QString& path) const
{
    return QUrl(baseUrl().toString() + path);
}

quint16 TestContentServer::port() const
{
    return quint16(d->port);
}

quint16 TestContentServer::closedPort()
{
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost))
        return 0;
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

void TestContentServer::setResponse(const QString& path, const Response& response)
{
    std::lock_guard lock(d->mutex);
    d->responses[path] = response;
}

QList<TestContentServer::Upload> TestContentServer::uploads() const
{
    std::lock_guard lock(d->mutex);
    return d->uploads;
}

void TestContentServer::setBody(const QString& path, const QByteArray& body, int status,
                                const QByteArray& contentType)
{
    Response response;
    response.status = status;
    response.body = body;
    response.contentType = contentType;
    setResponse(path, response);
}

void TestContentServer::releaseStalled()
{
    {
        std::lock_guard lock(d->mutex);
        ++d->releaseGeneration;
    }
    d->changed.notify_all();
}

int TestContentServer::stalledCount() const
{
    std::lock_guard lock(d->mutex);
    return d->stalled;
}

int TestContentServer::requestCount(const QString& path) const
{
    std::lock_guard lock(d->mutex);
    return d->counts.value(path);
}

QStringList TestContentServer::requestedPaths() const
{
    std::lock_guard lock(d->mutex);
    return d->paths;
}
