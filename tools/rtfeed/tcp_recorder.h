// Plays RealTraffic's TCP client: connects to the program's server, writes every line
// it receives to a file, and can reset the connection on purpose to test a lost client.
#pragma once

#include "platform/net/endpoint.h"
#include "tools/rtfeed/feed_report.h"

#include <atomic>
#include <optional>
#include <string>

namespace rtfeed {

struct RecorderSettings {
    net::Endpoint server;
    std::string file;                  // truncated at the start; one received line per line, CR LF dropped
    std::optional<double> abortAfter;  // wall seconds after the first connection
};

struct RecorderState {
    std::atomic<bool> connected{false};  // a connection is up now
    std::atomic<bool> everConnected{false};
    std::atomic<bool> finished{false};  // the server ended the connection, or the file failed
    std::atomic<bool> failed{false};
    std::atomic<int> lines{0};
    std::atomic<int> connections{0};
};

// Runs until stop is set or the server closes the connection in order. Connecting is
// retried until it succeeds; after a reset (ours or the server's) it connects again.
void gf_runRecorder(const RecorderSettings& settings, const std::atomic<bool>& stop, RecorderState& state,
                    Reporter& report);

}  // namespace rtfeed
