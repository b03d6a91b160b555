// TCP over the owned descriptor: connect, accept, send and receive wait by polling, so a
// close from another thread or a time-out ends them.
#include "platform/net/tcp_socket.h"

#include "platform/net/socket_address.h"
#include "platform/net/wsa_error.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <cerrno>

namespace net {

namespace {

// Carries out TCP connects, sends, receives and accepts, and answers with Winsock codes. Calls
// that touch the descriptor first take a Use from the handle: it is empty once the handle is
// closed, which gives WSAENOTSOCK, and otherwise keeps the descriptor alive until the call
// returns. The system calls themselves do not block; the waiting happens in Use::wait, and
// lf_waitError turns a wait that did not end in Ready into a code. A listener goes through open,
// bind and listen before accept, which hands out each connection as a TcpStream of its own.
int lf_waitError(WaitResult result) { return result == WaitResult::TimedOut ? WSAETIMEDOUT : WSAEINTR; }

int lf_setFlag(const SocketHandle& handle, int level, int option, bool on) {
    const SocketHandle::Use inUse = handle.use();
    if (!inUse) {
        return WSAENOTSOCK;
    }
    // Both options set through here take an int, so the bool is widened before its address and
    // size are passed.
    const int value = on ? 1 : 0;
    if (setsockopt(inUse.descriptor(), level, option, &value, sizeof value) != 0) {
        return gf_lastSocketError();
    }
    return 0;
}

}  // namespace

int TcpStream::open() { return gf_openSocket(true, handle_); }

int TcpStream::connect(const Endpoint& server, std::chrono::milliseconds timeout) {
    const SocketHandle::Use inUse = handle_.use();
    if (!inUse) {
        return WSAENOTSOCK;
    }
    const sockaddr_in address = gf_socketAddress(server);
    if (::connect(inUse.descriptor(), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
        return 0;
    }
    // On a non-blocking socket EINPROGRESS means the handshake is under way; any other errno is a
    // final failure and needs no wait.
    if (errno != EINPROGRESS) {
        return gf_lastSocketError();
    }
    const WaitResult waited = inUse.wait(true, timeout);
    if (waited != WaitResult::Ready) {
        return lf_waitError(waited);
    }
    // The socket becomes writable when the handshake fails as well as when it succeeds, so Ready
    // alone proves nothing. SO_ERROR holds the outcome: 0 for connected, or an errno such as
    // ECONNREFUSED, which becomes WSAECONNREFUSED.
    int failure = 0;
    socklen_t length = sizeof failure;
    if (getsockopt(inUse.descriptor(), SOL_SOCKET, SO_ERROR, &failure, &length) != 0) {
        return gf_lastSocketError();
    }
    return failure == 0 ? 0 : gf_wsaCodeFromErrno(failure);
}

int TcpStream::setNoDelay(bool noDelay) { return lf_setFlag(handle_, IPPROTO_TCP, TCP_NODELAY, noDelay); }

// Loops until the kernel has taken every byte; empty data succeeds without a system call. After an
// error part of the data may already have gone out, and the caller is not told how much.
int TcpStream::send(std::string_view data) {
    const SocketHandle::Use inUse = handle_.use();
    if (!inUse) {
        return WSAENOTSOCK;
    }
    while (!data.empty()) {
        const ssize_t sent = ::send(inUse.descriptor(), data.data(), data.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (sent >= 0) {
            // The kernel may take less than offered: with 10 bytes of which 4 are taken, the next
            // round offers the remaining 6.
            data.remove_prefix(static_cast<std::size_t>(sent));
            continue;
        }
        if (errno != EAGAIN && errno != EWOULDBLOCK) {
            return gf_lastSocketError();
        }
        // The send buffer is full. There is no time-out here, so a peer that stops reading holds
        // the call until it reads again, the connection fails or the handle is closed.
        const WaitResult waited = inUse.wait(true, waitForever);
        if (waited != WaitResult::Ready) {
            return lf_waitError(waited);
        }
    }
    return 0;
}

ReceiveResult TcpStream::receive(std::span<char> buffer, std::chrono::milliseconds timeout) {
    const SocketHandle::Use inUse = handle_.use();
    if (!inUse) {
        return {WSAENOTSOCK, 0, {}};
    }
    for (;;) {
        const WaitResult waited = inUse.wait(false, timeout);
        if (waited != WaitResult::Ready) {
            return {lf_waitError(waited), 0, {}};
        }
        // MSG_DONTWAIT keeps a false wake-up from blocking here, out of reach of the time-out; it
        // gives EAGAIN and the loop waits again with the full time-out.
        const ssize_t received = recv(inUse.descriptor(), buffer.data(), buffer.size(), MSG_DONTWAIT);
        if (received <= 0 && inUse.closing()) {
            return {WSAEINTR, 0, {}};  // our own close, not the peer's
        }
        if (received >= 0) {
            return {0, static_cast<std::size_t>(received), {}};
        }
        if (errno != EAGAIN && errno != EWOULDBLOCK) {
            return {gf_lastSocketError(), 0, {}};
        }
    }
}

// Blocking mode is restored, so a setting made on an earlier socket does not carry over to the new
// one.
int TcpListener::open() {
    blocking_ = true;
    return gf_openSocket(true, handle_);
}

int TcpListener::setReuseAddress(bool reuse) { return lf_setFlag(handle_, SOL_SOCKET, SO_REUSEADDR, reuse); }

int TcpListener::setBlocking(bool blocking) {
    if (!handle_.isOpen()) {
        return WSAENOTSOCK;
    }
    // Only this flag changes. The descriptor stays non-blocking in both modes, and accept reads
    // the flag to decide whether to wait.
    blocking_ = blocking;
    return 0;
}

int TcpListener::bind(const Endpoint& local) { return gf_bindSocket(handle_, local); }

int TcpListener::listen(int backlog) {
    const SocketHandle::Use inUse = handle_.use();
    if (!inUse) {
        return WSAENOTSOCK;
    }
    if (::listen(inUse.descriptor(), backlog) != 0) {
        return gf_lastSocketError();
    }
    return 0;
}

// In non-blocking mode the wait is skipped, so the time-out has no effect there.
AcceptResult TcpListener::accept(std::chrono::milliseconds timeout) {
    const SocketHandle::Use inUse = handle_.use();
    if (!inUse) {
        return {WSAENOTSOCK, {}, {}};
    }
    for (;;) {
        if (blocking_) {
            const WaitResult waited = inUse.wait(false, timeout);
            if (waited != WaitResult::Ready) {
                return {lf_waitError(waited), {}, {}};
            }
        }
        sockaddr_in from{};
        socklen_t length = sizeof from;
        // On Linux an accepted socket does not inherit these flags from the listener, so they are
        // asked for again; the stream's waits rely on a non-blocking descriptor.
        const int descriptor =
            accept4(inUse.descriptor(), reinterpret_cast<sockaddr*>(&from), &length, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (descriptor >= 0) {
            SocketHandle accepted(descriptor);
            if (!accepted.isOpen()) {
                return {WSAEMFILE, {}, {}};
            }
            return {0, TcpStream(std::move(accepted)), gf_endpointOf(from)};
        }
        if (!blocking_ && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            return {WSAEWOULDBLOCK, {}, {}};
        }
        if (inUse.closing()) {
            return {WSAEINTR, {}, {}};
        }
        // A connection that went before it was taken leaves nothing to accept.
        if (errno != EAGAIN && errno != EWOULDBLOCK && errno != ECONNABORTED && errno != EINTR) {
            return {gf_lastSocketError(), {}, {}};
        }
    }
}

}  // namespace net
