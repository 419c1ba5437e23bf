// lumivista-content-server: serves a sample content tree on loopback until SIGINT or SIGTERM.
#include "ContentServer.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <pthread.h>
#include <string>
#include <thread>

namespace {

int usage()
{
    std::fprintf(stderr, "usage: lumivista-content-server [--root DIR] [--port N]\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    std::string root = ".";
    int port = 8642;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if ((arg == "--root" || arg == "--port") && i + 1 < argc) {
            const std::string value = argv[++i];
            if (arg == "--root") {
                root = value;
            } else {
                char* end = nullptr;
                const long n = std::strtol(value.c_str(), &end, 10);
                if (value.empty() || *end != '\0' || n < 1 || n > 65535)
                    return usage();
                port = int(n);
            }
        } else if (arg == "--help" || arg == "-h") {
            usage();
            return 0;
        } else {
            return usage();
        }
    }

    // Signals are taken synchronously by this thread, so stopping the server never runs inside a
    // signal handler. Block them before any thread starts so every thread inherits the mask.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    ContentServer server(root);
    if (!server.bind(port)) {
        std::fprintf(stderr, "lumivista-content-server: %s\n", server.errorString().c_str());
        return 1;
    }
    bool served = true;
    std::thread serving([&] { served = server.listen(); });
    std::printf("serving %s on http://127.0.0.1:%d\n", root.c_str(), server.port());
    std::fflush(stdout);

    int signal = 0;
    sigwait(&stopSignals, &signal);
    server.stop();
    serving.join();
    return served ? 0 : 1;
}
