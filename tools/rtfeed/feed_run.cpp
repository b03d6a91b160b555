// Driving one run: the replay on the calling thread, the recorder on its own.
#include "tools/rtfeed/feed_run.h"

#include "platform/net/udp_socket.h"
#include "platform/net/wsa_error.h"
#include "tools/rtfeed/feed_file.h"
#include "tools/rtfeed/feed_report.h"
#include "tools/rtfeed/feed_schedule.h"
#include "tools/rtfeed/tcp_recorder.h"

#include <chrono>
#include <optional>
#include <stdexcept>
#include <thread>

namespace rtfeed {

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// The cast is needed because fractional seconds do not convert implicitly to the clock's whole
// ticks; what is left of a tick is cut off.
Clock::time_point lf_after(Clock::time_point start, double seconds) {
    return start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

// Sleeps until the time, or until done() says to stop waiting; false when the deadline
// came first.
template <class Done>
bool lf_waitUntil(Clock::time_point until, std::optional<Clock::time_point> deadline, Done done) {
    // The order of the tests settles ties: done() wins over the deadline, and the deadline over
    // the awaited time, so a send due exactly at the deadline is not made.
    for (;;) {
        if (done()) {
            return true;
        }
        const auto now = Clock::now();
        if (deadline && now >= *deadline) {
            return false;
        }
        if (now >= until) {
            return true;
        }
        // Naps of at most 20 ms keep done() polled, and the caps keep the sleep from running past
        // either time. They also let time_point::max() stand for waiting without an end.
        auto next = std::min(until, now + 20ms);
        if (deadline) {
            next = std::min(next, *deadline);
        }
        std::this_thread::sleep_until(next);
    }
}

bool lf_readFile(const std::string& path, FeedKind kind, std::vector<TimedLine>& lines, FeedSummary& summary,
                 Reporter& report) {
    // An empty path means the option was not given, which counts as success with no lines.
    if (path.empty()) {
        return true;
    }
    try {
        FeedFile file = gf_readFeedFile(path, kind);
        for (const std::string& problem : file.problems) {
            report.line(path + " " + problem + " (left out)");
        }
        for (const std::string& warning : file.warnings) {
            report.line(path + " " + warning + " (sent all the same)");
        }
        // Warnings are not counted, so short traffic lines do not change the exit code.
        summary.fileProblems += static_cast<int>(file.problems.size());
        lines = std::move(file.lines);
        return true;
    } catch (const std::exception& e) {
        // A file that cannot be opened ends the run through the return value, and the caller turns
        // it into exit code 2.
        report.line(e.what());
        return false;
    }
}

}  // namespace

// Files, plan and socket come first, and a failure there returns 2 before a thread exists. Then
// the recorder starts if wanted, the replay runs here, and the recorder is joined before the
// totals are reported. The deadline counts from runStart, so reading files and waiting for the
// connection use up part of the duration.
FeedSummary gf_runFeed(const FeedOptions& options, std::ostream& out) {
    Reporter report(out);
    FeedSummary summary;
    const Clock::time_point runStart = Clock::now();
    std::optional<Clock::time_point> deadline;
    if (options.duration) {
        deadline = lf_after(runStart, *options.duration);
    }

    ScheduleInput input;
    if (!lf_readFile(options.trafficFile, FeedKind::Traffic, input.traffic, summary, report) ||
        !lf_readFile(options.weatherFile, FeedKind::Weather, input.weather, summary, report)) {
        summary.exitCode = 2;
        return summary;
    }
    input.qnhValue = options.qnhValue;
    input.qnhEvery = options.qnhEvery;
    input.oversizeBytes = options.oversizeBytes;
    input.oversizeAt = options.oversizeAt;
    input.speed = options.speed;
    input.repeat = options.repeat;
    input.duration = options.duration;
    // The plan cuts at the duration counted from the start of the replay, the deadline from the
    // start of the run. With a duration of 60 and a connection after 10 seconds, the plan reaches
    // up to 60 but sending stops at about 50.
    const std::vector<Send> plan = gf_buildSchedule(input);

    net::UdpSocket sender;
    int error = sender.open();
    if (error == 0 && options.fromAddress) {
        // Port 0 lets the system pick the source port; only the address is fixed.
        error = sender.bind({*options.fromAddress, 0});
    }
    if (error != 0) {
        report.line("cannot open the sending socket" +
                    (options.fromAddress ? " on " + net::gf_addressText(*options.fromAddress) : std::string()) + ": " +
                    net::gf_wsaErrorText(error));
        summary.exitCode = 2;
        return summary;
    }

    std::atomic<bool> stopRecorder{false};
    RecorderState recorderState;
    std::thread recorder;
    if (!options.recordFile.empty()) {
        RecorderSettings settings{{options.host, options.tcpPort}, options.recordFile, options.abortAfter};
        // The settings end with this block and so are copied into the thread. The flag, the state
        // and the reporter are shared by reference and must outlive it, which is why the thread is
        // joined further down.
        recorder = std::thread([settings, &stopRecorder, &recorderState, &report] {
            gf_runRecorder(settings, stopRecorder, recorderState, report);
        });
    }

    // RealTraffic sends traffic once it knows where the user is, so with a recorder the
    // replay waits for the connection.
    bool replay = true;
    if (recorder.joinable()) {
        // The recorder also finishes when it cannot write its file, so everConnected is tested
        // again after the wait. If the deadline passes first, nothing is replayed.
        replay = lf_waitUntil(Clock::time_point::max(), deadline,
                              [&] { return recorderState.everConnected || recorderState.finished; }) &&
                 recorderState.everConnected;
    }
    if (replay) {
        const net::Endpoint traffic{options.host, options.trafficPort};
        const net::Endpoint weather{options.host, options.weatherPort};
        // Taken after the wait, so offsets count from the connection and not from the start of the
        // program.
        const Clock::time_point replayStart = Clock::now();
        for (const Send& send : plan) {
            // Nothing but the time or the deadline ends this wait. The plan is in order of time,
            // so once one send is too late the rest are too.
            if (!lf_waitUntil(lf_after(replayStart, send.at), deadline, [] { return false; })) {
                break;
            }
            const bool toTraffic = send.target == Target::Traffic;
            const int sendError = sender.sendTo(send.datagram, toTraffic ? traffic : weather);
            // A failed send is counted and reported, and the replay goes on with the next.
            if (sendError != 0) {
                ++summary.sendErrors;
                report.line("send to " + net::gf_endpointText(toTraffic ? traffic : weather) +
                            " failed: " + net::gf_wsaErrorText(sendError));
            } else if (toTraffic) {
                ++summary.trafficSent;
            } else {
                ++summary.weatherSent;
            }
        }
    }

    if (recorder.joinable()) {
        // Without a deadline this lasts until the recorder finishes by itself, as it does when the
        // server closes the connection; with one, the flag below stops it.
        lf_waitUntil(deadline ? *deadline : Clock::time_point::max(), deadline,
                     [&] { return recorderState.finished.load(); });
        stopRecorder = true;
        recorder.join();
        // Read after the join, so the lines written while the recorder was stopping are included.
        summary.recordedLines = recorderState.lines;
        summary.connections = recorderState.connections;
    }

    report.line("sent " + std::to_string(summary.trafficSent) + " traffic and " + std::to_string(summary.weatherSent) +
                " weather datagrams, " + std::to_string(summary.sendErrors) + " failed" +
                (options.recordFile.empty() ? std::string()
                                            : "; recorded " + std::to_string(summary.recordedLines) + " lines over " +
                                                  std::to_string(summary.connections) + " connection(s)"));
    // A failed recording outranks bad lines and failed sends.
    if (recorderState.failed) {
        summary.exitCode = 2;
    } else if (summary.fileProblems > 0 || summary.sendErrors > 0) {
        summary.exitCode = 1;
    }
    return summary;
}

}  // namespace rtfeed
