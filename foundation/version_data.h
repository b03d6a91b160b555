// Version numbers of the program and of its data files.
#pragma once

#include <compare>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

struct VersionData {
    std::int32_t major = 0;
    std::int32_t minor = 0;
    std::int32_t patch = 0;

    // "1.2.3" (full match) or a JSON object with "major", "minor" and "patch". Never throws:
    // a bad text is logged as "VersionData exception: ..." and gives {0, 0, 0}.
    static VersionData parse(std::string_view text);

    std::string toString() const;  // "{}.{}.{}"

    // Member by member, major first.
    friend auto operator<=>(const VersionData&, const VersionData&) = default;
};

// A version literal of the form "1.2.3", read at compile time; a malformed literal does not compile.
consteval VersionData gf_versionLiteral(std::string_view text) {
    VersionData version;
    std::int32_t* members[] = {&version.major, &version.minor, &version.patch};
    std::size_t at = 0;
    for (std::size_t i = 0; i < 3; ++i) {
        if (i > 0) {
            if (at >= text.size() || text[at] != '.') throw std::invalid_argument("version literal");
            ++at;
        }
        const std::size_t start = at;
        std::int64_t value = 0;
        while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
            value = value * 10 + (text[at++] - '0');
            if (value > INT32_MAX) throw std::invalid_argument("version literal");
        }
        if (at == start) throw std::invalid_argument("version literal");
        *members[i] = static_cast<std::int32_t>(value);
    }
    if (at != text.size()) throw std::invalid_argument("version literal");
    return version;
}

inline constexpr std::string_view g_programVersionText = "12.2.0";

// Constant-initialised: no other file's global is needed to make it.
inline constexpr VersionData g_programVersion = gf_versionLiteral(g_programVersionText);
