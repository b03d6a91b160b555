// One owned socket descriptor shared by the UDP and TCP sockets: closed exactly once, and
// a close from another thread wakes every call blocked on it.
#pragma once

#include "platform/net/endpoint.h"

#include <chrono>
#include <memory>

namespace net {

// What a blocking wait ended with: ready, its time-out, or a close from another thread.
enum class WaitResult { Ready, TimedOut, Closed };

struct SocketCore;  // the descriptor, its wake descriptor and who uses them

class SocketHandle {
public:
    SocketHandle() = default;
    // Takes ownership of a descriptor; a negative one gives a closed handle.
    explicit SocketHandle(int descriptor);
    ~SocketHandle();
    SocketHandle(SocketHandle&&) noexcept = default;
    SocketHandle& operator=(SocketHandle&& other) noexcept;
    SocketHandle(const SocketHandle&) = delete;
    SocketHandle& operator=(const SocketHandle&) = delete;

    bool isOpen() const;

    // Safe to call from any thread and any number of times. Blocked calls wake with
    // WSAEINTR; the descriptor itself goes when the last call using it has returned, so a
    // reused descriptor number is never touched.
    void close();
    // As close, but a TCP connection is reset (RST) instead of ended in order.
    void abort();

    // Keeps the descriptor alive while a call uses it; empty once the handle is closed.
    class Use {
    public:
        ~Use();
        Use(Use&&) noexcept = default;
        Use& operator=(Use&&) = delete;
        Use(const Use&) = delete;
        Use& operator=(const Use&) = delete;
        explicit operator bool() const { return descriptor_ >= 0; }
        int descriptor() const { return descriptor_; }
        // Waits until the descriptor is readable (or writable), the time-out passes or the
        // handle is closed. A negative time-out waits without limit.
        WaitResult wait(bool forWriting, std::chrono::milliseconds timeout) const;
        // True once another thread has closed the handle; a failed call then reports the close.
        bool closing() const;

    private:
        friend class SocketHandle;
        Use(std::shared_ptr<SocketCore> core, int descriptor);
        std::shared_ptr<SocketCore> core_;
        int descriptor_ = -1;
    };
    Use use() const;

    // The bound local address, or nullopt when closed or not bound.
    std::optional<Endpoint> localEndpoint() const;

private:
    std::shared_ptr<SocketCore> core_;
};

// Helpers the socket classes share. Each returns 0 or a Winsock code.
int gf_lastSocketError();  // the code of the last failed call on this thread
// A non-blocking, close-on-exec IPv4 socket (blocking is done by waiting).
int gf_openSocket(bool stream, SocketHandle& handle);
int gf_bindSocket(const SocketHandle& handle, const Endpoint& local);

}  // namespace net
