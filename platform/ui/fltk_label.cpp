// FLTK label escaping.
#include "platform/ui/fltk_label.h"

namespace ui {

// Only an '@' in first place is doubled, but '&' is doubled wherever it stands: "@a&b@" becomes
// "@@a&&b@".
std::string gf_fltkLabelText(std::string_view text) {
    std::string result;
    result.reserve(text.size() + 1);
    if (!text.empty() && text.front() == '@') result.push_back('@');
    for (const char c : text) {
        if (c == '&') result.push_back('&');
        result.push_back(c);
    }
    return result;
}

}  // namespace ui
