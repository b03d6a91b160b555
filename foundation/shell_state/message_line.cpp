// The message line's setters, its per-second time-out, its reset and its copy for painting.
#include "foundation/shell_state/message_line.h"

#include "foundation/shell_state/window_messages.h"
#include "platform/ui/window_layer.h"

#include <fmt/format.h>

#include <atomic>

namespace {

// A notice set at counter value c goes at the pass that brings the counter to c + 25.
constexpr std::int32_t noticePasses = 24;

constinit std::atomic<MessageLineLog> logSink{nullptr};

void lf_log(std::string_view text) {
    if (const MessageLineLog log = logSink.load()) log(text);
}

}  // namespace

void gf_setMessageLineLog(MessageLineLog log) { logSink.store(log); }

void gf_postMessageLineRepaint() { ui::gf_postMessage(ui::gf_mainWindow(), WM_APP_MESSAGE_LINE); }

void gf_showError(std::string_view text) {
    {
        std::lock_guard lock(messageLine.mutex);
        messageLine.line.notice.clear();
        messageLine.line.noticeStamp = 0;
        messageLine.line.error.assign(text);
        // A clear is no error to log.
        if (!text.empty()) lf_log(fmt::format("Error {}", text));
    }
    gf_postMessageLineRepaint();
}

void gf_showNotice(std::string_view text, bool log) {
    {
        std::lock_guard lock(messageLine.mutex);
        MessageLine& line = messageLine.line;
        if (!line.error.empty()) return;
        line.notice.assign(text);
        line.noticeStamp = text.empty() ? 0 : (line.seconds == 0 ? 1 : line.seconds);
    }
    if (log && !text.empty()) lf_log(text);
    gf_postMessageLineRepaint();
}

void gf_clearNotice() {
    {
        std::lock_guard lock(messageLine.mutex);
        if (!messageLine.line.error.empty()) return;
        messageLine.line.notice.clear();
        messageLine.line.noticeStamp = 0;
    }
    gf_postMessageLineRepaint();
}

void gf_clearError() {
    bool changed = false;
    {
        std::lock_guard lock(messageLine.mutex);
        changed = !messageLine.line.error.empty();
        messageLine.line.error.clear();
    }
    if (changed) gf_postMessageLineRepaint();
}

MessageLine gf_messageLineCopy() {
    std::lock_guard lock(messageLine.mutex);
    return messageLine.line;
}

void gf_advanceMessageLineSeconds() {
    bool cleared = false;
    {
        // Test and clear under one lock, so that a notice set in between is not the one dropped.
        std::lock_guard lock(messageLine.mutex);
        MessageLine& line = messageLine.line;
        ++line.seconds;
        if (line.noticeStamp > 0 && line.seconds - line.noticeStamp > noticePasses && line.error.empty()) {
            line.notice.clear();
            line.noticeStamp = 0;
            cleared = true;
        }
    }
    if (cleared) gf_postMessageLineRepaint();
}

void gf_resetMessageLine() {
    {
        std::lock_guard lock(messageLine.mutex);
        messageLine.line = MessageLine{};
    }
    gf_postMessageLineRepaint();
}
