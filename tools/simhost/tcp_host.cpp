// The stand-in's server loop over the simulator link's loopback sockets.
#include "tools/simhost/tcp_host.h"

#include "platform/simconnect/wire_format.h"
#include "platform/simconnect/wire_socket.h"
#include "tools/simhost/sim_calls.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <list>
#include <optional>
#include <string>

namespace simhost {

namespace {

using namespace simconnect;
using Clock = std::chrono::steady_clock;

// One thread does everything in a single loop: it waits on the sockets until the next frame is
// due, turns arriving bytes into calls on the world, steps the world, then moves each session's
// messages into its client's outgoing buffer and on to the socket. Incomplete frames and bytes the
// socket does not take wait in the client's two buffers for a later pass. A client dropped during
// a pass is only marked, and leaves the list at the end of it.
constexpr double frameSeconds = 1.0 / framesPerSecond;
// How long, in wall time, clients may take to get their last messages after the simulator quit.
constexpr auto quitGrace = std::chrono::seconds(2);
// Read from one client per pass; one that floods waits in its socket, and the others and the
// frames go on.
constexpr std::size_t readLimit = 1024 * 1024;

struct Client {
    SocketId socket = noSocket;
    std::uint32_t session = 0;  // 0 until greeted
    // Set after a refusal or the session's end: no further frames are handled, and the client is
    // dropped once `outgoing` is empty.
    bool closeWhenSent = false;
    bool gone = false;
    std::optional<Clock::time_point> stalledSince;  // since when its socket has taken nothing
    std::vector<std::uint8_t> incoming;
    std::vector<std::uint8_t> outgoing;
};

// Closing the session also removes the client's AI objects; a client that was not greeted or was
// refused has no session to close.
void lf_drop(SimWorld& world, Client& client) {
    if (client.session != 0) gf_closeSession(world, client.session);
    client.session = 0;
    gf_closeSocket(client.socket);
    client.gone = true;
}

// Handles every whole frame that has arrived; false when the client must go.
bool lf_readFrames(SimWorld& world, Client& client) {
    // Counts the bytes handled, so the buffer is trimmed once, after the loop. With frames of 40
    // and 60 bytes and 10 bytes of a third, it ends at 100 and those 10 stay for the next read.
    std::size_t at = 0;
    bool ok = true;
    while (ok && !client.closeWhenSent) {
        const FrameCut cut = gf_cutFrame(std::span(client.incoming).subspan(at));
        if (cut.status == FrameStatus::NeedMore) break;
        if (cut.status == FrameStatus::Malformed) {
            ok = false;
            break;
        }
        // The first frame must be a hello; calls are decoded only once a session exists.
        if (client.session == 0) {
            const auto name = gf_decodeHello(cut.body);
            if (!name) {
                ok = false;
                break;
            }
            if (const auto session = gf_openSession(world, *name)) {
                client.session = *session;
                gf_appendWelcome(client.outgoing);
            } else {
                // The refusal still has to reach the client, so the connection is closed after
                // sending it instead of by returning false here.
                gf_appendRefused(client.outgoing, "simulator not running");
                client.closeWhenSent = true;
            }
        } else if (const auto call = gf_decodeCall(cut.body)) {
            gf_handleCall(world, client.session, *call);
        } else {
            ok = false;
        }
        at += cut.consumed;
    }
    client.incoming.erase(client.incoming.begin(), client.incoming.begin() + static_cast<std::ptrdiff_t>(at));
    return ok;
}

void lf_collectMessages(SimWorld& world, Client& client) {
    if (client.session == 0) return;
    bool ended = false;
    for (const Recv& message : gf_takeMessages(world, client.session, ended)) gf_appendRecv(client.outgoing, message);
    if (ended) client.closeWhenSent = true;
}

// Sends what the socket takes now; false when the connection is gone.
bool lf_write(Client& client, Clock::time_point now) {
    if (client.outgoing.empty()) {
        client.stalledSince.reset();
        return true;
    }
    const long sent = gf_sendSome(client.socket, client.outgoing);
    if (sent < 0) return false;
    client.outgoing.erase(client.outgoing.begin(), client.outgoing.begin() + sent);
    // Any progress restarts the stall time; a write that takes nothing keeps the earlier start, so
    // the stall adds up over passes.
    if (sent > 0)
        client.stalledSince.reset();
    else if (!client.stalledSince)
        client.stalledSince = now;
    return true;
}

// Why a client that does not keep up with its messages must go; empty while it does.
std::string lf_lagging(const Client& client, const HostOptions& options, Clock::time_point now) {
    if (client.outgoing.size() > options.unsentLimit) return std::to_string(client.outgoing.size()) + " bytes unsent";
    if (client.stalledSince && now - *client.stalledSince > options.stalledTime)
        return "nothing read for " +
               std::to_string(
                   std::chrono::duration_cast<std::chrono::milliseconds>(now - *client.stalledSince).count()) +
               " ms, " + std::to_string(client.outgoing.size()) + " bytes unsent";
    return {};
}

void lf_dropLagging(SimWorld& world, Client& client, const HostOptions& options, const std::string& why) {
    // The trace and the log need the session id, so lf_drop, which zeroes it, comes last.
    gf_traceWrite(world.trace, gf_hostSeconds(world),
                  {{"type", "clientDropped"}, {"session", client.session}, {"reason", why}});
    if (options.log)
        options.log("client " + std::to_string(client.session) + " does not read its messages (" + why + "): dropped");
    lf_drop(world, client);
}

bool lf_writePortFile(const std::string& path, std::uint16_t port) {
    const std::string temporary = path + ".part";
    {
        std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
        if (!(file << port << '\n')) return false;
    }
    std::error_code error;
    std::filesystem::rename(temporary, path, error);  // readers never see half a number
    return !error;
}

}  // namespace

bool gf_runTcpHost(SimWorld& world, const HostOptions& options, const std::atomic<bool>& stop, std::string& error) {
    std::uint16_t port = 0;
    const SocketId listener = gf_listenLoopback(options.port, port);
    if (listener == noSocket) {
        error = "cannot listen on 127.0.0.1:" + std::to_string(options.port);
        return false;
    }
    if (!options.portFile.empty() && !lf_writePortFile(options.portFile, port)) {
        gf_closeSocket(listener);
        error = "cannot write the port file " + options.portFile;
        return false;
    }
    std::list<Client> clients;
    // Speed 2 halves the frame time to 1/60 s; the floor of 0.01 keeps a zero or negative speed
    // out of the division.
    const auto frameTime = std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double>(frameSeconds / std::max(options.speed, 0.01)));
    auto nextFrame = Clock::now() + frameTime;
    std::optional<Clock::time_point> quitSince;
    while (!stop.load()) {
        if (options.durationSeconds > 0.0 && gf_hostSeconds(world) >= options.durationSeconds) break;
        if (world.quit) {
            if (!quitSince) quitSince = Clock::now();
            if (clients.empty() || Clock::now() - *quitSince > quitGrace) break;
        }
        // The listener is entry 0 and the clients follow in list order; the read loop below finds
        // them by that position.
        std::vector<PollEntry> entries{{listener, false}};
        for (const Client& client : clients) entries.push_back({client.socket, !client.outgoing.empty()});
        // An overdue frame gives a negative wait, clamped to none; the 50 ms cap lets `stop` be
        // noticed soon even when frames are far apart.
        const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(nextFrame - Clock::now()).count();
        gf_poll(entries, static_cast<int>(std::clamp<long long>(wait, 0, 50)));
        if (entries[0].readable) {
            for (SocketId socket = gf_acceptConnection(listener); socket != noSocket;
                 socket = gf_acceptConnection(listener)) {
                clients.emplace_back().socket = socket;
            }
        }
        std::size_t index = 1;
        for (Client& client : clients) {
            // Clients accepted in this pass have no poll entry yet, so their first read comes in a
            // later one.
            const bool readable = index < entries.size() && entries[index].readable;
            ++index;
            if (!readable) continue;
            // Calls that arrived before the peer closed are still handled, since the frames are
            // read before `peerOpen` is tested.
            const bool peerOpen = gf_receiveSome(client.socket, client.incoming, readLimit) >= 0;
            if (!lf_readFrames(world, client) || !peerOpen) lf_drop(world, client);
        }
        const auto now = Clock::now();
        if (now >= nextFrame) {
            gf_stepFrame(world);
            // At most one step per pass: a backlog leaves `nextFrame` in the past, so the
            // following passes step without waiting. More than a second behind, the missed frames
            // are skipped.
            nextFrame += frameTime;
            if (now - nextFrame > std::chrono::seconds(1)) nextFrame = now + frameTime;  // fell far behind
        }
        const auto written = Clock::now();
        for (Client& client : clients) {
            if (client.gone) continue;
            // Collected after the step, so replies to this pass's calls and the new frame's
            // messages go out together.
            lf_collectMessages(world, client);
            if (!lf_write(client, written)) {
                lf_drop(world, client);
            } else if (client.closeWhenSent && client.outgoing.empty()) {
                lf_drop(world, client);
            } else if (const std::string why = lf_lagging(client, options, written); !why.empty()) {
                lf_dropLagging(world, client, options, why);
            }
        }
        clients.remove_if([](const Client& client) { return client.gone; });
    }
    // One last send for each client; what its socket does not take now is lost.
    for (Client& client : clients) {
        lf_collectMessages(world, client);
        lf_write(client, Clock::now());
        lf_drop(world, client);
    }
    gf_closeSocket(listener);
    return true;
}

}  // namespace simhost
