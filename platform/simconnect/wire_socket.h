// Loopback TCP sockets for the simulator link: the client's connection and the stand-in's
// listener. Plain descriptors behind small functions so that no OS header leaves platform/.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace simconnect {

using SocketId = int;
inline constexpr SocketId noSocket = -1;

// Connects to 127.0.0.1:port without blocking; noSocket when nobody listens, when the
// connection is not made by `deadline`, or as soon as `cancelled` (asked every few
// milliseconds; may be empty) says so. The socket is non-blocking.
SocketId gf_connectLoopback(std::uint16_t port, std::chrono::steady_clock::time_point deadline,
                            const std::function<bool()>& cancelled);

// Listens on 127.0.0.1:port (0 = any free port); the bound port goes to boundPort.
SocketId gf_listenLoopback(std::uint16_t port, std::uint16_t& boundPort);

// A waiting connection, non-blocking, or noSocket when none waits.
SocketId gf_acceptConnection(SocketId listener);

void gf_closeSocket(SocketId socket);

// Bytes written (0 when the socket's buffer is full), or -1 when the connection is gone.
long gf_sendSome(SocketId socket, std::span<const std::uint8_t> bytes);

// Appends what has arrived, at most `limit` bytes (the rest waits for the next call, so a peer
// that floods cannot hold the caller); bytes read (0 when nothing waits), or -1 when the peer
// closed or the connection failed (what arrived before the close is still appended).
long gf_receiveSome(SocketId socket, std::vector<std::uint8_t>& into, std::size_t limit);

struct PollEntry {
    SocketId socket = noSocket;
    bool wantWrite = false;
    bool readable = false;  // out: data, a connection to accept, or the peer's close
    bool writable = false;  // out
};

// Waits at most timeoutMs for any entry to become ready; false on a poll error.
bool gf_poll(std::vector<PollEntry>& entries, int timeoutMs);

}  // namespace simconnect
