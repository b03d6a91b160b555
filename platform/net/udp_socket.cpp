// The UDP socket over the owned descriptor: waits are polls, so time-outs and a close
// from another thread end them.
#include "platform/net/udp_socket.h"

#include "platform/net/socket_address.h"
#include "platform/net/wsa_error.h"

#include <netinet/in.h>
#include <sys/socket.h>

#include <cerrno>

namespace net {

namespace {

// Sends and receives IPv4 datagrams and answers with Winsock codes. Blocking mode and the receive
// time-out are kept as atomic members and not set on the descriptor, so another thread can change
// them between calls. Transfers use MSG_DONTWAIT, and in blocking mode a call that finds nothing
// to do goes to Use::wait, whose time-out or close lf_waitError turns into a code. The Use held
// during a call keeps the descriptor alive until that call returns.
int lf_waitError(WaitResult result) { return result == WaitResult::TimedOut ? WSAETIMEDOUT : WSAEINTR; }

}  // namespace

// The settings go back to their defaults, so a reopened socket blocks without a time-out until
// told otherwise.
int UdpSocket::open() {
    receiveTimeoutMs_ = 0;
    blocking_ = true;
    return gf_openSocket(false, handle_);
}

int UdpSocket::bind(const Endpoint& local) { return gf_bindSocket(handle_, local); }

int UdpSocket::setReceiveTimeout(std::chrono::milliseconds timeout) {
    if (timeout.count() < 0) {
        return WSAEINVAL;
    }
    if (!handle_.isOpen()) {
        return WSAENOTSOCK;
    }
    // The value is only stored; a receive reads it once at its start, so one already waiting keeps
    // its old time-out.
    receiveTimeoutMs_ = static_cast<int>(timeout.count());
    return 0;
}

int UdpSocket::setReceiveBufferSize(int bytes) {
    if (bytes <= 0) {
        return WSAEINVAL;
    }
    const SocketHandle::Use inUse = handle_.use();
    if (!inUse) {
        return WSAENOTSOCK;
    }
    if (setsockopt(inUse.descriptor(), SOL_SOCKET, SO_RCVBUF, &bytes, sizeof bytes) != 0) {
        return gf_lastSocketError();
    }
    return 0;
}

// Linux doubles the size it is given to cover its own bookkeeping and reports the doubled figure:
// a granted 65536 reads back as 131072.
int UdpSocket::receiveBufferSize() const {
    const SocketHandle::Use inUse = handle_.use();
    int bytes = 0;
    socklen_t length = sizeof bytes;
    if (!inUse || getsockopt(inUse.descriptor(), SOL_SOCKET, SO_RCVBUF, &bytes, &length) != 0) {
        return 0;
    }
    return bytes;
}

int UdpSocket::setBlocking(bool blocking) {
    if (!handle_.isOpen()) {
        return WSAENOTSOCK;
    }
    blocking_ = blocking;
    return 0;
}

ReceiveResult UdpSocket::receiveFrom(std::span<char> buffer) {
    const SocketHandle::Use inUse = handle_.use();
    if (!inUse) {
        return {WSAENOTSOCK, 0, {}};
    }
    const int timeoutMs = receiveTimeoutMs_;
    // Zero stands for no limit here but a negative value does in Use::wait, so 0 becomes -1, while
    // 250 stays 250.
    const std::chrono::milliseconds timeout(timeoutMs > 0 ? timeoutMs : -1);
    for (;;) {
        if (blocking_) {
            const WaitResult waited = inUse.wait(false, timeout);
            if (waited != WaitResult::Ready) {
                return {lf_waitError(waited), 0, {}};
            }
        }
        sockaddr_in from{};
        // recvfrom overwrites the length with the size of the address it stored, so both are set
        // up afresh for each attempt.
        socklen_t fromLength = sizeof from;
        // MSG_TRUNC reports the true length, so an oversized datagram is seen as such.
        const ssize_t received = recvfrom(inUse.descriptor(), buffer.data(), buffer.size(), MSG_TRUNC | MSG_DONTWAIT,
                                          reinterpret_cast<sockaddr*>(&from), &fromLength);
        if (received < 0) {
            if ((errno == EAGAIN || errno == EWOULDBLOCK) && blocking_) {
                continue;  // woken without data; the wait's time-out runs anew
            }
            if (inUse.closing()) {
                return {WSAEINTR, 0, {}};
            }
            return {gf_lastSocketError(), 0, {}};
        }
        ReceiveResult result{0, static_cast<std::size_t>(received), gf_endpointOf(from)};
        // A 1500-byte datagram read into a 512-byte buffer gives length 1500 and WSAEMSGSIZE. The
        // rest of it is gone, since a datagram is taken from the queue whole; the sender is still
        // filled in.
        if (result.length > buffer.size()) {
            result.error = WSAEMSGSIZE;
        }
        return result;
    }
}

// UDP hands a datagram over whole or not at all, so a result of 0 or more means done and there is
// no remainder to send.
int UdpSocket::sendTo(std::string_view datagram, const Endpoint& to) {
    const SocketHandle::Use inUse = handle_.use();
    if (!inUse) {
        return WSAENOTSOCK;
    }
    const sockaddr_in address = gf_socketAddress(to);
    for (;;) {
        const ssize_t sent = sendto(inUse.descriptor(), datagram.data(), datagram.size(), MSG_NOSIGNAL | MSG_DONTWAIT,
                                    reinterpret_cast<const sockaddr*>(&address), sizeof address);
        if (sent >= 0) {
            return 0;
        }
        if ((errno == EAGAIN || errno == EWOULDBLOCK) && blocking_) {
            // The send buffer is full. The receive time-out does not apply to sends, so this wait
            // ends only with room or a close; in non-blocking mode the same state is returned as
            // WSAEWOULDBLOCK.
            const WaitResult waited = inUse.wait(true, std::chrono::milliseconds(-1));
            if (waited != WaitResult::Ready) {
                return lf_waitError(waited);
            }
            continue;
        }
        return gf_lastSocketError();
    }
}

}  // namespace net
