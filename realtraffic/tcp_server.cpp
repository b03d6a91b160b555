// RealTraffic's TCP connection: listening, the first contact, the lines sent, losing the
// client and waiting for it again, and the goodbye.
#include "realtraffic/tcp_server.h"

#include "foundation/geo.h"
#include "foundation/log.h"
#include "foundation/shell_state/message_line.h"
#include "foundation/shell_state/run_flags.h"
#include "foundation/shell_state/stop_request.h"
#include "foundation/shell_state/window_display.h"
#include "foundation/time_texts.h"
#include "platform/net/endpoint.h"
#include "platform/net/wsa_error.h"
#include "realtraffic/qnh_reader.h"
#include "realtraffic/traffic_reader.h"

#include <fmt/format.h>

#include <array>
#include <charconv>
#include <stdexcept>
#include <utility>

namespace {

// Runs one listening socket and one client slot. startServer opens the listener,
// connectRealTraffic waits for the first contact, and sendUserState then sends lines or, after a
// loss, waits for the next client. The socket slots change under a mutex, while blocking calls
// work outside it on their own copies of the pointers, so closeServer can close a socket that
// another thread is waiting on. startServer has to come before any wait, since waitForClient gives
// up at once without a listener.
constexpr std::string_view productTitle = "Tarnwick_P3D";

bool lf_stopping() { return stopRequest.stop.load() || programClosing.load(); }

std::shared_ptr<net::TcpListener> lf_listener() {
    std::lock_guard lock(realTrafficServer.mutex);
    return realTrafficServer.listener;
}

std::shared_ptr<net::TcpStream> lf_client() {
    std::lock_guard lock(realTrafficServer.mutex);
    return realTrafficServer.client;
}

// Empties the slot under the lock but closes the socket after it, so other threads are not held up
// by the close.
void lf_dropClient() {
    std::shared_ptr<net::TcpStream> client;
    {
        std::lock_guard lock(realTrafficServer.mutex);
        client = std::move(realTrafficServer.client);
    }
    if (client) client->close();
}

// The shortest digits that read back as the same double, never in exponent form.
std::string lf_plainDigits(double value) {
    // Large enough for any finite double in fixed form; the largest has 309 digits before the
    // point.
    std::array<char, 400> text{};
    const auto [end, error] = std::to_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed);
    if (error != std::errc()) return fmt::format("{:.0f}", value);
    return std::string(text.data(), end);
}

// Failures after a successful gf_wsaStartup that already have a listener end here: the socket is
// closed and the startup undone before the throw, so the caller has nothing to release.
[[noreturn]] void lf_failStart(std::shared_ptr<net::TcpListener>& listener, std::string text) {
    listener->close();
    net::gf_wsaCleanup();
    throw std::runtime_error(std::move(text));
}

// While stopping or closing, a failed send is expected and stays out of the log.
void lf_reportFailedSend(int error) {
    if (!lf_stopping())
        gf_logLine(fmt::format("sendDataPacket to RealTraffic failed: {}", net::gf_wsaErrorText(error)));
}

// The readers' side of a new contact (also after a lost one).
void lf_resetReadersForContact() {
    gf_resetTrafficReaderForContact();
    gf_resetReadersForContact();
    qnhReader.lastQnh = standardQnh;
}

}  // namespace

void startServer(const std::string& portText) {
    const int startup = net::gf_wsaStartup(2, 2);
    if (startup != 0) throw std::runtime_error(fmt::format("WSAStartup failed with error {}", startup));
    const net::PassiveAddress resolved = net::gf_resolvePassive(portText);
    if (resolved.error != 0) {
        net::gf_wsaCleanup();
        throw std::runtime_error(fmt::format("getaddrinfo failed with error {}", resolved.error));
    }
    // RealTraffic runs on this PC: nobody else gets the connection slot or the user's position.
    const net::Endpoint local{net::loopbackAddress, resolved.endpoint.port};
    auto listener = std::make_shared<net::TcpListener>();
    if (const int error = listener->open(); error != 0)
        lf_failStart(listener, "socket failed with error " + net::gf_wsaErrorText(error));
    if (const int error = listener->setBlocking(true); error != 0)
        lf_failStart(listener, "ioctlsocket failed with error " + net::gf_wsaErrorText(error));
    if (listener->setReuseAddress(true) != 0) lf_failStart(listener, "setsockopt(SO_REUSEADDR) failed");
    if (const int error = listener->bind(local); error != 0)
        lf_failStart(listener, "Bind failed at port " + portText + " with error " + net::gf_wsaErrorText(error));
    if (const int error = listener->listen(net::maxBacklog); error != 0)
        lf_failStart(listener, "listen failed with error " + net::gf_wsaErrorText(error));
    // The slot is filled only once the socket is listening, so other threads never see a
    // half-prepared listener. One left from an earlier call is closed outside the lock.
    std::shared_ptr<net::TcpListener> previous;
    {
        std::lock_guard lock(realTrafficServer.mutex);
        previous = std::exchange(realTrafficServer.listener, std::move(listener));
    }
    if (previous) previous->close();
}

void connectRealTraffic() {
    if (!realTrafficOnThisPc.load()) return;
    gf_showNotice(fmt::format("Waiting for RealTraffic to connect to {} ...", productTitle), true);
    gf_flushLog();
    lf_resetReadersForContact();
    // False covers a stop, a close and a failure alike, so the connected state is shown only for a
    // real client; the notice is cleared either way.
    if (waitForClient()) {
        mainWindow.realTrafficConnected.store(true);
        gf_repaintStatusBand();
        firstContactPending.store(false);
        useTrafficClock.store(true);
        gf_logLine("RealTraffic connected");
    }
    gf_clearNotice();
}

bool waitForClient() {
    if (realTrafficServer.connected.load()) return false;
    const std::shared_ptr<net::TcpListener> listener = lf_listener();
    if (!listener) return false;
    net::AcceptResult accepted;
    while (true) {
        if (lf_stopping()) return false;
        // Each accept waits one slice at most, 250 ms by default, and a timeout only leads back to
        // the flag test. A stop is therefore noticed even when nobody closes the listener.
        accepted = listener->accept(realTrafficServer.acceptSlice);
        if (accepted.error == net::WSAETIMEDOUT) continue;
        if (accepted.error != 0) return false;  // closed from another thread, or failed
        break;
    }
    auto client = std::make_shared<net::TcpStream>(std::move(accepted.stream));
    // Without Nagle's algorithm the short lines go out at once instead of being held back to be
    // merged.
    if (const int error = client->setNoDelay(true); error != 0) {
        client->close();
        if (!lf_stopping())
            gf_logLine(fmt::format(
                "waitForClient interrupted: {}",
                fmt::format("{} setsockopt failed with error {}", gf_timeOfDayText(), net::gf_wsaErrorText(error))));
        return false;
    }
    {
        std::lock_guard lock(realTrafficServer.mutex);
        // A close that came while the client was being set up wins: the server is gone.
        if (!realTrafficServer.listener) {
            client->close();
            return false;
        }
        realTrafficServer.client = client;
    }
    // Set after the slot is filled, because sendDataPacket treats an empty slot as a lost
    // connection.
    realTrafficServer.connected.exchange(true);
    return true;
}

bool sendDataPacket(std::string_view line) {
    const std::shared_ptr<net::TcpStream> client = lf_client();
    // A missing client counts as a failed send, so it takes the same path as a broken connection.
    const int error = client ? client->send(line) : net::WSAENOTSOCK;
    if (error == 0) return true;
    lf_reportFailedSend(error);
    realTrafficServer.connected.exchange(false);
    lf_dropClient();
    if (!lf_stopping()) gf_logLine("RealTraffic client socket closed");
    return false;
}

// Scaled whole numbers and radians: an altitude of 1200.5 goes out as 1200500, a latitude of 50
// degrees as 0.872665. The heading is sent as it stands, with six decimals.
std::string gf_userStateLine(const UserAircraftState& state) {
    return fmt::format("Qs121={:.0f};{:.0f};{:.6f};{:.0f};{};{:.6f};{:.6f}\r\n", state.pitch * 100000.0,
                       state.bank * 100000.0, state.trueHeading, state.altitude * 1000.0,
                       lf_plainDigits(state.groundSpeed * 1000.0), state.latitude * degreesToRadians,
                       state.longitude * degreesToRadians);
}

void sendUserState(const UserAircraftState& state) {
    if (!realTrafficOnThisPc.load() || !gf_userPositionKnown(state)) return;
    if (!realTrafficServer.connected.load()) {
        // The wait blocks the calling thread until a client comes, the run stops or the listener
        // closes. The state passed in may be old by then, so it is not sent; the next call sends a
        // current one.
        if (!stopRequest.stop.load() && waitForClient()) {
            mainWindow.realTrafficConnected.store(true);
            gf_repaintStatusBand();
            gf_showNotice(fmt::format("{} RealTraffic re-connected", gf_timeOfDayText()), true);
            gf_clearNotice();
        }
        return;
    }
    if (sendDataPacket(gf_userStateLine(state))) return;
    // sendDataPacket has already cleared `connected` and dropped the client, so the next call
    // takes the waiting branch above. Here only the consequences follow: the display, the live
    // aircraft and the readers' values.
    mainWindow.realTrafficConnected.store(false);
    gf_repaintStatusBand();
    if (!programClosing.load() && realTrafficServer.withdrawLiveTraffic != nullptr)
        realTrafficServer.withdrawLiveTraffic();
    lf_resetReadersForContact();
    gf_showNotice(fmt::format("{} RealTraffic gone? Wait for RealTraffic to re-connect ...", gf_timeOfDayText()), true);
}

// The line carries milliseconds: 1700000000 seconds go out as 1700000000000.
void sendSimTime(std::int64_t seconds) {
    if (realTrafficServer.connected.load() && seconds > 0) sendDataPacket(fmt::format("Qs123={}\r\n", seconds * 1000));
}

void closeServer() {
    std::shared_ptr<net::TcpListener> listener;
    std::shared_ptr<net::TcpStream> client;
    {
        std::lock_guard lock(realTrafficServer.mutex);
        listener = std::move(realTrafficServer.listener);
        client = std::move(realTrafficServer.client);
    }
    // Whoever takes the client says goodbye; a second caller finds nothing left to close.
    if (client && realTrafficServer.connected.exchange(false)) {
        if (const int error = client->send("exit\r\n"); error != 0) lf_reportFailedSend(error);
    }
    if (client) client->close();
    // A listener in the slot stands for one successful gf_wsaStartup, so the cleanup belongs to
    // whoever took it and comes after both sockets are closed.
    if (listener) {
        listener->close();
        net::gf_wsaCleanup();
    }
    realTrafficServer.connected.store(false);
}

void gf_resetRealTrafficServer() {
    closeServer();
    realTrafficServer.withdrawLiveTraffic = nullptr;
    realTrafficServer.acceptSlice = std::chrono::milliseconds(250);
}
