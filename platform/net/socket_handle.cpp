// The owned socket descriptor: one close, deferred until no call uses it, and a wake
// descriptor that ends blocked waits when the socket is closed from another thread.
#include "platform/net/socket_handle.h"

#include "platform/net/socket_address.h"
#include "platform/net/wsa_error.h"

#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <mutex>

namespace net {

// Shared by the handle and its Use objects. `users` counts the live uses and `closing` is never
// reset. The descriptors are released once both hold, closing and no users, by whichever comes
// last: the close or the end of the final use.
struct SocketCore {
    std::mutex mutex;
    int descriptor = -1;
    int wakeDescriptor = -1;
    int users = 0;
    bool closing = false;

    // Called with the mutex held once closing and unused.
    void release() {
        ::close(descriptor);
        ::close(wakeDescriptor);
        // The -1 tells the destructor that nothing is left to close. The system may hand the same
        // number out again, so a second close could hit a foreign descriptor.
        descriptor = -1;
        wakeDescriptor = -1;
    }

    ~SocketCore() {
        if (descriptor >= 0) {
            release();
        }
    }
};

namespace {

void lf_closeCore(const std::shared_ptr<SocketCore>& core, bool reset) {
    if (!core) {
        return;
    }
    std::lock_guard lock(core->mutex);
    // Only the first close or abort acts. The destructor's close() after an abort() therefore does
    // not alter the reset.
    if (core->closing) {
        return;
    }
    core->closing = true;
    // Wake first: a waiter that the shutdown below wakes must already see the close, or it would
    // take the shut-down descriptor for a ready one.
    const std::uint64_t one = 1;
    // Nothing reads this counter back, so the wake descriptor stays readable and ends the current
    // waits of all users as well as any they start later.
    [[maybe_unused]] ssize_t written = write(core->wakeDescriptor, &one, sizeof one);
    if (reset) {
        // Lingering switched on with zero seconds makes the final close of a TCP connection drop
        // unsent data and send a reset. That close may still have to wait for the last use.
        linger hard{1, 0};
        setsockopt(core->descriptor, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
    } else {
        // Ends a TCP connection at once even when a blocked call still holds the descriptor.
        shutdown(core->descriptor, SHUT_RDWR);
    }
    if (core->users == 0) {
        core->release();
    }
}

}  // namespace

// Takes over the descriptor in every case: if no wake descriptor can be made, it is closed and the
// handle stays empty.
SocketHandle::SocketHandle(int descriptor) {
    if (descriptor < 0) {
        return;
    }
    const int wake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wake < 0) {
        ::close(descriptor);
        return;
    }
    core_ = std::make_shared<SocketCore>();
    core_->descriptor = descriptor;
    core_->wakeDescriptor = wake;
}

SocketHandle::~SocketHandle() { close(); }

SocketHandle& SocketHandle::operator=(SocketHandle&& other) noexcept {
    // Without this test, assigning a handle to itself would close its own socket.
    if (this != &other) {
        close();
        core_ = std::move(other.core_);
    }
    return *this;
}

bool SocketHandle::isOpen() const {
    if (!core_) {
        return false;
    }
    std::lock_guard lock(core_->mutex);
    return !core_->closing;
}

void SocketHandle::close() { lf_closeCore(core_, false); }

void SocketHandle::abort() { lf_closeCore(core_, true); }

SocketHandle::Use SocketHandle::use() const {
    if (!core_) {
        return Use(nullptr, -1);
    }
    std::lock_guard lock(core_->mutex);
    if (core_->closing) {
        return Use(nullptr, -1);
    }
    // Counted under the same lock as the closing test, so a close from another thread cannot
    // release the descriptor between the two.
    ++core_->users;
    return Use(core_, core_->descriptor);
}

SocketHandle::Use::Use(std::shared_ptr<SocketCore> core, int descriptor)
    : core_(std::move(core)), descriptor_(descriptor) {}

SocketHandle::Use::~Use() {
    if (!core_) {
        return;
    }
    // The lock is a local and ends before the member core_ is destroyed, so the mutex is unlocked
    // before the last reference can delete it.
    std::lock_guard lock(core_->mutex);
    if (--core_->users == 0 && core_->closing) {
        core_->release();
    }
}

bool SocketHandle::Use::closing() const {
    if (!core_) {
        return true;
    }
    std::lock_guard lock(core_->mutex);
    return core_->closing;
}

WaitResult SocketHandle::Use::wait(bool forWriting, std::chrono::milliseconds timeout) const {
    using Clock = std::chrono::steady_clock;
    // A negative timeout waits without limit.
    const bool limited = timeout.count() >= 0;
    // The deadline is fixed once, so signals that interrupt poll do not extend the wait.
    const Clock::time_point deadline = Clock::now() + (limited ? timeout : std::chrono::milliseconds(0));
    pollfd waits[2]{};
    waits[0].fd = descriptor_;
    waits[0].events = forWriting ? POLLOUT : POLLIN;
    waits[1].fd = core_->wakeDescriptor;  // stays valid: this use keeps the core open
    waits[1].events = POLLIN;
    for (;;) {
        int waitMs = -1;
        if (limited) {
            // Rounded up, because 0.4 ms left would otherwise become 0 and the loop would spin
            // until the deadline. With nothing left, poll still checks once without blocking.
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
            waitMs = left.count() > 0 ? static_cast<int>(left.count()) : 0;
        }
        const int ready = poll(waits, 2, waitMs);
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        if (ready < 0) {
            return WaitResult::Closed;
        }
        // Tested before readiness, since the shutdown in a close also makes the socket look ready.
        // The call to closing() catches a close that began after poll returned.
        if (waits[1].revents != 0 || closing()) {
            return WaitResult::Closed;
        }
        // Error and hang-up events count as ready too; the caller's next socket call then reports
        // the cause.
        if (waits[0].revents != 0) {
            return WaitResult::Ready;
        }
        if (limited && Clock::now() >= deadline) {
            return WaitResult::TimedOut;
        }
    }
}

std::optional<Endpoint> SocketHandle::localEndpoint() const {
    const Use inUse = use();
    if (!inUse) {
        return std::nullopt;
    }
    sockaddr_in address{};
    socklen_t length = sizeof address;
    // After a bind to port 0 this is how the port chosen by the system becomes known.
    if (getsockname(inUse.descriptor(), reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
        address.sin_family != AF_INET) {
        return std::nullopt;
    }
    return gf_endpointOf(address);
}

// Has to follow the failed call directly, before another call changes errno.
int gf_lastSocketError() { return gf_wsaCodeFromErrno(errno); }

int gf_openSocket(bool stream, SocketHandle& handle) {
    // Non-blocking, so socket calls return at once and waiting is left to Use::wait, which a close
    // can end.
    const int type = (stream ? SOCK_STREAM : SOCK_DGRAM) | SOCK_NONBLOCK | SOCK_CLOEXEC;
    const int descriptor = socket(AF_INET, type, stream ? IPPROTO_TCP : IPPROTO_UDP);
    if (descriptor < 0) {
        return gf_lastSocketError();
    }
    handle = SocketHandle(descriptor);
    // The descriptor was valid, so a handle that is not open means its wake descriptor could not
    // be created. A socket the handle held before is closed by the assignment in either case.
    return handle.isOpen() ? 0 : WSAEMFILE;
}

int gf_bindSocket(const SocketHandle& handle, const Endpoint& local) {
    // Held until the function returns, so a close from another thread cannot release the
    // descriptor during bind.
    const SocketHandle::Use inUse = handle.use();
    if (!inUse) {
        return WSAENOTSOCK;
    }
    const sockaddr_in address = gf_socketAddress(local);
    if (bind(inUse.descriptor(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        return gf_lastSocketError();
    }
    return 0;
}

}  // namespace net
