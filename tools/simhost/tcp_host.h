// The stand-in's TCP side: accepts clients on loopback, greets them, feeds their calls to the
// world, steps the world 30 times a second of the steady clock (times the speed) and sends each client its
// messages.
#pragma once

#include "tools/simhost/sim_world.h"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace simhost {

struct HostOptions {
    std::uint16_t port = 0;        // 0: any free port
    double durationSeconds = 0.0;  // 0: until the scenario quits or a stop is asked (simulator seconds)
    // Simulator seconds per wall second: frames come this many times faster, for replays
    // faster than real time.
    double speed = 1.0;
    std::string portFile;  // when set, the bound port is written there once listening
    // A client is dropped when this much waits unsent for it, or when it has taken nothing for
    // `stalledTime`: it does not read, and the messages would pile up without end.
    std::size_t unsentLimit = 8 * 1024 * 1024;
    std::chrono::milliseconds stalledTime{5000};
    // One line for each dropped client; none when empty.
    std::function<void(std::string_view)> log;
};

// Runs until the duration ends, the scenario's quit has reached every client, or `stop` is set.
// Returns false with `error` when it cannot listen or write the port file.
bool gf_runTcpHost(SimWorld& world, const HostOptions& options, const std::atomic<bool>& stop, std::string& error);

}  // namespace simhost
