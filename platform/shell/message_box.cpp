// Message boxes: the installed presenter, else a line on stderr.
#include "platform/shell/message_box.h"

#include <atomic>
#include <cstdio>

namespace shell {
namespace {

// Routes a message box to whichever presenter is installed, or formats it as one line for stderr
// when there is none. The atomic pointer is the only shared state, so installing and showing may
// happen on different threads.
std::atomic<MessageBoxPresenter*> g_presenter{nullptr};

const char* lf_iconName(MessageIcon icon) {
    switch (icon) {
        case MessageIcon::warning:
            return "warning";
        case MessageIcon::error:
            return "error";
        case MessageIcon::information:
            return "information";
    }
    // Reached only by a value outside the enumerators.
    return "message";
}

}  // namespace

std::string gf_messageBoxLine(std::string_view text, std::string_view caption, MessageIcon icon) {
    std::string line(caption);
    line += " (";
    line += lf_iconName(icon);
    line += "): ";
    line += text;
    line += '\n';
    return line;
}

void gf_showMessageBox(std::string_view text, std::string_view caption, MessageIcon icon) {
    // Loaded once, so a reset between the test and the call cannot turn the pointer null.
    if (MessageBoxPresenter* presenter = g_presenter.load()) {
        presenter->show(text, caption, icon);
        return;
    }
    const std::string line = gf_messageBoxLine(text, caption, icon);
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

// The swap does not wait for a show() already running, so the old presenter must outlive such
// calls.
void gf_setMessageBoxPresenter(MessageBoxPresenter* presenter) { g_presenter.store(presenter); }

void gf_resetMessageBoxPresenter() { g_presenter.store(nullptr); }

}  // namespace shell
