// The message line at the foot of the window: one error and one notice that any thread may set,
// and the window thread paints.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>

struct MessageLine {
    std::string notice;
    std::string error;  // wins over the notice while not empty
    // Per-second passes of a running flight; notices time out by it.
    std::int32_t seconds = 0;
    // `seconds` when the notice was set, at least 1; 0 exactly while the notice is empty.
    std::int32_t noticeStamp = 0;
};

// The message line and its mutex; the main window takes them over once it exists. The mutex may
// be held while the log's is taken, never the other way round.
struct MessageLineHolder {
    std::mutex mutex;
    MessageLine line;
};
inline MessageLineHolder messageLine;

// Where the message line's log lines go. The log lies above this state, so it installs itself
// here when it opens; before that (and with none) the lines are dropped, as the log would drop
// them too.
using MessageLineLog = void (*)(std::string_view line);
void gf_setMessageLineLog(MessageLineLog log);

// Asks the window thread to repaint the band. Never called with the mutex held: a post must not
// wait for a window thread that may itself be waiting for the mutex to paint.
void gf_postMessageLineRepaint();

// Shows the error (logged as "Error <text>") and drops the notice; an empty text clears the error.
void gf_showError(std::string_view text);

// Shows the notice unless an error is shown (then nothing happens, not even the log line). An
// empty text clears the notice. With `log`, a non-empty text is also written to the log.
void gf_showNotice(std::string_view text, bool log = false);

// Clears the notice unless an error is shown.
void gf_clearNotice();

// Clears the error; callers follow with gf_clearNotice or gf_showNotice.
void gf_clearError();

// What the painter draws from: both texts copied under the mutex.
MessageLine gf_messageLineCopy();

// One per-second pass of a running flight: advances the counter and drops a notice that has
// been shown for more than 24 passes.
void gf_advanceMessageLineSeconds();

// Both texts empty, counter and stamp 0 (run reset and tests).
void gf_resetMessageLine();
