// IPv4 TCP: a listening socket with an accept that waits with a time-out, and a
// connection that sends without raising signals and can be reset on purpose.
#pragma once

#include "platform/net/endpoint.h"
#include "platform/net/socket_handle.h"
#include "platform/net/udp_socket.h"

#include <atomic>
#include <chrono>
#include <climits>
#include <optional>
#include <span>
#include <string_view>

namespace net {

// The system's largest backlog, as the server asks for it.
inline constexpr int maxBacklog = INT_MAX;
inline constexpr std::chrono::milliseconds waitForever{-1};

class TcpStream {
public:
    TcpStream() = default;
    explicit TcpStream(SocketHandle handle) : handle_(std::move(handle)) {}

    int open();
    // Fails with WSAETIMEDOUT after the time-out, WSAECONNREFUSED when nobody listens.
    int connect(const Endpoint& server, std::chrono::milliseconds timeout = waitForever);
    int setNoDelay(bool noDelay);
    // Sends all of it or fails; a peer that has gone gives WSAECONNRESET, never SIGPIPE.
    int send(std::string_view data);
    // Length 0 with no error: the peer ended the connection. WSAETIMEDOUT after the
    // time-out, WSAEINTR when closed from another thread.
    ReceiveResult receive(std::span<char> buffer, std::chrono::milliseconds timeout = waitForever);

    void close() { handle_.close(); }
    void abort() { handle_.abort(); }  // the peer sees a reset (RST)
    bool isOpen() const { return handle_.isOpen(); }
    std::optional<Endpoint> localEndpoint() const { return handle_.localEndpoint(); }

private:
    SocketHandle handle_;
};

struct AcceptResult {
    int error = 0;  // 0 or a Winsock code
    TcpStream stream;
    Endpoint peer;
};

class TcpListener {
public:
    int open();
    int setReuseAddress(bool reuse);
    // Non-blocking: an accept with no connection waiting fails with WSAEWOULDBLOCK.
    int setBlocking(bool blocking);
    int bind(const Endpoint& local);
    int listen(int backlog = maxBacklog);
    // WSAETIMEDOUT after the time-out; WSAEINTR when closed from another thread meanwhile;
    // WSAENOTSOCK once closed.
    AcceptResult accept(std::chrono::milliseconds timeout = waitForever);

    void close() { handle_.close(); }
    bool isOpen() const { return handle_.isOpen(); }
    std::optional<Endpoint> localEndpoint() const { return handle_.localEndpoint(); }

private:
    SocketHandle handle_;
    std::atomic<bool> blocking_{true};
};

}  // namespace net
