// Client side of the loopback TCP transport: a handshake, then batched calls out and framed
// messages in. Calls wait in one buffer until the next receive (the dispatch, every
// millisecond) or until the buffer grows large, so a frame's worth of set-data calls leaves in
// a few writes. Nothing waits on the socket: what it does not take now waits in the buffer, and
// a simulator that stops reading loses the link instead of holding the callers.
#include "platform/simconnect/tcp_transport.h"

#include "platform/simconnect/wire_format.h"
#include "platform/simconnect/wire_socket.h"

#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>

namespace simconnect {

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::size_t flushThreshold = 256 * 1024;
// A simulator this far behind in reading does not keep up; the link is given up rather than
// letting the calls pile up without end.
constexpr std::size_t unsentLimit = 16 * 1024 * 1024;
// Read per receive; a simulator that floods waits in the socket for the next dispatch.
constexpr std::size_t readLimit = 256 * 1024;
constexpr auto openTime = std::chrono::seconds(3);  // connect and greeting together
constexpr int openSliceMs = 20;                     // how often an opening asks whether to give up
constexpr auto frameBudget = std::chrono::microseconds(1000000 / 30);
constexpr auto stalledWriteTime = std::chrono::seconds(5);

class TcpTransport final : public Transport {
public:
    explicit TcpTransport(SocketId socket) : socket_(socket) {}
    ~TcpTransport() override { close(); }

    // Never waits: the calls go out from the dispatch's receive, or here once a batch is large.
    bool send(Call& call) override {
        if (socket_ == noSocket) return false;
        call.packetId = ++lastPacketId_;
        gf_appendCall(outgoing_, call);
        if (outgoing_.size() >= flushThreshold) writeAvailable(Clock::now());
        return socket_ != noSocket;
    }

    bool receive(std::vector<Recv>& out) override {
        if (socket_ == noSocket) return false;
        writeAvailable(Clock::now());
        if (socket_ == noSocket) return false;
        bool alive = gf_receiveSome(socket_, incoming_, readLimit) >= 0;
        if (!cutMessages(out)) alive = false;
        if (!alive) closeSocket();
        return alive;
    }

    // What waits goes out within one frame, unless writing has failed already.
    void close() override {
        if (socket_ == noSocket) return;
        const auto deadline = Clock::now() + frameBudget;
        for (auto now = Clock::now(); socket_ != noSocket && !outgoing_.empty() && now < deadline; now = Clock::now()) {
            if (writeAvailable(now) > 0) continue;
            std::vector<PollEntry> entries{{socket_, true}};
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - now).count();
            if (!gf_poll(entries, static_cast<int>(left)) || !entries[0].writable) break;
        }
        closeSocket();
    }

    std::uint32_t lastSentPacketId() const override { return lastPacketId_; }
    std::string failure() const override { return failure_; }

    void adoptReceived(std::vector<std::uint8_t> bytes) { incoming_ = std::move(bytes); }

private:
    // Writes what the socket takes now; gives the link up when the simulator has stopped reading
    // for too long or too much waits. Bytes written.
    std::size_t writeAvailable(Clock::time_point now) {
        if (outgoing_.empty()) return 0;
        const long sent = gf_sendSome(socket_, outgoing_);
        if (sent < 0) {
            closeSocket();
            return 0;
        }
        if (sent > 0) {
            outgoing_.erase(outgoing_.begin(), outgoing_.begin() + sent);
            stalledSince_.reset();
        } else if (!stalledSince_) {
            stalledSince_ = now;
        }
        if (outgoing_.size() > unsentLimit) {
            giveUp("the simulator does not keep up, " + std::to_string(outgoing_.size()) + " bytes unsent");
        } else if (stalledSince_ && now - *stalledSince_ > stalledWriteTime) {
            const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(now - *stalledSince_).count();
            giveUp("the simulator has read nothing for " + std::to_string(seconds) + " s, " +
                   std::to_string(outgoing_.size()) + " bytes unsent");
        }
        return static_cast<std::size_t>(sent);
    }

    void giveUp(std::string why) {
        failure_ = std::move(why);
        closeSocket();
    }

    void closeSocket() {
        if (socket_ == noSocket) return;
        gf_closeSocket(socket_);
        socket_ = noSocket;
        outgoing_.clear();
    }

    bool cutMessages(std::vector<Recv>& out) {
        std::size_t at = 0;
        bool ok = true;
        for (;;) {
            const FrameCut cut = gf_cutFrame(std::span(incoming_).subspan(at));
            if (cut.status == FrameStatus::NeedMore) break;
            std::optional<Recv> message;
            if (cut.status == FrameStatus::Complete) message = gf_decodeRecv(cut.body);
            if (!message) {
                ok = false;
                break;
            }
            out.push_back(std::move(*message));
            at += cut.consumed;
        }
        incoming_.erase(incoming_.begin(), incoming_.begin() + static_cast<std::ptrdiff_t>(at));
        return ok;
    }

    SocketId socket_;
    std::uint32_t lastPacketId_ = 0;
    std::optional<Clock::time_point> stalledSince_;  // since when the socket has taken nothing
    std::string failure_;
    std::vector<std::uint8_t> outgoing_;
    std::vector<std::uint8_t> incoming_;
};

}  // namespace

std::uint16_t gf_simhostPort() {
    const char* text = std::getenv(simhostPortVariable);
    if (text == nullptr || *text == '\0') return defaultSimhostPort;
    char* end = nullptr;
    const long port = std::strtol(text, &end, 10);
    if (*end != '\0' || port < 1 || port > 65535) return defaultSimhostPort;
    return static_cast<std::uint16_t>(port);
}

std::unique_ptr<Transport> gf_openTcpTransport(std::uint16_t port, std::string_view applicationName,
                                               const OpenCancelled& cancelled) {
    const auto deadline = Clock::now() + openTime;
    const SocketId socket = gf_connectLoopback(port, deadline, cancelled);
    if (socket == noSocket) return nullptr;
    auto transport = std::make_unique<TcpTransport>(socket);
    std::vector<std::uint8_t> hello;
    gf_appendHello(hello, applicationName);
    std::size_t done = 0;
    std::vector<std::uint8_t> reply;
    while (Clock::now() < deadline && !(cancelled && cancelled())) {
        if (done < hello.size()) {
            const long sent = gf_sendSome(socket, std::span(hello).subspan(done));
            if (sent < 0) return nullptr;
            done += static_cast<std::size_t>(sent);
        }
        std::vector<PollEntry> entries{{socket, done < hello.size()}};
        if (!gf_poll(entries, openSliceMs)) return nullptr;
        const bool closed = entries[0].readable && gf_receiveSome(socket, reply, readLimit) < 0;
        const FrameCut cut = gf_cutFrame(reply);
        if (cut.status == FrameStatus::Malformed) return nullptr;
        if (cut.status == FrameStatus::NeedMore) {
            if (closed) return nullptr;
            continue;
        }
        if (!gf_decodeWelcome(cut.body)) return nullptr;  // refused, or not our stand-in
        // Messages may follow the welcome in the same read; keep them for the first receive.
        transport->adoptReceived(
            std::vector<std::uint8_t>(reply.begin() + static_cast<std::ptrdiff_t>(cut.consumed), reply.end()));
        return transport;
    }
    return nullptr;
}

}  // namespace simconnect
