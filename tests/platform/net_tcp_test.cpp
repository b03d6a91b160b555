// TCP on loopback: accept with time-out, line exchange, closing from another thread,
// sending to a peer that has gone, resets and bind conflicts.
#include "platform/net/tcp_socket.h"
#include "platform/net/wsa_error.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>
#include <thread>

namespace {

using namespace std::chrono_literals;

// Runs real TCP connections over loopback and checks the error code of each outcome. Server
// listens on a port the system picks, and Pair adds a client and the stream accepted for it, so a
// test starts from a working connection. Calls return 0 or a WSA code. A call that is waiting when
// its socket is closed ends with WSAEINTR, while a call made after the close gets WSAENOTSOCK.
struct Server {
    net::TcpListener listener;
    net::Endpoint endpoint;

    Server() {
        EXPECT_EQ(listener.open(), 0);
        // Address reuse must be set before the bind, because the system looks at it when it binds.
        EXPECT_EQ(listener.setReuseAddress(true), 0);
        EXPECT_EQ(listener.setBlocking(true), 0);
        // Port 0 lets the system choose a free port, so tests running side by side do not collide;
        // the real number is read back below.
        EXPECT_EQ(listener.bind({net::loopbackAddress, 0}), 0);
        EXPECT_EQ(listener.listen(), 0);
        endpoint = listener.localEndpoint().value_or(net::Endpoint{});
        EXPECT_NE(endpoint.port, 0);
    }
};

// A connected pair: the client's stream and the server's accepted one.
struct Pair {
    // Declared first and so destroyed last: the listener outlives both streams.
    Server server;
    net::TcpStream client;
    net::TcpStream accepted;

    Pair() {
        EXPECT_EQ(client.open(), 0);
        // One thread can connect first and accept afterwards, because the system completes the
        // handshake for a listening socket and queues the connection.
        EXPECT_EQ(client.connect(server.endpoint, 2000ms), 0);
        net::AcceptResult result = server.listener.accept(2000ms);
        EXPECT_EQ(result.error, 0);
        // The peer seen by the server must be the client's own local end, which shows that the
        // accepted stream belongs to this client.
        EXPECT_EQ(result.peer, client.localEndpoint().value_or(net::Endpoint{}));
        accepted = std::move(result.stream);
        EXPECT_EQ(accepted.setNoDelay(true), 0);
    }
};

TEST(NetTcp, LinesTravelFromServerToClient) {
    Pair pair;
    ASSERT_EQ(pair.accepted.send("Qs121=1;2;3\r\n"), 0);
    ASSERT_EQ(pair.accepted.send("exit\r\n"), 0);
    // The close comes after both sends, so the client reads the queued bytes first and then gets
    // length 0, which ends the loop below.
    pair.accepted.close();
    std::string received;
    char buffer[4];  // small, so the text arrives in pieces
    for (;;) {
        const net::ReceiveResult got = pair.client.receive(buffer, 2000ms);
        ASSERT_EQ(got.error, 0);
        if (got.length == 0) {
            break;
        }
        received.append(buffer, got.length);
    }
    EXPECT_EQ(received, "Qs121=1;2;3\r\nexit\r\n");
}

TEST(NetTcp, AcceptAndReceiveTimeOut) {
    Pair pair;
    // Pair has already taken its one connection from the queue, so this accept has nothing to
    // return.
    EXPECT_EQ(pair.server.listener.accept(30ms).error, net::WSAETIMEDOUT);
    char buffer[8];
    EXPECT_EQ(pair.client.receive(buffer, 30ms).error, net::WSAETIMEDOUT);
    ASSERT_EQ(pair.server.listener.setBlocking(false), 0);
    EXPECT_EQ(pair.server.listener.accept().error, net::WSAEWOULDBLOCK);
}

TEST(NetTcp, CloseFromAnotherThreadWakesABlockedAccept) {
    Server server;
    // Without a time-out, accept waits until a connection or a close ends it.
    auto blocked = std::async(std::launch::async, [&] { return server.listener.accept().error; });
    // Still waiting after 50 ms shows that the thread had not returned before the close.
    EXPECT_EQ(blocked.wait_for(50ms), std::future_status::timeout);
    server.listener.close();
    // The future's destructor waits for the thread, so if the close does not wake the accept, the
    // test hangs on leaving instead of just failing.
    ASSERT_EQ(blocked.wait_for(2s), std::future_status::ready);
    EXPECT_EQ(blocked.get(), net::WSAEINTR);
    EXPECT_EQ(server.listener.accept(0ms).error, net::WSAENOTSOCK);
}

TEST(NetTcp, CloseFromAnotherThreadWakesABlockedReceive) {
    Pair pair;
    auto blocked = std::async(std::launch::async, [&] {
        char buffer[8];
        return pair.client.receive(buffer).error;
    });
    EXPECT_EQ(blocked.wait_for(50ms), std::future_status::timeout);
    pair.client.close();
    ASSERT_EQ(blocked.wait_for(2s), std::future_status::ready);
    EXPECT_EQ(blocked.get(), net::WSAEINTR);
}

TEST(NetTcp, SendToAPeerThatHasGoneFailsWithoutSignal) {
    Pair pair;
    pair.client.close();
    int error = 0;
    // The first send can succeed, since the system only queues the bytes; the error shows once the
    // peer's reset is in. 200 tries of 5 ms give it about a second.
    for (int attempt = 0; attempt < 200 && error == 0; ++attempt) {
        error = pair.accepted.send("Qs121=0;0;0;0;0;0;0\r\n");
        if (error == 0) {
            std::this_thread::sleep_for(5ms);  // the peer's reset needs a moment to arrive
        }
    }
    EXPECT_TRUE(error == net::WSAECONNRESET || error == net::WSAECONNABORTED) << error;
}

TEST(NetTcp, AbortResetsTheConnection) {
    Pair pair;
    pair.client.abort();
    char buffer[8];
    const net::ReceiveResult got = pair.accepted.receive(buffer, 2000ms);
    // An orderly close would give error 0 and length 0 here; the reset arrives as an error
    // instead.
    EXPECT_EQ(got.error, net::WSAECONNRESET);
    pair.client.close();  // after an abort, a close changes nothing
    EXPECT_FALSE(pair.client.isOpen());
}

TEST(NetTcp, ConnectWithNobodyListeningIsRefused) {
    net::Endpoint gone;
    {
        Server server;
        // The port was just in use and is released when server goes out of scope, so nobody
        // listens on it.
        gone = server.endpoint;
    }
    net::TcpStream client;
    ASSERT_EQ(client.open(), 0);
    EXPECT_EQ(client.connect(gone, 2000ms), net::WSAECONNREFUSED);
}

TEST(NetTcp, ListeningPortConflictAndReuseAfterClose) {
    Server first;
    net::TcpListener second;
    ASSERT_EQ(second.open(), 0);
    ASSERT_EQ(second.setReuseAddress(true), 0);
    // The first listener still listens, so address reuse on both sockets does not let the second
    // one in.
    EXPECT_EQ(second.bind(first.endpoint), net::WSAEADDRINUSE);

    // A connection left in TIME_WAIT must not keep the next run's server off the port.
    {
        net::TcpStream client;
        ASSERT_EQ(client.open(), 0);
        ASSERT_EQ(client.connect(first.endpoint, 2000ms), 0);
        net::AcceptResult accepted = first.listener.accept(2000ms);
        ASSERT_EQ(accepted.error, 0);
        // The side that closes first is the one left in TIME_WAIT. The server's stream closes
        // before the client goes out of scope, so the state lands on the listening port.
        accepted.stream.close();
    }
    first.listener.close();
    net::TcpListener next;
    ASSERT_EQ(next.open(), 0);
    ASSERT_EQ(next.setReuseAddress(true), 0);
    EXPECT_EQ(next.bind(first.endpoint), 0);
    EXPECT_EQ(next.listen(), 0);
}

// Neither object was opened, so the calls must report WSAENOTSOCK before they reach a real
// descriptor.
TEST(NetTcp, ClosedSocketsRefuseEveryCall) {
    net::TcpStream stream;
    EXPECT_EQ(stream.setNoDelay(true), net::WSAENOTSOCK);
    EXPECT_EQ(stream.send("x"), net::WSAENOTSOCK);
    EXPECT_EQ(stream.connect({net::loopbackAddress, 1}), net::WSAENOTSOCK);
    net::TcpListener listener;
    EXPECT_EQ(listener.listen(), net::WSAENOTSOCK);
    EXPECT_EQ(listener.setReuseAddress(true), net::WSAENOTSOCK);
}

}  // namespace
