#pragma once

#include <httplib.h>

#include <string>
#include <string_view>
#include <thread>

namespace volix::test {

// An HTTP server in the test process on an ephemeral port of 127.0.0.1. Register handlers on
// Http() before Start(); the server runs on its own thread until destroyed.
class LoopbackServer {
public:
    LoopbackServer() = default;
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    httplib::Server& Http() { return server_; }
    // Binds and starts serving; false when no port could be bound.
    bool Start();
    void Stop();

    int Port() const { return port_; }
    // "http://127.0.0.1:<port>" followed by path.
    std::string Url(std::string_view path = "/") const;

private:
    httplib::Server server_;
    std::thread thread_;
    int port_ = -1;
};

// A loopback port that refuses connections: bound (so nothing else takes it) but not listening.
class RefusingPort {
public:
    RefusingPort();
    ~RefusingPort();
    RefusingPort(const RefusingPort&) = delete;
    RefusingPort& operator=(const RefusingPort&) = delete;

    int Port() const { return port_; }
    std::string Url(std::string_view path = "/") const;

private:
    int socket_ = -1;
    int port_ = -1;
};

}  // namespace volix::test
