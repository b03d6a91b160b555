// The prefix match a combo box's select-by-prefix uses: the entry begins with the prefix, ASCII
// letters compared without case.
#pragma once

#include <string_view>

namespace ui {

inline bool gf_startsWithIgnoringCase(std::wstring_view text, std::wstring_view prefix) {
    if (prefix.size() > text.size()) return false;
    const auto fold = [](wchar_t c) { return (c >= L'A' && c <= L'Z') ? static_cast<wchar_t>(c - L'A' + L'a') : c; };
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if (fold(text[i]) != fold(prefix[i])) return false;
    }
    return true;
}

}  // namespace ui
