/*
 * Gives tests a working HTTP server on a second thread and a port where connections fail. Start
 * binds on the caller's thread, so the port is known before serving begins, and Stop ends the loop
 * and joins.
 */
#include "support/LoopbackServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace volix::test {

LoopbackServer::~LoopbackServer() {
    Stop();
}

bool LoopbackServer::Start() {
    // One request per connection: no idle kept-alive connection can hold up Stop().
    server_.set_keep_alive_max_count(1);
    port_ = server_.bind_to_any_port("127.0.0.1");
    // On failure no thread has been started, so Stop has nothing to join.
    if (port_ <= 0) return false;
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    // stop() only reaches a server that is running, so do not hand it out before.
    while (!server_.is_running()) std::this_thread::yield();
    return true;
}

void LoopbackServer::Stop() {
    server_.stop();
    // The joinable check lets the destructor call Stop again after an explicit one.
    if (thread_.joinable()) thread_.join();
}

std::string LoopbackServer::Url(std::string_view path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + std::string(path);
}

RefusingPort::RefusingPort() {
    socket_ = ::socket(AF_INET, SOCK_STREAM, 0);
    if (socket_ < 0) return;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system choose; getsockname reads the choice back.
    address.sin_port = 0;
    socklen_t length = sizeof(address);
    if (::bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
        ::getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port_ = ntohs(address.sin_port);
}

RefusingPort::~RefusingPort() {
    if (socket_ >= 0) ::close(socket_);
}

std::string RefusingPort::Url(std::string_view path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + std::string(path);
}

}  // namespace volix::test
