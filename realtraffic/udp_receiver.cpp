// The readers' sockets, receive loop, threads and lamps.
#include "realtraffic/udp_receiver.h"

#include "foundation/log.h"
#include "foundation/shell_state/run_flags.h"
#include "foundation/shell_state/stop_request.h"
#include "foundation/shell_state/window_display.h"
#include "platform/net/port_override.h"
#include "platform/net/wsa_error.h"
#include "realtraffic/qnh_reader.h"
#include "realtraffic/traffic_reader.h"

#include <fmt/format.h>

#include <chrono>
#include <cstring>
#include <span>
#include <stdexcept>

namespace {

// With no datagram arriving, receiveFrom gives up after this long and the loop looks at the stop
// flag again, so it bounds how long a quiet reader takes to end.
constexpr std::chrono::milliseconds receiveTimeout{1000};
// A flood of forged senders must not grow the refused list without end.
constexpr std::size_t refusedSendersLogged = 64;

// Shared by both reader threads; once set it stays set until gf_resetWinsockCleanup clears it.
std::atomic<bool> winsockCleanupDone{false};

void lf_logConnected(std::string_view name) { gf_logIndented(fmt::format("{} connected", name)); }
void lf_logDisconnected(std::string_view name) { gf_logIndented(fmt::format("{} disconnected", name)); }

bool lf_stopping() { return stopRequest.stop.load() || programClosing.load(); }

void lf_setLamp(std::atomic<std::int32_t>& lamp, std::int32_t state) {
    lamp.store(state);
    gf_repaintStatusBand();
}

// A problem with the override is only logged; the reader carries on with whatever port the choice
// holds.
std::uint16_t lf_portFor(std::string_view variable, std::uint16_t fixedPort) {
    const net::PortChoice choice = net::gf_portWithOverride(variable, fixedPort);
    if (!choice.problem.empty()) gf_logLine(choice.problem);
    return choice.port;
}

// The body both reader threads share; the exit guard runs however the body ends.
void lf_runReader(UdpReceiver& reader, std::uint16_t port, bool realTrafficHere, bool isTrafficThread) {
    // Declared outside the try block, so its destructor runs after the catch handlers as well as
    // after a normal end. The lamps therefore finish at stopped whichever way the thread ends.
    struct ExitGuard {
        UdpReceiver& reader;
        bool isTrafficThread;
        ~ExitGuard() {
            reader.closeSocket();
            // exchange returns the old value, so when both threads end at about the same time only
            // the first one here makes the call.
            if (!winsockCleanupDone.exchange(true)) net::gf_wsaCleanup();
            if (isTrafficThread) mainWindow.trafficReaderLamp.store(lampStopped);
            mainWindow.qnhReaderLamp.store(lampStopped);
            gf_repaintStatusBand();
            lf_logDisconnected(reader.name);
        }
    } guard{reader, isTrafficThread};
    try {
        reader.startWinsock();
        reader.createSocket();
        reader.bindPort(port, realTrafficHere);
        if (isTrafficThread) lf_setLamp(mainWindow.trafficReaderLamp, lampReceiving);
        lf_setLamp(mainWindow.qnhReaderLamp, lampReceiving);
        lf_logConnected(reader.name);
        reader.receiveLoop(realTrafficHere);
    } catch (const std::exception& error) {
        // An exception that left a thread body would terminate the process, so each failure is
        // turned into a stop of the run that carries the reader's name.
        gf_stopOnReaderError(reader.name, error.what());
    } catch (...) {
        gf_stopOnReaderError(reader.name, "Unknown exception");
    }
}

}  // namespace

UdpReceiver::UdpReceiver(std::string name_) : name(std::move(name_)) {}

void UdpReceiver::startWinsock() {
    const int result = net::gf_wsaStartup(2, 2);
    if (result != 0) throw std::runtime_error(fmt::format("WSA startup error: {}", result));
}

// The old port and sender are forgotten before the new socket opens, so code waiting on boundPort
// cannot take the previous run's port for the new one.
void UdpReceiver::createSocket() {
    boundPort.store(0);
    resetSender();
    const int error = socket_.open();
    if (error != 0)
        throw std::runtime_error(fmt::format("failed to create the socket, error: {}", net::gf_wsaErrorText(error)));
    if (askedReceiveBufferBytes_ > 0) {
        // Without the room a burst overflows the socket and its datagrams are lost unseen.
        if (const int bufferError = socket_.setReceiveBufferSize(askedReceiveBufferBytes_); bufferError != 0)
            gf_logLine(fmt::format("{}: receive buffer of {} bytes not set, error: {}", name, askedReceiveBufferBytes_,
                                   net::gf_wsaErrorText(bufferError)));
    }
}

// With RealTraffic on this PC the socket listens on loopback only, so datagrams from other
// machines never reach it; otherwise it listens on every interface.
void UdpReceiver::bindPort(std::uint16_t port, bool realTrafficHere) {
    const net::Endpoint local{realTrafficHere ? net::loopbackAddress : net::anyAddress, port};
    const int error = socket_.bind(local);
    if (error != 0)
        throw std::runtime_error(fmt::format("bind to stream socket failed, error: {}", net::gf_wsaErrorText(error)));
    // Read back from the socket because binding port 0 lets the system pick the port, which the
    // argument cannot tell.
    if (const auto bound = socket_.localEndpoint()) boundPort.store(bound->port);
}

void UdpReceiver::closeSocket() { socket_.close(); }

void UdpReceiver::resetSender() {
    realTrafficAddress_.reset();
    refusedSenders_.clear();
}

// Compares the address without the port, so a sender may change its source port during a run. The
// first address seen is kept until resetSender.
bool UdpReceiver::senderAccepted(std::uint32_t address) {
    if (!realTrafficAddress_) {
        realTrafficAddress_ = address;
        return true;
    }
    if (*realTrafficAddress_ == address) return true;
    // The size is tested before the insert, so after 64 different strangers the list stays as it
    // is and further ones are refused without a log line. insert reports true only for a new
    // address, which keeps a repeated stranger to one line.
    if (refusedSenders_.size() < refusedSendersLogged && refusedSenders_.insert(address).second)
        gf_logLine(fmt::format("{}: datagrams from {} refused, RealTraffic sends from {}", name,
                               net::gf_addressText(address), net::gf_addressText(*realTrafficAddress_)));
    return false;
}

// Only a pointer and a length are kept, so the text must outlive processDatagram. In the receive
// loop it lies in buffer_, which the next datagram overwrites. The count rises before the
// handling, so a datagram whose content is rejected still counts as activity for the lamp.
void UdpReceiver::takeDatagram(std::string_view text) {
    datagramText_ = text.data();
    datagramLength_ = text.size();
    datagramCount.fetch_add(1);
    processDatagram();
}

void UdpReceiver::receiveLoop(bool realTrafficHere) {
    socket_.setReceiveTimeout(receiveTimeout);
    while (!stop.load()) {
        const net::ReceiveResult received = socket_.receiveFrom(std::span<char>(buffer_.data(), buffer_.size()));
        // Interruptions and timeouts are the normal quiet case: they lead back to the stop test
        // and not to an error.
        if (received.error == net::WSAEINTR || received.error == net::WSAEWOULDBLOCK ||
            received.error == net::WSAETIMEDOUT)
            continue;
        // An oversized datagram still names its sender: a stranger's is refused like any other.
        if (received.error == net::WSAEMSGSIZE && !stop.load() && !senderAccepted(received.sender.address)) continue;
        if (received.error != 0) {
            // An error that arrives once a stop is asked for counts as a normal end, so stopped()
            // still runs and no reader error is raised.
            if (stop.load()) break;
            throw std::runtime_error(fmt::format("receive error: {}", net::gf_wsaErrorText(received.error)));
        }
        // Checked before the length, so even an empty datagram can settle which sender is
        // accepted.
        if (!senderAccepted(received.sender.address)) continue;
        if (received.length == 0) continue;
        // The terminator needs one byte: a text of 16383 bytes puts it at index 16383, the last in
        // the buffer, while 16384 bytes would leave no room.
        if (received.length >= receiveBufferSize) {
            if (!lf_stopping()) gf_logLine(fmt::format("buffer overrun: {} bytes", received.length));
            continue;
        }
        buffer_[received.length] = '\0';
        const std::string_view text(buffer_.data(), received.length);
        // Only a repeat of the datagram just before is dropped: A, A, B, A is handled as A, B, A.
        // Dropped repeats never reach takeDatagram, so they do not raise the count.
        if (!realTrafficHere) {
            if (text == previousDatagram_) continue;
            previousDatagram_.assign(text);
        }
        takeDatagram(text);
    }
    // Reached only on a normal end; an exception skips both calls and leaves the closing to the
    // exit guard.
    socket_.close();
    stopped();
}

std::uint16_t gf_trafficPort() { return lf_portFor(net::trafficPortEnvVariable, net::defaultTrafficPort); }
std::uint16_t gf_weatherPort() { return lf_portFor(net::weatherPortEnvVariable, net::defaultWeatherPort); }

void gf_trafficReaderThread(std::uint16_t port, bool realTrafficHere) {
    lf_runReader(trafficReader, port, realTrafficHere, true);
}

void gf_qnhReaderThread(std::uint16_t port) { lf_runReader(qnhReader, port, realTrafficOnThisPc.load(), false); }

// The latch saves repaints while data keeps flowing. Say the last count was 120 and the latch is
// clear: at 150 the lamp turns to receiving and the latch is set, at 180 nothing is repainted, and
// a second look at 180 shows idle and clears the latch.
void gf_updateReaderLamps() {
    if (!mainWindow.realTrafficConnected.load()) return;
    const auto update = [](UdpReceiver& reader, std::atomic<std::int32_t>& lamp) {
        const std::uint32_t count = reader.datagramCount.load();
        if (count == reader.countAtLastCheck.load()) {
            lf_setLamp(lamp, lampIdle);
            reader.lampLatch.store(false);
        } else if (!reader.lampLatch.load()) {
            lf_setLamp(lamp, lampReceiving);
            reader.lampLatch.store(true);
        }
        reader.countAtLastCheck.store(count);
    };
    update(qnhReader, mainWindow.qnhReaderLamp);
    update(trafficReader, mainWindow.trafficReaderLamp);
}

void gf_resetReadersForContact() {
    trafficReader.stop.store(false);
    qnhReader.stop.store(false);
    qnhReader.datagramCount.store(0);
    qnhReader.countAtLastCheck.store(0);
    // A set latch tells the lamp check that receiving is already shown, so the first counts after
    // a contact cause no repaint.
    trafficReader.lampLatch.store(true);
    qnhReader.lampLatch.store(true);
}

// Only raises the flags; the sockets stay with their threads, which close them on the way out.
void gf_stopReaders() {
    trafficReader.stop.store(true);
    qnhReader.stop.store(true);
}

void gf_resetReaders() {
    // The contact reset is the common part; what follows is state that a new contact within a run
    // leaves alone, such as the bound ports and the traffic count.
    gf_resetReadersForContact();
    // A test or a new run waits for the next bind by these.
    trafficReader.boundPort.store(0);
    qnhReader.boundPort.store(0);
    trafficReader.datagramCount.store(0);
    trafficReader.countAtLastCheck.store(0);
    mainWindow.trafficReaderLamp.store(lampStopped);
    mainWindow.qnhReaderLamp.store(lampStopped);
    mainWindow.qnhShown.store(0);
    qnhReader.lastQnh = standardQnh;
    gf_resetCurrentQnh();
}

void gf_resetWinsockCleanup() { winsockCleanupDone.store(false); }
