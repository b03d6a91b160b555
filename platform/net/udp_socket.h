// IPv4 UDP socket with Winsock-style results: datagrams received with their true length
// and sender, a receive time-out, and a close from another thread that wakes a receive.
#pragma once

#include "platform/net/endpoint.h"
#include "platform/net/socket_handle.h"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

namespace net {

struct ReceiveResult {
    int error = 0;  // 0 or a Winsock code
    // The datagram's true length; with WSAEMSGSIZE it exceeds the buffer, which holds its
    // first part.
    std::size_t length = 0;
    Endpoint sender;
};

class UdpSocket {
public:
    // Creates the socket (closing one opened before). Returns 0 or a Winsock code.
    int open();
    // Address anyAddress binds all interfaces; port 0 takes an ephemeral port.
    int bind(const Endpoint& local);
    // 0 waits without limit; a receive that waits longer fails with WSAETIMEDOUT.
    int setReceiveTimeout(std::chrono::milliseconds timeout);
    // Non-blocking: a receive with nothing waiting fails with WSAEWOULDBLOCK.
    int setBlocking(bool blocking);
    // Room for datagrams that arrive faster than they are taken (SO_RCVBUF); the system may
    // grant less than asked. Returns 0 or a Winsock code.
    int setReceiveBufferSize(int bytes);
    // The room granted, 0 when it cannot be read.
    int receiveBufferSize() const;

    // Fails with WSAEINTR when the socket is closed while waiting, WSAENOTSOCK once closed.
    ReceiveResult receiveFrom(std::span<char> buffer);
    // The whole datagram or an error; never raises a signal.
    int sendTo(std::string_view datagram, const Endpoint& to);

    void close() { handle_.close(); }
    bool isOpen() const { return handle_.isOpen(); }
    std::optional<Endpoint> localEndpoint() const { return handle_.localEndpoint(); }

private:
    SocketHandle handle_;
    std::atomic<int> receiveTimeoutMs_{0};
    std::atomic<bool> blocking_{true};
};

}  // namespace net
