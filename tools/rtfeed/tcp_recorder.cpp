// The TCP recorder loop.
#include "tools/rtfeed/tcp_recorder.h"

#include "platform/net/tcp_socket.h"
#include "platform/net/wsa_error.h"

#include <chrono>
#include <fstream>
#include <thread>

namespace rtfeed {

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// The longest one receive may block, and so about how long a connected recorder takes to notice
// the stop flag.
constexpr auto pollStep = 50ms;
constexpr auto retryPause = 200ms;

// Writes each complete line of pending; keeps the unfinished rest.
void lf_writeLines(std::string& pending, std::ofstream& out, RecorderState& state, bool all) {
    // start moves from line to line and the used text is erased once at the end. With "abc\nde"
    // pending, "abc" is written and "de" stays, unless all is set because the connection is over;
    // then "de" is written as a line too.
    std::size_t start = 0;
    for (;;) {
        std::size_t end = pending.find('\n', start);
        if (end == std::string::npos) {
            if (all && start < pending.size()) {
                end = pending.size();
            } else {
                break;
            }
        }
        std::string_view line(pending.data() + start, end - start);
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        out << line << '\n';
        ++state.lines;
        start = end + 1;
    }
    // After an unfinished last line start is one past the end, hence the min.
    pending.erase(0, std::min(start, pending.size()));
    out.flush();
}

void lf_pause(const std::atomic<bool>& stop) {
    const auto until = Clock::now() + retryPause;
    // Short sleeps let the stop flag cut the pause off early.
    while (!stop && Clock::now() < until) {
        std::this_thread::sleep_for(10ms);
    }
}

}  // namespace

// Each turn of the outer loop is one connection attempt, and the inner loop receives until that
// connection ends. A lost or deliberately reset connection leads to a new attempt; only the stop
// flag or an orderly close by the server ends the recording.
void gf_runRecorder(const RecorderSettings& settings, const std::atomic<bool>& stop, RecorderState& state,
                    Reporter& report) {
    std::ofstream out(settings.file, std::ios::binary | std::ios::trunc);
    if (!out) {
        report.line("cannot write " + settings.file);
        state.failed = true;
        // gf_runFeed waits for a connection or for this flag, so it must be set on this early way
        // out as well.
        state.finished = true;
        return;
    }
    // The reset happens once in a run; without the option it counts as done already.
    bool abortDone = !settings.abortAfter.has_value();
    int lastConnectError = 0;
    while (!stop) {
        net::TcpStream stream;
        int error = stream.open();
        if (error == 0) {
            error = stream.connect(settings.server, 500ms);
        }
        if (error != 0) {
            // Only a change of error is reported, or the retries would repeat the same line
            // several times a second.
            if (error != lastConnectError) {
                report.line("waiting for the server at " + net::gf_endpointText(settings.server) + ": " +
                            net::gf_wsaErrorText(error));
                lastConnectError = error;
            }
            lf_pause(stop);
            continue;
        }
        lastConnectError = 0;
        ++state.connections;
        state.connected = true;
        // Unlike connected, this stays set, so the replay starts even if the connection is lost
        // before the waiting thread looks.
        state.everConnected = true;
        report.line("connected to " + net::gf_endpointText(settings.server));
        const auto abortAt = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                                std::chrono::duration<double>(settings.abortAfter.value_or(0.0)));
        // Fresh for each connection, so half a line from one is not joined to the next.
        std::string pending;
        char buffer[4096];
        bool ended = false;
        while (!stop) {
            auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(pollStep);
            if (!abortDone) {
                // Rounded up, so that 0.4 ms left becomes a wait of 1 ms and not a reset before
                // its time.
                const auto left = std::chrono::ceil<std::chrono::milliseconds>(abortAt - Clock::now());
                if (left.count() <= 0) {
                    stream.abort();
                    abortDone = true;
                    report.line("reset the connection on purpose");
                    break;
                }
                wait = std::min(wait, left);
            }
            const net::ReceiveResult got = stream.receive(buffer, wait);
            // Nothing came within the wait; go round to look at the stop flag and the reset time
            // again.
            if (got.error == net::WSAETIMEDOUT) {
                continue;
            }
            if (got.error != 0) {
                report.line("connection lost: " + net::gf_wsaErrorText(got.error));
                break;
            }
            // No error and no bytes means that the server closed its side in an orderly way.
            if (got.length == 0) {
                ended = true;
                break;
            }
            pending.append(buffer, got.length);
            lf_writeLines(pending, out, state, false);
        }
        lf_writeLines(pending, out, state, true);
        state.connected = false;
        stream.close();
        if (ended) {
            report.line("the server closed the connection");
            break;
        }
    }
    // Stream errors stick, so one test here covers all the writes of the run.
    if (!out) {
        report.line("writing " + settings.file + " failed");
        state.failed = true;
    }
    state.finished = true;
}

}  // namespace rtfeed
