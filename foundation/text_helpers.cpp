// Trimming, comma lists, comparisons, plurals, percentages, number texts, printable texts.
#include "foundation/text_helpers.h"

#include <fmt/format.h>
#include <gsl/narrow>

#include <algorithm>
#include <cmath>

namespace {

// Cuts, compares and formats texts byte by byte. Both comma splitters share lf_splitOnComma and
// differ in trimming and container, and gf_tidyCommaList rejoins the trimmed parts. One
// control-character test serves both the check and the replacement, so a caller can ask first and
// copy only when needed.
constexpr std::string_view whiteSpace = " \t\n\r";

bool lf_isControl(char c) {
    // Without the cast, UTF-8 bytes above 0x7F would be negative where char is signed and count as
    // control characters.
    const auto code = static_cast<unsigned char>(c);
    return code < 0x20 || code == 0x7F;
}

template <typename Out>
void lf_splitOnComma(std::string_view text, Out&& add) {
    if (text.empty()) return;
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = text.find(',', start);
        // Adds the last part too, before the return: "a," gives "a" and an empty part.
        add(text.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
        if (comma == std::string_view::npos) return;
        start = comma + 1;
    }
}

}  // namespace

std::string_view gf_trimmedView(std::string_view text) {
    // Short texts, mostly without blanks: a plain loop beats the general search.
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    std::size_t first = 0;
    std::size_t end = text.size();
    while (first < end && blank(text[first])) ++first;
    while (end > first && blank(text[end - 1])) --end;
    // The view points into the caller's text and must not outlive it; a text of blanks alone gives
    // an empty view.
    return text.substr(first, end - first);
}

std::string gf_trim(std::string_view text) { return std::string(gf_trimmedView(text)); }

std::vector<std::string> gf_splitComma(std::string_view text) {
    std::vector<std::string> parts;
    lf_splitOnComma(text, [&](std::string_view part) { parts.push_back(gf_trim(part)); });
    return parts;
}

std::list<std::string> gf_splitCommaToList(std::string_view text) {
    std::list<std::string> parts;
    lf_splitOnComma(text, [&](std::string_view part) { parts.emplace_back(part); });
    return parts;
}

void gf_tidyCommaList(std::string& text) {
    // These must stay the same four characters that gf_trimmedView cuts. Blanks inside a part
    // remain: "a , b c" becomes "a,b c".
    if (text.find_first_of(whiteSpace) == std::string::npos) return;
    std::string tidy;
    bool first = true;
    for (const std::string& part : gf_splitComma(text)) {
        // A flag rather than a test for an empty result, since the first part may itself be empty:
        // " ,b" becomes ",b".
        if (!first) tidy += ',';
        tidy += part;
        first = false;
    }
    text = std::move(tidy);
}

char gf_toUpperByte(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool gf_equalsUpper(std::string_view text, std::string_view literal) {
    if (text.size() != literal.size()) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Only the text is upper-cased, so a literal with a letter from a to z never matches.
        if (gf_toUpperByte(text[i]) != literal[i]) return false;
    }
    return true;
}

bool gf_equalsWithStar(std::string_view a, std::string_view b) {
    return b.size() == a.size() + 1 && b.substr(0, a.size()) == a && b.back() == '*';
}

std::string gf_plural(std::int64_t count) { return count == 1 || count < 0 ? "" : "s"; }
std::string gf_plural(std::int32_t count) { return gf_plural(static_cast<std::int64_t>(count)); }
std::string gf_plural(std::uint32_t count) { return count == 1 ? "" : "s"; }

int gf_percentage(std::int64_t a, std::int64_t b) {
    if (b <= 0) return 0;
    // Working in double keeps 100 * a from overflowing. 1 of 8 is 12.5 and gives 13. Rounding
    // comes first because gsl::narrow also throws on a lost fraction.
    const double percent = std::round(100.0 * static_cast<double>(a) / static_cast<double>(b));
    return gsl::narrow<int>(percent);
}

std::string gf_floatText(double x) {
    if (std::trunc(x) == x) return fmt::format("{:.0f}", x);
    // A value just short of a whole number keeps its decimal: 23.96 gives "24.0".
    return fmt::format("{:.1f}", x);
}

bool gf_hasControlCharacter(std::string_view text) { return std::any_of(text.begin(), text.end(), lf_isControl); }

std::string gf_printableText(std::string_view text) {
    std::string out(text);
    std::replace_if(out.begin(), out.end(), lf_isControl, '?');
    return out;
}
