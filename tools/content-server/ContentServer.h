#pragma once

#include <memory>
#include <string>

// Serves a sample content tree read-only over HTTP on loopback. Files are served as they lie in the
// tree (".html" as UTF-8 HTML, since the application reads its JSON answers from such paths); the
// share pages "/index.php/Share/index/id/<id>" and the end-of-album page "/mbpreview/index.php" are
// mapped onto files of the tree. Nothing outside the tree can be reached.
class ContentServer
{
public:
    explicit ContentServer(const std::string& root);
    ~ContentServer();
    ContentServer(const ContentServer&) = delete;
    ContentServer& operator=(const ContentServer&) = delete;

    // Binds 127.0.0.1 at `port` (0 picks a free one). False when the root is not a folder or the port
    // cannot be bound; errorString() says which.
    bool bind(int port);
    int port() const { return m_port; }
    // Serves until stop() is called (from another thread); answers false when it could not serve.
    bool listen();
    void stop();
    bool isRunning() const;
    const std::string& errorString() const { return m_error; }

private:
    struct Impl;
    std::unique_ptr<Impl> d;
    std::string m_root;
    std::string m_error;
    int m_port = 0;
};
