// The message line's per-second time-out, its reset, its copy for painting and the static-refresh
// announcement.
#include "app/message_line.h"

#include "app/controls.h"
#include "app/resources.h"
#include "app/worker_requests.h"
#include "foundation/text_helpers.h"

namespace {

// A notice set at counter value c goes at the pass that brings the counter to c + 25.
constexpr std::int32_t noticePasses = 24;

}  // namespace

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

void lf_announceStaticRefresh(std::int32_t secondCount) {
    gf_disableParkingControls();
    const std::int32_t seconds = (secondCount / 15 + 1) * 15 - secondCount;
    if (seconds > 0)
        gf_showNotice(
            fmt::format("{} will update static parking in {} second{} ...", productTitle, seconds, gf_plural(seconds)));
    staticRefreshRequest.store(true);
}
