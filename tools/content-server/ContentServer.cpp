#include "ContentServer.h"

#include <httplib.h>

#include <sys/socket.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

constexpr const char* kHtml = "text/html; charset=utf-8";

bool readFile(const std::filesystem::path& path, std::string& out)
{
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec))
        return false;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream buffer;
    buffer << in.rdbuf();
    out = buffer.str();
    return true;
}

} // namespace

struct ContentServer::Impl
{
    httplib::Server server;
};

ContentServer::ContentServer(const std::string& root) : d(std::make_unique<Impl>()), m_root(root) {}

ContentServer::~ContentServer()
{
    stop();
}

bool ContentServer::bind(int port)
{
    std::error_code ec;
    const auto root = std::filesystem::canonical(m_root, ec);
    if (ec || !std::filesystem::is_directory(root, ec)) {
        m_error = "not a folder: " + m_root;
        return false;
    }
    auto& server = d->server;
    // An idle kept-alive connection holds its worker until this time-out, and stop() waits for the
    // workers: keep it short so the server stops promptly.
    server.set_keep_alive_timeout(1);
    // The library's default also sets SO_REUSEPORT, which lets a second server share a port that is
    // already served; binding must fail instead, so a stale server is never half of the answers.
    server.set_socket_options([](socket_t sock) {
        int yes = 1;
        setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
    });
    server.set_file_extension_and_mimetype_mapping("html", kHtml);
    server.set_file_extension_and_mimetype_mapping("jpg", "image/jpeg");
    server.set_file_extension_and_mimetype_mapping("png", "image/png");
    // The library compresses text answers with brotli at its slowest setting whenever the client
    // lists "br" (the application's network layer does): ~15 s for the 3.7 MB answer of the
    // 10,000-picture album, ~0.1 s for the others. Gzip at its usual level takes milliseconds, so a
    // client that takes gzip gets gzip, and any other gets the body as it is.
    server.set_pre_routing_handler([](const httplib::Request& req, httplib::Response&) {
        // The request is the server's own, not a constant; only the handler's signature is.
        auto& request = const_cast<httplib::Request&>(req);
        const bool gzip = request.get_header_value("Accept-Encoding").find("gzip") != std::string::npos;
        request.headers.erase("Accept-Encoding");
        if (gzip)
            request.headers.emplace("Accept-Encoding", "gzip");
        return httplib::Server::HandlerResponse::Unhandled;
    });
    // The file handler refuses any path with a ".." segment, so requests stay inside the tree.
    if (!server.set_mount_point("/", root.string())) {
        m_error = "cannot serve " + root.string();
        return false;
    }
    const auto serveFile = [](const std::filesystem::path& path, httplib::Response& res) {
        std::string body;
        if (!readFile(path, body)) {
            res.status = 404;
            return;
        }
        res.set_content(body, kHtml);
    };
    // Share pages: the id is a plain word, so it cannot name anything outside share/.
    server.Get(R"(/index\.php/Share/index/id/([A-Za-z0-9_-]{1,64}))",
               [root, serveFile](const httplib::Request& req, httplib::Response& res) {
                   serveFile(root / "share" / (req.matches[1].str() + ".html"), res);
               });
    server.Get("/mbpreview/index.php", [root, serveFile](const httplib::Request&, httplib::Response& res) {
        serveFile(root / "mbpreview" / "index.html", res);
    });
    server.set_error_handler([](const httplib::Request&, httplib::Response& res) {
        if (res.body.empty()) {
            res.set_content("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>" +
                                std::to_string(res.status) + "</title></head><body><p>" +
                                std::to_string(res.status) + "</p></body></html>",
                            kHtml);
        }
    });

    if (port == 0) {
        const int chosen = server.bind_to_any_port("127.0.0.1");
        if (chosen <= 0) {
            m_error = "cannot bind 127.0.0.1";
            return false;
        }
        m_port = chosen;
    } else {
        if (!server.bind_to_port("127.0.0.1", port)) {
            m_error = "cannot bind 127.0.0.1:" + std::to_string(port);
            return false;
        }
        m_port = port;
    }
    return true;
}

bool ContentServer::listen()
{
    return d->server.listen_after_bind();
}

void ContentServer::stop()
{
    if (d && d->server.is_running())
        d->server.stop();
}

bool ContentServer::isRunning() const
{
    return d->server.is_running();
}
