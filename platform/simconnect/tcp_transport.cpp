// Client side of the loopback TCP transport: a handshake, then batched calls out and framed
// messages in. Calls wait in one buffer until the next receive (the dispatch, every
// millisecond) or until the buffer grows large, so a frame's worth of set-data calls leaves in
// a few writes.
#include "platform/simconnect/tcp_transport.h"

#include "platform/simconnect/wire_format.h"
#include "platform/simconnect/wire_socket.h"

#include <chrono>
#include <cstdlib>
#include <string>

namespace simconnect {

namespace {

constexpr std::size_t flushThreshold = 256 * 1024;
constexpr auto handshakeTime = std::chrono::seconds(3);
constexpr auto stalledWriteTime = std::chrono::seconds(5);

class TcpTransport final : public Transport {
public:
    explicit TcpTransport(SocketId socket) : socket_(socket) {}
    ~TcpTransport() override { close(); }

    bool send(const Call& call) override {
        if (socket_ == noSocket) return false;
        gf_appendCall(outgoing_, call);
        return outgoing_.size() < flushThreshold || flush();
    }

    bool receive(std::vector<Recv>& out) override {
        if (socket_ == noSocket) return false;
        bool alive = flush();
        if (alive && gf_receiveSome(socket_, incoming_) < 0) alive = false;
        if (!cutMessages(out)) alive = false;
        if (!alive) close();
        return alive;
    }

    void close() override {
        if (socket_ == noSocket) return;
        flush();
        gf_closeSocket(socket_);
        socket_ = noSocket;
    }

    void adoptReceived(std::vector<std::uint8_t> bytes) { incoming_ = std::move(bytes); }

    // Writes the whole batch, waiting for the socket while the stand-in reads; false when the
    // link is gone or stays stalled.
    bool flush() {
        std::size_t done = 0;
        const auto deadline = std::chrono::steady_clock::now() + stalledWriteTime;
        while (done < outgoing_.size()) {
            const long sent = gf_sendSome(socket_, std::span(outgoing_).subspan(done));
            if (sent < 0) return false;
            done += static_cast<std::size_t>(sent);
            if (sent == 0) {
                if (std::chrono::steady_clock::now() > deadline) return false;
                std::vector<PollEntry> entries{{socket_, true}};
                if (!gf_poll(entries, 100)) return false;
            }
        }
        outgoing_.clear();
        return true;
    }

private:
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

std::unique_ptr<Transport> gf_openTcpTransport(std::uint16_t port, std::string_view applicationName) {
    const SocketId socket = gf_connectLoopback(port);
    if (socket == noSocket) return nullptr;
    auto transport = std::make_unique<TcpTransport>(socket);
    std::vector<std::uint8_t> hello;
    gf_appendHello(hello, applicationName);
    std::size_t done = 0;
    std::vector<std::uint8_t> reply;
    const auto deadline = std::chrono::steady_clock::now() + handshakeTime;
    while (std::chrono::steady_clock::now() < deadline) {
        if (done < hello.size()) {
            const long sent = gf_sendSome(socket, std::span(hello).subspan(done));
            if (sent < 0) return nullptr;
            done += static_cast<std::size_t>(sent);
        }
        std::vector<PollEntry> entries{{socket, done < hello.size()}};
        if (!gf_poll(entries, 50)) return nullptr;
        const bool closed = entries[0].readable && gf_receiveSome(socket, reply) < 0;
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
