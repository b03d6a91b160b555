// Key lines and section headers, matched by hand: a scan reads millions of lines, and these
// simple shapes need no regular expression.
#include "aircraftdata/livery_key_lines.h"

#include "aircraftdata/scan_reports.h"
#include "foundation/log.h"

#include <fmt/format.h>

#include <array>
#include <charconv>
#include <cstdint>

namespace {

// What "\s" is in the classic locale.
constexpr std::string_view blanks = " \t\n\v\f\r";
// The highest number gf_checkFltSimNumbers accepts. gf_fltSimNumber answers with the same number
// for a header it cannot parse, so such a header passes the range check.
constexpr std::uint32_t highestSectionNumber = 10000;

bool lf_isBlank(char c) { return blanks.find(c) != std::string_view::npos; }

// Only ASCII letters change; the bytes of other UTF-8 characters pass through untouched.
char lf_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The text at `at` is `word` in any case (ASCII); `word` is lower case.
bool lf_startsWithNoCase(std::string_view text, std::size_t at, std::string_view word) {
    // Needs at <= text.size(), or the unsigned subtraction wraps; the callers pass results of
    // lf_skipBlanks that keep to this.
    if (text.size() - at < word.size()) return false;
    for (std::size_t i = 0; i < word.size(); ++i)
        if (lf_lower(text[at + i]) != word[i]) return false;
    return true;
}

std::size_t lf_skipBlanks(std::string_view text, std::size_t at) {
    while (at < text.size() && lf_isBlank(text[at])) ++at;
    // Equals text.size() when only blanks are left, which callers use as the test for the end of
    // the line.
    return at;
}

}  // namespace

std::string_view gf_liveryKeyName(LiveryKey key) {
    static constexpr std::array<std::string_view, 8> names{
        "title", "sim", "model", "texture", "atc_model", "atc_id", "atc_parking_types", "atc_parking_codes"};
    // The enumerator's value is the position in names, so both must keep the same order; a value
    // past the end throws std::out_of_range.
    return names.at(static_cast<std::size_t>(key));
}

// In "  Title = Red Bird  " the name starts at 2, the "=" is at 8, and the value runs from 10 to
// 17, giving "Red Bird".
std::optional<std::string_view> gf_keyValue(std::string_view line, LiveryKey key) {
    const std::string_view name = gf_liveryKeyName(key);
    std::size_t at = lf_skipBlanks(line, 0);
    if (!lf_startsWithNoCase(line, at, name)) return std::nullopt;
    at = lf_skipBlanks(line, at + name.size());
    // Requiring "=" right after the name and blanks keeps a longer key such as "model_x" from
    // matching "model".
    if (at >= line.size() || line[at] != '=') return std::nullopt;
    const std::size_t first = lf_skipBlanks(line, at + 1);
    if (first >= line.size()) return std::nullopt;
    const std::size_t last = line.find_last_not_of(blanks);
    const std::string_view value = line.substr(first, last - first + 1);
    // A break inside the value ends any match, as "." does not cross it.
    if (value.find_first_of("\r\n") != std::string_view::npos) return std::nullopt;
    return value;
}

bool gf_readKeyLine(std::string_view line, LiveryKey key, std::string& value) {
    const std::optional<std::string_view> found = gf_keyValue(line, key);
    if (!found) return false;
    // The caller's string is written only on a match and keeps its old content otherwise.
    value.assign(*found);
    return true;
}

std::string gf_fltSimNumber(std::string_view line) {
    // Without this, the search further down would take a commented-out "//[fltsim.0]" for a
    // header.
    if (line.size() >= 2 && line.starts_with("//")) return {};
    std::size_t at = lf_skipBlanks(line, 0);
    if (lf_startsWithNoCase(line, at, "[fltsim.")) {
        // 8 is the length of "[fltsim.".
        const std::size_t digits = at + 8;
        std::size_t end = digits;
        while (end < line.size() && line[end] >= '0' && line[end] <= '9') ++end;
        if (end > digits && end < line.size() && line[end] == ']' && lf_skipBlanks(line, end + 1) == line.size())
            return std::string(line.substr(digits, end - digits));
    }
    // Catches headers the strict form refused: "[fltsim.x]" or "[fltsim.1] main" give "10000",
    // whereas "[fltsim.12]" has already returned "12".
    if (line.find("[fltsim.") != std::string_view::npos || line.find("[FLTSIM.") != std::string_view::npos)
        return "10000";
    return {};
}

bool gf_checkFltSimNumbers(const std::vector<std::string>& lines, const std::filesystem::path& file) {
    bool anyHeader = false;
    bool tooHigh = false;
    for (const std::string& line : lines) {
        const std::string number = gf_fltSimNumber(line);
        if (number.empty()) continue;
        std::int32_t value = 0;
        const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
        // The number holds digits only, so what fails here is one too large for 32 bits, such as
        // 99999999999.
        if (error != std::errc() || end != number.data() + number.size()) {
            gf_logError(fmt::format("fltsim num {} incorrect", line));
            return false;
        }
        anyHeader = true;
        // The loop goes on after a number that is too high, so a later one that does not convert
        // is still logged.
        if (static_cast<std::uint32_t>(value) > highestSectionNumber) tooHigh = true;
    }
    if (!anyHeader) {
        // A file without sections is reported but not refused.
        gf_addNoFltsimFile(file);
        return true;
    }
    if (tooHigh) {
        gf_addInvalidCfgFile(fmt::format("{} contains a [fltsim.x] section with a number < 0 or > {}",
                                         gf_reportPathText(file), highestSectionNumber));
        return false;
    }
    return true;
}
