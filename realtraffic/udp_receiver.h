// The socket work both RealTraffic readers share: one UDP socket per reader, the receive loop
// with its repeat filter and size limit, the sender check, the reader threads and their lamps.
#pragma once

#include "platform/net/endpoint.h"
#include "platform/net/udp_socket.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>

// A datagram of this size or more is dropped; the text is NUL-terminated in the buffer.
inline constexpr std::size_t receiveBufferSize = 16384;

class UdpReceiver {
public:
    explicit UdpReceiver(std::string name);
    virtual ~UdpReceiver() = default;
    UdpReceiver(const UdpReceiver&) = delete;
    UdpReceiver& operator=(const UdpReceiver&) = delete;

    // The reader's handling of the current datagram.
    virtual void processDatagram() = 0;
    // Once, when the receive loop ends normally.
    virtual void stopped() {}

    // Throws std::runtime_error with the reader's message on failure.
    void startWinsock();
    void createSocket();
    void bindPort(std::uint16_t port, bool realTrafficHere);
    // Until `stop` is set; throws std::runtime_error "receive error: ..." on a socket failure.
    void receiveLoop(bool realTrafficHere);
    void closeSocket();

    // Makes the text the current datagram, counts it and hands it to processDatagram.
    void takeDatagram(std::string_view text);
    std::string_view datagram() const { return {datagramText_, datagramLength_}; }

    // The first sender of a run is taken as RealTraffic; other senders are refused.
    void resetSender();

    const std::string name;  // "Traffic Reader" or "QNH Reader"
    std::atomic<bool> stop{false};
    std::atomic<std::uint32_t> datagramCount{0};
    std::atomic<std::uint32_t> countAtLastCheck{0};
    // Set when the lamp was last set to receiving, cleared when it was set to idle.
    std::atomic<bool> lampLatch{false};
    // The port the socket is bound to once bound (tests bind port 0), else 0.
    std::atomic<std::uint16_t> boundPort{0};
    // The room the system granted for datagrams not yet taken; 0 when no socket is open.
    int receiveBufferBytes() const { return socket_.receiveBufferSize(); }

protected:
    // Room asked for datagrams not yet taken when the socket is made; 0 keeps the system's.
    int askedReceiveBufferBytes_ = 0;

private:
    bool senderAccepted(std::uint32_t address);

    const char* datagramText_ = "";
    std::size_t datagramLength_ = 0;
    std::array<char, receiveBufferSize> buffer_{};
    std::string previousDatagram_;
    std::optional<std::uint32_t> realTrafficAddress_;
    std::unordered_set<std::uint32_t> refusedSenders_;  // each logged once
    net::UdpSocket socket_;
};

// The ports the readers listen on: 49005 and 49004, or the test overrides of the environment.
std::uint16_t gf_trafficPort();
std::uint16_t gf_weatherPort();

// The thread bodies of one run; they end the run with "READER ERROR" when the socket fails.
void gf_trafficReaderThread(std::uint16_t port, bool realTrafficHere);
void gf_qnhReaderThread(std::uint16_t port);

// From the main loop: a reader whose count has not moved since the last call shows idle.
void gf_updateReaderLamps();

// Sets both readers' stop flags; each ends its receive loop on its own within a second.
void gf_stopReaders();
// Between runs: stop flags false, datagram counts 0, latches set, lamps back to "stopped",
// bound ports 0, the QNH values to 1013.
void gf_resetReaders();

// Both readers for a new contact with RealTraffic: stop flags cleared, the QNH reader's counts
// 0, both latches set.
void gf_resetReadersForContact();

// The once-per-process clean-up flag back to not done (tests).
void gf_resetWinsockCleanup();
