// The warning message box, and the hook that lets a window or a test take its place.
#pragma once

#include <string>
#include <string_view>

namespace shell {

enum class MessageIcon { warning, error, information };

// Shows a message box; texts are UTF-8.
class MessageBoxPresenter {
public:
    virtual ~MessageBoxPresenter() = default;
    virtual void show(std::string_view text, std::string_view caption, MessageIcon icon) = 0;
};

// Shows the box through the installed presenter. Without one (no window yet) the text goes to
// stderr, where the user who started the program sees it.
void gf_showMessageBox(std::string_view text, std::string_view caption, MessageIcon icon);

// Installs a presenter (not owned; null restores stderr). Any thread may show boxes.
void gf_setMessageBoxPresenter(MessageBoxPresenter* presenter);
void gf_resetMessageBoxPresenter();

// The line written to stderr: "<caption> (<icon>): <text>" and a line feed.
std::string gf_messageBoxLine(std::string_view text, std::string_view caption, MessageIcon icon);

}  // namespace shell
