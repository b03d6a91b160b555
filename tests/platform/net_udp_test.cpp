// UDP sockets on loopback: round trips, oversized datagrams, time-outs, closing.
#include "platform/net/udp_socket.h"
#include "platform/net/wsa_error.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

// A receiver on 127.0.0.1 with an ephemeral port.
struct Receiver {
    net::UdpSocket socket;
    net::Endpoint endpoint;

    // The address picks the interface to bind; the port is left to the system and read back into
    // endpoint.
    explicit Receiver(std::uint32_t address = net::loopbackAddress) {
        EXPECT_EQ(socket.open(), 0);
        EXPECT_EQ(socket.bind({address, 0}), 0);
        endpoint = socket.localEndpoint().value_or(net::Endpoint{});
        endpoint.address = net::loopbackAddress;
        EXPECT_NE(endpoint.port, 0);
        // A lost datagram then fails the test after two seconds instead of blocking it for good.
        EXPECT_EQ(socket.setReceiveTimeout(2000ms), 0);
    }
};

TEST(NetUdp, DatagramArrivesWithTheSendersAddress) {
    Receiver receiver;
    net::UdpSocket sender;
    ASSERT_EQ(sender.open(), 0);
    ASSERT_EQ(sender.bind({0x7F000002, 0}), 0);
    const net::Endpoint senderEnd = sender.localEndpoint().value();
    EXPECT_EQ(senderEnd.address, 0x7F000002u);

    ASSERT_EQ(sender.sendTo("RTTFC,1,2,3", receiver.endpoint), 0);
    ASSERT_EQ(sender.sendTo("", receiver.endpoint), 0);
    char buffer[64];
    net::ReceiveResult got = receiver.socket.receiveFrom(buffer);
    ASSERT_EQ(got.error, 0);
    EXPECT_EQ(std::string(buffer, got.length), "RTTFC,1,2,3");
    EXPECT_EQ(got.sender, senderEnd);
    got = receiver.socket.receiveFrom(buffer);
    EXPECT_EQ(got.error, 0);
    EXPECT_EQ(got.length, 0u);  // an empty datagram is a datagram, not an error
}

TEST(NetUdp, AllInterfacesBindReceivesOnLoopback) {
    Receiver receiver(net::anyAddress);
    net::UdpSocket sender;
    ASSERT_EQ(sender.open(), 0);
    ASSERT_EQ(sender.sendTo("x", receiver.endpoint), 0);
    char buffer[8];
    const net::ReceiveResult got = receiver.socket.receiveFrom(buffer);
    EXPECT_EQ(got.error, 0);
    // The sender was not bound, so the system picked its source address, and for a loopback
    // destination that is loopback.
    EXPECT_EQ(got.sender.address, net::loopbackAddress);
}

// One case for the size test: the datagram's length and the error expected with a 16384-byte
// buffer.
struct DatagramSize {
    std::size_t size;
    int error;
};

// GoogleTest finds this by its name and argument type; without it a failing case would be printed
// as raw bytes.
void PrintTo(const DatagramSize& c, std::ostream* out) { *out << c.size << " bytes"; }

class NetUdpSize : public testing::TestWithParam<DatagramSize> {};

TEST_P(NetUdpSize, AnOversizedDatagramIsReportedWithItsTrueLength) {
    Receiver receiver;
    net::UdpSocket sender;
    ASSERT_EQ(sender.open(), 0);
    // The cases below are built around this size, so a change here needs new sizes there.
    std::vector<char> buffer(16384);
    std::string datagram(GetParam().size, 'a');
    // The marked first byte shows that the start of the datagram reaches the buffer even when the
    // rest is cut off.
    datagram.front() = 'B';
    ASSERT_EQ(sender.sendTo(datagram, receiver.endpoint), 0);
    const net::ReceiveResult got = receiver.socket.receiveFrom(buffer);
    EXPECT_EQ(got.error, GetParam().error);
    // With 40000 bytes sent, length is 40000 although the buffer holds 16384. After WSAEMSGSIZE it
    // must not be used as the count of bytes in the buffer.
    EXPECT_EQ(got.length, GetParam().size);
    EXPECT_EQ(buffer.front(), 'B');
}

// The sizes sit one below, at and one above the buffer's 16384 bytes, so an off-by-one in the
// limit fails; 40000 is far beyond it.
INSTANTIATE_TEST_SUITE_P(Sizes, NetUdpSize,
                         testing::Values(DatagramSize{16383, 0}, DatagramSize{16384, 0},
                                         DatagramSize{16385, net::WSAEMSGSIZE}, DatagramSize{40000, net::WSAEMSGSIZE}),
                         [](const testing::TestParamInfo<DatagramSize>& info) {
                             // GoogleTest wants unique names of letters, digits and underscores,
                             // so the size follows a word: Bytes16383.
                             return "Bytes" + std::to_string(info.param.size);
                         });

TEST(NetUdp, ReceiveTimeoutAndNonBlockingGiveTheRetryCodes) {
    Receiver receiver;
    char buffer[8];
    ASSERT_EQ(receiver.socket.setReceiveTimeout(30ms), 0);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(receiver.socket.receiveFrom(buffer).error, net::WSAETIMEDOUT);
    // The lower bound is 25 ms for a 30 ms time-out, which leaves room for timer rounding.
    EXPECT_GE(std::chrono::steady_clock::now() - start, 25ms);

    ASSERT_EQ(receiver.socket.setBlocking(false), 0);
    // The 30 ms time-out is still set, yet non-blocking mode wins and gives the other code.
    EXPECT_EQ(receiver.socket.receiveFrom(buffer).error, net::WSAEWOULDBLOCK);
    // A negative time-out is refused, unlike 0, which means no limit.
    EXPECT_EQ(receiver.socket.setReceiveTimeout(-1ms), net::WSAEINVAL);
}

// Datagrams queue in the socket until received; a burst needs room for all of them.
TEST(NetUdp, ReceiveBufferTakesTheRoomAsked) {
    Receiver receiver;
    const int before = receiver.socket.receiveBufferSize();
    EXPECT_GT(before, 0);
    ASSERT_EQ(receiver.socket.setReceiveBufferSize(before + 65536), 0);
    // At least, not exactly: a system may grant more room than was asked for.
    EXPECT_GE(receiver.socket.receiveBufferSize(), before + 65536);
    EXPECT_EQ(receiver.socket.setReceiveBufferSize(0), net::WSAEINVAL);
    receiver.socket.close();
    EXPECT_EQ(receiver.socket.setReceiveBufferSize(65536), net::WSAENOTSOCK);
    // The size getter has no error code to return, so a closed socket reads as 0.
    EXPECT_EQ(receiver.socket.receiveBufferSize(), 0);
}

TEST(NetUdp, CloseFromAnotherThreadWakesABlockedReceive) {
    Receiver receiver;
    ASSERT_EQ(receiver.socket.setReceiveTimeout(0ms), 0);  // no limit: only the close can end it
    auto blocked = std::async(std::launch::async, [&] {
        char buffer[8];
        return receiver.socket.receiveFrom(buffer).error;
    });
    // The receive has no limit of its own, so being unfinished here means it is really blocked.
    EXPECT_EQ(blocked.wait_for(50ms), std::future_status::timeout);
    receiver.socket.close();
    ASSERT_EQ(blocked.wait_for(2s), std::future_status::ready);
    // The receive that was waiting gets WSAEINTR; the calls below start after the close and get
    // WSAENOTSOCK.
    EXPECT_EQ(blocked.get(), net::WSAEINTR);

    char buffer[8];
    EXPECT_EQ(receiver.socket.receiveFrom(buffer).error, net::WSAENOTSOCK);
    EXPECT_EQ(receiver.socket.sendTo("x", receiver.endpoint), net::WSAENOTSOCK);
    EXPECT_FALSE(receiver.socket.isOpen());
}

TEST(NetUdp, RepeatedAndConcurrentClosesAreHarmless) {
    // The closes race in a different order from run to run, so twenty fresh sockets give a clash
    // more chances to show.
    for (int round = 0; round < 20; ++round) {
        Receiver receiver;
        std::vector<std::thread> closers;
        for (int i = 0; i < 4; ++i) {
            closers.emplace_back([&] { receiver.socket.close(); });
        }
        for (std::thread& t : closers) {
            t.join();
        }
        // A fifth close, after the four threads are done, must also do nothing.
        receiver.socket.close();
        EXPECT_FALSE(receiver.socket.isOpen());
    }
    // A descriptor opened after the closes is not touched by them.
    net::UdpSocket later;
    // The system hands out the lowest free descriptor number, so this socket probably reuses one
    // just released. A stray second close of that number would shut this socket.
    ASSERT_EQ(later.open(), 0);
    EXPECT_EQ(later.bind({net::loopbackAddress, 0}), 0);
    EXPECT_TRUE(later.isOpen());
}

TEST(NetUdp, SecondBindToTheSamePortIsAddressInUse) {
    Receiver first;
    net::UdpSocket second;
    ASSERT_EQ(second.open(), 0);
    EXPECT_EQ(second.bind(first.endpoint), net::WSAEADDRINUSE);
    // Binding to all interfaces includes loopback, so it collides with the first socket even
    // though the address differs.
    EXPECT_EQ(second.bind({net::anyAddress, first.endpoint.port}), net::WSAEADDRINUSE);
}

TEST(NetUdp, ReopenedSocketWorksAfterAClose) {
    Receiver receiver;
    const std::uint16_t port = receiver.endpoint.port;
    receiver.socket.close();
    // The new descriptor starts without the old bind and time-out, so both are set again below.
    ASSERT_EQ(receiver.socket.open(), 0);
    // Taking the same port again works only if the close really released it.
    ASSERT_EQ(receiver.socket.bind({net::loopbackAddress, port}), 0);
    ASSERT_EQ(receiver.socket.setReceiveTimeout(2000ms), 0);
    net::UdpSocket sender;
    ASSERT_EQ(sender.open(), 0);
    ASSERT_EQ(sender.sendTo("again", receiver.endpoint), 0);
    char buffer[8];
    const net::ReceiveResult got = receiver.socket.receiveFrom(buffer);
    EXPECT_EQ(got.error, 0);
    EXPECT_EQ(std::string(buffer, got.length), "again");
}

}  // namespace
