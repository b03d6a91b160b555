// The TCP server that RealTraffic connects to when it runs on this PC: the user aircraft's
// state, the simulator's time and the goodbye, each one text line.
#pragma once

#include "foundation/user_aircraft_state.h"
#include "platform/net/tcp_socket.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

struct RealTrafficServer {
    // Guards the two socket slots; a socket in use is kept alive by its own copy of the pointer,
    // so a close from another thread wakes the call instead of waiting for it.
    std::mutex mutex;
    std::shared_ptr<net::TcpListener> listener;
    std::shared_ptr<net::TcpStream> client;
    std::atomic<bool> connected{false};
    // How long one accept waits before the stop and closing flags are looked at again.
    std::chrono::milliseconds acceptSlice{250};
    // The traffic engine's answer to a lost RealTraffic: every live aircraft leaves the
    // simulator. Installed by the engine; without one there is no live traffic to withdraw.
    void (*withdrawLiveTraffic)() = nullptr;
};

inline RealTrafficServer realTrafficServer;

// Opens the listening socket on loopback at the port text; throws std::runtime_error.
void startServer(const std::string& portText);
// The first contact of a run: waits until RealTraffic connects (or the run stops).
void connectRealTraffic();
// Accepts one client; false when connected already, on a stop, a close or a failure.
bool waitForClient();
// One whole line to the client; false (and the client dropped) when the send fails.
bool sendDataPacket(std::string_view line);
// The "Qs121" line of the worker's copy of the user state, or after a lost connection the wait
// for RealTraffic to come back.
void sendUserState(const UserAircraftState& state);
// The "Qs123" line with the simulator's time in seconds since 1970 UTC; nothing for 0.
void sendSimTime(std::int64_t seconds);
// Says "exit" when connected and closes both sockets; safe from any thread, any number of times.
void closeServer();

// "Qs121=...\r\n" of a user aircraft state; every field in plain digits.
std::string gf_userStateLine(const UserAircraftState& state);

// Closed, no client, no withdrawal installed (tests and a fresh process state).
void gf_resetRealTrafficServer();
