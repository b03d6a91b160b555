// POSIX implementation of the simulator link's loopback sockets.
#include "platform/simconnect/wire_socket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace simconnect {

namespace {

// Wraps POSIX socket calls so that the link sees plain descriptors, byte counts and a ready flag
// instead of errno. A client gets its descriptor from the connect function, a host from listen and
// then accept, and both hand it to the send, receive and poll functions. The sockets are
// non-blocking, so a call that cannot go on reports zero bytes or no socket, and waiting belongs
// in gf_poll. Nothing is shared between calls: the caller owns each descriptor and the receive
// buffer, and closes the descriptor itself.
sockaddr_in lf_loopback(std::uint16_t port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

constexpr long long connectSliceMs = 20;  // how often a connect in progress asks whether to give up

// The current flags are read first because F_SETFL replaces the whole set.
void lf_nonBlocking(int fd) { ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL, 0) | O_NONBLOCK); }

}  // namespace

SocketId gf_connectLoopback(std::uint16_t port, std::chrono::steady_clock::time_point deadline,
                            const std::function<bool()>& cancelled) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return noSocket;
    const sockaddr_in address = lf_loopback(port);
    int result;
    do {
        result = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    } while (result != 0 && errno == EINTR);
    // A listener whose queue is full drops our SYN; a blocking connect would then wait minutes.
    bool connected = result == 0;
    // EINPROGRESS is the normal answer of a non-blocking connect; other errors, such as a refusal,
    // skip the wait and end as noSocket.
    if (!connected && errno == EINPROGRESS) {
        for (;;) {
            if (cancelled && cancelled()) break;
            // Rounding up turns a remaining 0.4 ms into 1 ms; rounding down would give 0 and end
            // the attempt before the deadline.
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) break;
            pollfd wait{fd, POLLOUT, 0};
            const int ready = ::poll(&wait, 1, static_cast<int>(std::min<long long>(left.count(), connectSliceMs)));
            if (ready < 0 && errno != EINTR) break;
            // A slice that ran out or a signal leads back to the cancel and deadline checks. With
            // 50 ms left, the waits are about 20, 20 and 10 ms.
            if (ready <= 0) continue;
            int failure = 0;
            socklen_t length = sizeof failure;
            // POLLOUT also fires for a connect that failed, so only a zero SO_ERROR proves the
            // connection.
            connected = ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &failure, &length) == 0 && failure == 0;
            break;
        }
    }
    if (!connected) {
        ::close(fd);
        return noSocket;
    }
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);  // we batch ourselves
    return fd;
}

SocketId gf_listenLoopback(std::uint16_t port, std::uint16_t& boundPort) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return noSocket;
    const int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in address = lf_loopback(port);
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, 16) != 0) {
        ::close(fd);
        return noSocket;
    }
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    // With port 0 the system picks the port during bind, so the number must be read back from the
    // socket.
    boundPort = ntohs(address.sin_port);
    lf_nonBlocking(fd);
    return fd;
}

SocketId gf_acceptConnection(SocketId listener) {
    const int fd = ::accept4(listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) return noSocket;
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    return fd;
}

void gf_closeSocket(SocketId socket) {
    if (socket != noSocket) ::close(socket);
}

long gf_sendSome(SocketId socket, std::span<const std::uint8_t> bytes) {
    if (bytes.empty()) return 0;
    for (;;) {
        // Without MSG_NOSIGNAL, writing to a connection the peer has closed would raise SIGPIPE,
        // which by default ends the process.
        const ssize_t sent = ::send(socket, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent >= 0) return static_cast<long>(sent);
        if (errno == EINTR) continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) return 0;
        return -1;
    }
}

long gf_receiveSome(SocketId socket, std::vector<std::uint8_t>& into, std::size_t limit) {
    long total = 0;
    std::uint8_t chunk[65536];
    while (static_cast<std::size_t>(total) < limit) {
        // The last read is cut to what the limit still allows: with a limit of 100000, a full
        // first chunk of 65536 leaves 34464. It is never 0 here, so a result of 0 below can only
        // mean the peer's close.
        const std::size_t want = std::min(sizeof chunk, limit - static_cast<std::size_t>(total));
        const ssize_t got = ::recv(socket, chunk, want, 0);
        if (got > 0) {
            into.insert(into.end(), chunk, chunk + got);
            total += got;
            continue;
        }
        if (got == 0) return -1;
        if (errno == EINTR) continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) return total;
        return -1;
    }
    return total;
}

bool gf_poll(std::vector<PollEntry>& entries, int timeoutMs) {
    std::vector<pollfd> fds(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        fds[i].fd = entries[i].socket;
        fds[i].events = static_cast<short>(POLLIN | (entries[i].wantWrite ? POLLOUT : 0));
    }
    int result;
    do {
        result = ::poll(fds.data(), fds.size(), timeoutMs);
    } while (result < 0 && errno == EINTR);
    if (result < 0) return false;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        // Hang-up and error count as readable so that the caller goes on to receive, which then
        // returns -1 and reveals the loss.
        entries[i].readable = (fds[i].revents & (POLLIN | POLLHUP | POLLERR)) != 0;
        entries[i].writable = (fds[i].revents & POLLOUT) != 0;
    }
    return true;
}

}  // namespace simconnect
