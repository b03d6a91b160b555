// The message line at the foot of the window: one error and one notice that any thread may set,
// and the window thread paints. The setters are inline so that every subsystem's library reaches
// them without linking the application shell.
#pragma once

#include "app/window_messages.h"
#include "foundation/log.h"
#include "platform/ui/window_layer.h"

#include <fmt/format.h>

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

// Asks the window thread to repaint the band. Never called with the mutex held: a post must not
// wait for a window thread that may itself be waiting for the mutex to paint.
inline void gf_postMessageLineRepaint() { ui::gf_postMessage(ui::gf_mainWindow(), WM_APP_MESSAGE_LINE); }

// Shows the error (logged as "Error <text>") and drops the notice; an empty text clears the error.
inline void gf_showError(std::string_view text) {
    {
        std::lock_guard lock(messageLine.mutex);
        messageLine.line.notice.clear();
        messageLine.line.noticeStamp = 0;
        messageLine.line.error.assign(text);
        // A clear is no error to log.
        if (!text.empty()) gf_logLine(fmt::format("Error {}", text));
    }
    gf_postMessageLineRepaint();
}

// Shows the notice unless an error is shown (then nothing happens, not even the log line). An
// empty text clears the notice. With `log`, a non-empty text is also written to the log.
inline void gf_showNotice(std::string_view text, bool log = false) {
    {
        std::lock_guard lock(messageLine.mutex);
        MessageLine& line = messageLine.line;
        if (!line.error.empty()) return;
        line.notice.assign(text);
        line.noticeStamp = text.empty() ? 0 : (line.seconds == 0 ? 1 : line.seconds);
    }
    if (log && !text.empty()) gf_logLine(text);
    gf_postMessageLineRepaint();
}

// Clears the notice unless an error is shown.
inline void gf_clearNotice() {
    {
        std::lock_guard lock(messageLine.mutex);
        if (!messageLine.line.error.empty()) return;
        messageLine.line.notice.clear();
        messageLine.line.noticeStamp = 0;
    }
    gf_postMessageLineRepaint();
}

// Clears the error; callers follow with gf_clearNotice or gf_showNotice.
inline void gf_clearError() {
    bool changed = false;
    {
        std::lock_guard lock(messageLine.mutex);
        changed = !messageLine.line.error.empty();
        messageLine.line.error.clear();
    }
    if (changed) gf_postMessageLineRepaint();
}

// What the painter draws from: both texts copied under the mutex.
MessageLine gf_messageLineCopy();

// One per-second pass of a running flight: advances the counter and drops a notice that has
// been shown for more than 24 passes.
void gf_advanceMessageLineSeconds();

// Both texts empty, counter and stamp 0 (run reset and tests).
void gf_resetMessageLine();

// Announces a static-parking refresh at the next multiple of 15 of the per-second pass count
// `secondCount`, and asks the worker for it.
void lf_announceStaticRefresh(std::int32_t secondCount);
