// Small text functions shared across the program: trimming, comma lists, comparisons,
// plurals, percentages, number texts, and outside texts made safe for the log.
#pragma once

#include <cstdint>
#include <list>
#include <ranges>
#include <string>
#include <string_view>
#include <vector>

// Without blanks, tabs, line feeds and carriage returns at both ends.
std::string gf_trim(std::string_view text);
std::string_view gf_trimmedView(std::string_view text);

// The parts between commas, each trimmed; empty parts stay; an empty text gives none.
std::vector<std::string> gf_splitComma(std::string_view text);
// The parts between commas, untrimmed; an empty text gives none.
std::list<std::string> gf_splitCommaToList(std::string_view text);

// The trimmed parts of an already split text (a range of character ranges).
template <std::ranges::input_range Parts>
std::vector<std::string> gf_collectTokens(Parts&& parts) {
    std::vector<std::string> tokens;
    for (auto&& part : parts) {
        std::string piece;
        for (const char c : part) piece += c;
        tokens.push_back(gf_trim(piece));
    }
    return tokens;
}

// When the text holds a blank, tab, line feed or carriage return: its comma parts trimmed and
// joined with ","; otherwise unchanged.
void gf_tidyCommaList(std::string& text);

// Upper-cases one byte as the C locale does (a to z only).
char gf_toUpperByte(char c);
// The text upper-cased byte by byte equals the literal exactly (".TXT", ".XML").
bool gf_equalsUpper(std::string_view text, std::string_view literal);
// b is a followed by "*".
bool gf_equalsWithStar(std::string_view a, std::string_view b);

// "" for 1 (and for negative counts), else "s".
std::string gf_plural(std::int64_t count);
std::string gf_plural(std::int32_t count);
std::string gf_plural(std::uint32_t count);

// 100 * a / b rounded half away from zero; 0 when b <= 0. gsl::narrowing_error when the
// result does not fit an int.
int gf_percentage(std::int64_t a, std::int64_t b);

// "24" for 24.0, "0.5" for 0.5: no decimal for whole numbers, else one.
std::string gf_floatText(double x);

// The text with every control character (codes 0 to 31 and 127) replaced by '?', so that a text
// from outside (a datagram, the simulator) can neither break a log line nor smuggle terminal
// controls into it.
std::string gf_printableText(std::string_view text);

// Whether the text holds a control character at all (the common case needs no copy).
bool gf_hasControlCharacter(std::string_view text);
