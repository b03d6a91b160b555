// "Log.txt": one stream under one mutex, opened with three saved generations.
#include "foundation/log.h"

#include "foundation/file_generations.h"
#include "foundation/shell_state/message_line.h"
#include "foundation/shell_state/stop_request.h"
#include "foundation/time_texts.h"
#include "foundation/version_data.h"

#include <fmt/format.h>

#include <fstream>
#include <mutex>
#include <stdexcept>

namespace {

struct LogState {
    std::mutex mutex;
    std::ofstream stream;
};

// Never destroyed, so a line written from another file's static constructor or destructor
// finds a valid (perhaps closed) stream instead of a dead object.
LogState& lf_state() {
    static LogState* const state = new LogState;
    return *state;
}

// Closes the stream at process exit, after every dynamically initialised global is gone.
struct LogCloser {
    constexpr LogCloser() = default;
    ~LogCloser() { gf_closeLog(); }
};
constinit LogCloser logCloser;

// The line is complete before the lock is taken; the lock covers the write and the flush only.
void lf_write(const std::string& line, bool flush) {
    LogState& state = lf_state();
    std::lock_guard lock(state.mutex);
    if (!state.stream.is_open()) return;
    // A failed write (a full disk) leaves the stream failed; without clearing it no later line
    // would be tried once space is back. What the buffer still holds is written then.
    if (!state.stream.good()) state.stream.clear();
    state.stream.write(line.data(), static_cast<std::streamsize>(line.size()));
    if (flush) state.stream.flush();
}

std::string lf_line(std::string_view prefix, std::string_view text) {
    std::string line;
    line.reserve(prefix.size() + text.size() + 1);
    line.append(prefix).append(text).push_back('\n');
    return line;
}

}  // namespace

void gf_openLog() { gf_openLogIn({}); }

void gf_openLogIn(const std::filesystem::path& folder) {
    const std::filesystem::path path = folder.empty() ? std::filesystem::path("Log.txt") : folder / "Log.txt";
    // Close first: the generations are copies of a file nobody is writing.
    gf_closeLog();
    gf_saveUpto3GenerationsOf(path);
    {
        LogState& state = lf_state();
        std::lock_guard lock(state.mutex);
        state.stream.clear();
        state.stream.open(path, std::ios::out | std::ios::trunc | std::ios::binary);
        if (!state.stream.is_open()) throw std::runtime_error("Failed to write file " + path.string());
    }
    // The message line lies below the log and writes its lines through it from now on.
    gf_setMessageLineLog(&gf_logLine);
    gf_logLine(fmt::format("{} (utc) {} version {} for {}", gf_utcTimeText(gf_systemClockSeconds()), "Tarnwick_P3D",
                           g_programVersion.toString(), "Prepar3D v5/v6"));
}

void gf_closeLog() {
    LogState& state = lf_state();
    std::lock_guard lock(state.mutex);
    if (state.stream.is_open()) state.stream.close();
}

void gf_logLine(std::string_view text) { lf_write(lf_line({}, text), false); }

void gf_logError(std::string_view text) { lf_write(lf_line("==> ", text), true); }

void gf_logLineFlush(std::string_view text) { lf_write(lf_line({}, text), true); }

void gf_logIndented(std::string_view text) { lf_write(lf_line("          ", text), false); }

void gf_flushLog() {
    LogState& state = lf_state();
    std::lock_guard lock(state.mutex);
    if (!state.stream.is_open()) return;
    if (!state.stream.good()) state.stream.clear();
    state.stream.flush();
}

void gf_logLineUnlessStopping(std::string_view text) {
    if (stopRequest.stop.load() || programClosing.load()) return;
    gf_logLine(text);
}

std::string gf_starBanner(std::int64_t countA, std::int64_t countB, bool leadingLineFeed, bool trailingLineFeed,
                          std::string_view title) {
    std::int64_t width = countA + countB;
    if (width % 2 != 0) ++width;
    std::string banner = leadingLineFeed ? "\n" : "";
    const auto length = static_cast<std::int64_t>(title.size());
    if (title.empty()) {
        if (width > 0) banner.append(static_cast<std::size_t>(width), '*');
    } else if (length + 2 < width) {
        const auto side = static_cast<std::size_t>(width / 2 - 1);
        banner.append(side, '*').append(" ").append(title).append(" ").append(side, '*');
    } else {
        banner.assign(title);
    }
    if (trailingLineFeed) banner.push_back('\n');
    return banner;
}
