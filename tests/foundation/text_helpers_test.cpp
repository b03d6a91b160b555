// Trimming, comma lists, comparisons, plurals, percentages and number texts.
#include "foundation/text_helpers.h"

#include <gsl/narrow>
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <ranges>

namespace {

using Parts = std::vector<std::string>;

TEST(TextHelpers, TrimRemovesOnlyTheFourWhiteSpaceBytesAtBothEnds) {
    EXPECT_EQ(gf_trim(" \t\r\n a b \n\r\t "), "a b");
    // Vertical tab and form feed are not among the four, so they stay and also shield the spaces
    // next to them.
    EXPECT_EQ(gf_trim("\v x \f"), "\v x \f");
    EXPECT_EQ(gf_trim(" \t "), "");
    EXPECT_EQ(gf_trim(""), "");
}

TEST(TextHelpers, CommaSplittingKeepsEmptyParts) {
    EXPECT_EQ(gf_splitComma(""), Parts{});
    EXPECT_EQ(gf_splitComma(" a , b ,, c "), (Parts{"a", "b", "", "c"}));
    // A text with n commas gives n + 1 parts, so a comma at the end adds an empty one. The empty
    // text is the exception and gives none.
    EXPECT_EQ(gf_splitComma("a,"), (Parts{"a", ""}));
    EXPECT_EQ(gf_splitComma(","), (Parts{"", ""}));
    // The list form keeps the spaces around its parts, unlike the vector form above and
    // gf_collectTokens below.
    EXPECT_EQ(gf_splitCommaToList(" a , b,"), (std::list<std::string>{" a ", " b", ""}));
    EXPECT_TRUE(gf_splitCommaToList("").empty());
    EXPECT_EQ(gf_collectTokens(std::string_view(" x ;y; ") | std::views::split(';')), (Parts{"x", "y", ""}));
}

TEST(TextHelpers, TidyCommaListOnlyRewritesListsWithWhiteSpace) {
    // "A B" has white space but no comma and stays as it is: only the ends of parts are trimmed.
    // The empty part in "A,\tB,,C" survives.
    const struct {
        std::string in, out;
    } cases[] = {
        {"A,B", "A,B"}, {" A , B ", "A,B"}, {"A,\tB,,C\r\n", "A,B,,C"}, {"A B", "A B"}, {"", ""},
    };
    for (const auto& c : cases) {
        std::string text = c.in;
        gf_tidyCommaList(text);
        EXPECT_EQ(text, c.out) << c.in;
    }
}

TEST(TextHelpers, ComparisonsByUpperCaseAndStar) {
    EXPECT_TRUE(gf_equalsUpper(".xMl", ".XML"));
    EXPECT_FALSE(gf_equalsUpper(".xml ", ".XML"));
    EXPECT_FALSE(gf_equalsUpper("\xC3\xA9", "\xC3\x89"));  // bytes, not characters
    EXPECT_EQ(gf_toUpperByte('q'), 'Q');
    EXPECT_EQ(gf_toUpperByte('\xE9'), '\xE9');
    EXPECT_TRUE(gf_equalsWithStar("KLM", "KLM*"));
    // The second text has to be the first plus exactly one star, so equal texts do not match.
    EXPECT_FALSE(gf_equalsWithStar("KLM", "KLM"));
    EXPECT_FALSE(gf_equalsWithStar("KLM", "KLMX"));
    EXPECT_FALSE(gf_equalsWithStar("KLM", "KL**"));
}

TEST(TextHelpers, PluralOfEachCountType) {
    EXPECT_EQ(gf_plural(std::int64_t{1}), "");
    EXPECT_EQ(gf_plural(std::int64_t{0}), "s");
    EXPECT_EQ(gf_plural(std::int64_t{2}), "s");
    // Negative counts take no "s", while zero does.
    EXPECT_EQ(gf_plural(std::int64_t{-3}), "");
    EXPECT_EQ(gf_plural(std::int32_t{1}), "");
    EXPECT_EQ(gf_plural(std::int32_t{-1}), "");
    EXPECT_EQ(gf_plural(std::int32_t{7}), "s");
    EXPECT_EQ(gf_plural(std::uint32_t{1}), "");
    // Passed on as a signed 32-bit number, this value would be -1 and lose its "s".
    EXPECT_EQ(gf_plural(std::numeric_limits<std::uint32_t>::max()), "s");
}

TEST(TextHelpers, PercentageRoundsHalvesAwayFromZero) {
    EXPECT_EQ(gf_percentage(1, 3), 33);
    EXPECT_EQ(gf_percentage(2, 3), 67);
    EXPECT_EQ(gf_percentage(5, 0), 0);
    EXPECT_EQ(gf_percentage(5, -2), 0);
    // 1 of 8 is 12.5 percent and becomes 13, and its negative becomes -13. A total of zero or less
    // gives 0 instead of a division.
    EXPECT_EQ(gf_percentage(1, 8), 13);
    EXPECT_EQ(gf_percentage(-1, 8), -13);
    EXPECT_EQ(gf_percentage(3, 2), 150);
    // A hundred times 2^40 fits 64 bits but not the narrower result, so the call throws rather
    // than return a cut number.
    EXPECT_THROW(gf_percentage(std::int64_t{1} << 40, 1), gsl::narrowing_error);
}

TEST(TextHelpers, FloatTextShowsADecimalOnlyForFractions) {
    EXPECT_EQ(gf_floatText(24.0), "24");
    EXPECT_EQ(gf_floatText(0.5), "0.5");
    EXPECT_EQ(gf_floatText(0.0), "0");
    // 1.25 is exact in binary and therefore a true tie, which goes to the even digit 2.
    // gf_percentage would round such a tie up.
    EXPECT_EQ(gf_floatText(1.25), "1.2");  // one decimal, as the format rounds it
}

TEST(TextHelpers, PrintableTextReplacesOnlyControlBytes) {
    // The length 14 is needed because the text holds a zero byte, where a plain literal would end.
    // The escape byte is replaced, but the "[31m" after it is printable and stays.
    EXPECT_EQ(gf_printableText(std::string("A\0B\tC\nD\x1b[31mE\x7f", 14)), "A?B?C?D?[31mE?");
    EXPECT_EQ(gf_printableText("Z\xc3\xbcrich 737"), "Z\xc3\xbcrich 737");  // UTF-8 stays whole
    EXPECT_TRUE(gf_hasControlCharacter("a\rb"));
    EXPECT_FALSE(gf_hasControlCharacter("Z\xc3\xbcrich ~"));
}

}  // namespace
