// Reading and writing half-hour sets as lists and ranges of slot numbers.
#include "foundation/half_hour_set.h"

#include "foundation/log.h"

#include <fmt/format.h>

#include <charconv>
#include <vector>

namespace {

// Translates between a set of half-hour slots and its text forms. A text with a colon goes to the
// range reader and other non-empty text to the list reader; both split it and turn each part into
// a slot through the same helpers. A bad part voids a whole range but costs a list only that part.
// What the two writers produce reads back as the same set.
constexpr const char* caller = "gf_hours2bitset";

// Needed because std::from_chars does not skip leading blanks. The result is a view into the
// caller's text, and empty when there are only blanks.
std::string_view lf_trim(std::string_view text) {
    constexpr std::string_view blanks = " \t\n\r\f\v";
    const auto first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(blanks);
    return text.substr(first, last - first + 1);
}

// Empty parts are kept, so "3,,5" gives three parts and the middle one is later reported as an
// invalid hour.
std::vector<std::string_view> lf_split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (std::size_t at = text.find(separator); at != std::string_view::npos; at = text.find(separator, start)) {
        parts.push_back(text.substr(start, at - start));
        start = at + 1;
    }
    parts.push_back(text.substr(start));
    return parts;
}

// The leading number of a trimmed part, characters after it ignored; nothing when it is no slot.
std::optional<int> lf_slotNumber(std::string_view trimmed) {
    int value = -1;
    const auto [end, error] = std::from_chars(trimmed.data(), trimmed.data() + trimmed.size(), value);
    // "12abc" gives 12, while "48", "-1" and an empty part give nothing.
    if (error == std::errc() && value >= 0 && value <= 47) return value;
    return std::nullopt;
}

// The slot of one part of the whole text. A text names only its first bad part: the text is in
// the line already, and one line per bad part would write the whole text over and over.
std::optional<int> lf_slot(std::string_view part, std::string_view whole, bool& badPartLogged) {
    const std::string_view trimmed = lf_trim(part);
    const auto number = lf_slotNumber(trimmed);
    if (!number && !badPartLogged) {
        badPartLogged = true;
        gf_logError(fmt::format("{} invalid hour '{}' in {}", caller, trimmed, whole));
    }
    return number;
}

HalfHourSet lf_range(std::string_view text) {
    std::vector<int> numbers;
    bool anyInvalid = false;
    bool badPartLogged = false;
    for (const std::string_view part : lf_split(text, ':')) {
        // Reached with two good numbers and a further part, as in "1:2:3". In "1:x:3" only two
        // numbers are collected, and the invalid flag rejects the text after the loop.
        if (numbers.size() >= 2) {
            gf_logError(fmt::format("{} more than one colon char in: {}", caller, text));
            return {};
        }
        if (const auto number = lf_slot(part, text, badPartLogged))
            numbers.push_back(*number);
        else
            anyInvalid = true;
    }
    if (anyInvalid || numbers.size() != 2) return {};
    const int first = numbers[0];
    const int last = numbers[1];
    // Ranges do not wrap past midnight: "46:1" is refused, and those slots have to be listed as
    // "46,47,0,1".
    if (last < first) {
        gf_logError(fmt::format("{} descending range not allowed ({}:{} in {})", caller, first, last, text));
        return {};
    }
    HalfHourSet set;
    for (int slot = first; slot <= last; ++slot) set.set(static_cast<std::size_t>(slot));
    return set;
}

HalfHourSet lf_list(std::string_view text) {
    HalfHourSet set;
    bool badPartLogged = false;
    for (const std::string_view part : lf_split(text, ','))
        if (const auto number = lf_slot(part, text, badPartLogged)) set.set(static_cast<std::size_t>(*number));
    return set;
}

}  // namespace

HalfHourSet gf_hours2bitset(std::string_view text) {
    // An empty text means no slots and logs nothing, whereas a text of blanks reaches the list
    // reader and is logged as an invalid hour.
    if (text.empty()) return {};
    return text.find(':') != std::string_view::npos ? lf_range(text) : lf_list(text);
}

std::optional<std::string> gf_bitset2hours(const HalfHourSet& set) {
    if (set.none()) return std::nullopt;
    std::string text;
    for (std::size_t slot = 0; slot < set.size(); ++slot) {
        if (!set.test(slot)) continue;
        if (!text.empty()) text.push_back(',');
        text += std::to_string(slot);
    }
    return text;
}

std::optional<std::string> gf_bitset2range(const HalfHourSet& set) {
    // The two searches below rely on this test, since they stop only at a set bit.
    if (set.none()) return std::nullopt;
    std::size_t first = 0;
    while (!set.test(first)) ++first;
    std::size_t last = set.size() - 1;
    while (!set.test(last)) --last;
    // The set is one unbroken run only if its count fills the span. Slots 3, 4 and 5 give 3 = 5 -
    // 3 + 1, but slots 3 and 5 give 2 against 3.
    if (set.count() != last - first + 1) return std::nullopt;
    if (first == last) return std::to_string(first);
    return fmt::format("{}:{}", first, last);
}
