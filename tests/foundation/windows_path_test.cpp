// Windows file-name rules: names without regard to case, trailing dots and blanks dropped, both
// separators, and stored path texts with "\".
#include "foundation/windows_path.h"

#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace fs = std::filesystem;

namespace {

// These tests pin how names and paths are matched the Windows way on a file system that keeps
// upper and lower case apart. Plain tests cover trimming, comparing and converting text without
// touching the disk. The lookup fixture then builds a small folder tree, and each table row asks
// for a path in it and names the entry that must be found, or none. The last test separates a path
// that is absent from one whose status cannot be read.
TEST(WindowsPath, NamesLoseTrailingDotsAndBlanksOnly) {
    EXPECT_EQ(gf_windowsName("model."), "model");
    EXPECT_EQ(gf_windowsName("texture.KLM . ."), "texture.KLM");
    EXPECT_EQ(gf_windowsName(" .x"), " .x");
    // A name made up of dots is trimmed away completely, so callers can get an empty name from a
    // text that was not empty.
    EXPECT_EQ(gf_windowsName("..."), "");
    EXPECT_EQ(gf_windowsName(""), "");
}

TEST(WindowsPath, NamesCompareWithoutCaseForTheLettersOfTheAnsiCodePage) {
    EXPECT_TRUE(gf_sameFileName("Texture.KLM", "texture.klm"));
    EXPECT_TRUE(gf_sameFileName("\xC3\x89mile", "\xC3\xA9MILE"));  // Émile, émile
    EXPECT_TRUE(gf_sameFileName("\xC5\xA0koda", "\xC5\xA1KODA"));  // Škoda, škoda
    // The two letters are U+00FF and U+0178, so this pair does not follow the distance of 0x20
    // that separates É (U+00C9) from é (U+00E9).
    EXPECT_TRUE(gf_sameFileName("\xC3\xBF", "\xC5\xB8"));          // ÿ, Ÿ
    // These signs are U+00F7 and U+00D7, exactly 0x20 apart like a letter pair, so folding that
    // whole range by offset would wrongly match them.
    EXPECT_FALSE(gf_sameFileName("\xC3\xB7", "\xC3\x97"));         // ÷ and × are no letters
    // The comparison folds case but does not trim. Trailing dots count here unless gf_windowsName
    // has removed them first.
    EXPECT_FALSE(gf_sameFileName("model", "model."));
    EXPECT_FALSE(gf_sameFileName("mode", "model"));
    EXPECT_TRUE(gf_sameFileName("a\xFF", "A\xFF"));  // a byte that is no UTF-8 equals itself
    EXPECT_FALSE(gf_sameFileName("a\xFE", "A\xFF"));
    EXPECT_FALSE(gf_sameFileName("\xC3", "\xE3"));  // cut sequences stay bytes
}

TEST(WindowsPath, StoredTextsUseBackslashes) {
    EXPECT_EQ(gf_windowsPathText(fs::path("/sim/SimObjects/Airplanes/aircraft.cfg")),
              "\\sim\\SimObjects\\Airplanes\\aircraft.cfg");
    EXPECT_EQ(gf_windowsPathText(fs::path("a")), "a");
}

struct LookupCase {
    const char* name;
    const char* relative;
    // An empty optional means the lookup must find nothing, while "." stands for the folder
    // itself.
    std::optional<const char*> found;  // relative to the folder, "/" separated
};

void PrintTo(const LookupCase& c, std::ostream* os) { *os << c.name; }

class WindowsPathLookup : public ::testing::TestWithParam<LookupCase> {
protected:
    void SetUp() override {
        // "dup" and "DUP" have to exist side by side, so the fixture needs a file system that
        // tells case apart. On another one the second create_directory would make no new folder.
        for (const char* folder : {"Model", "texture.KLM", "sub", "\xC3\x89mile", "dup", "DUP", "model.old"})
            fs::create_directory(root / folder);
        testing_support::writeFile(root / "B738.AIR", "air");
        testing_support::writeFile(root / "sub" / "Deep.Txt", "deep");
    }
    testing_support::TempFolder root;
};

TEST_P(WindowsPathLookup, FindsWhatWindowsWouldOpen) {
    const LookupCase& c = GetParam();
    const std::optional<fs::path> found = gf_findPathNoCase(root.path(), c.relative);
    if (!c.found) {
        // The dereference is reached only when the check fails, that is when a path was found,
        // because gtest evaluates the streamed message on failure.
        EXPECT_FALSE(found) << *found;
        return;
    }
    ASSERT_TRUE(found);
    // Both sides are normalised, so dots left over from a request such as "Sub\..\.\model" do not
    // matter, but the spelling on disk does.
    EXPECT_EQ(fs::relative(*found, root.path()).lexically_normal(), fs::path(*c.found).lexically_normal());
    EXPECT_TRUE(fs::exists(*found));
}

// Two rows depend on each other: "dup" matches an entry exactly and wins, while "Dup" matches
// neither spelling, so byte order decides and "DUP" comes first, as 'D' (0x44) sorts before 'd'
// (0x64).
INSTANTIATE_TEST_SUITE_P(Cases, WindowsPathLookup,
                         ::testing::Values(LookupCase{"EmptyModelValueNamesTheModelFolder", "model.", "Model"},
                                           LookupCase{"UpperCaseName", "MODEL", "Model"},
                                           LookupCase{"ExtensionInOtherCase", "Texture.klm", "texture.KLM"},
                                           LookupCase{"FlightModelWithTrailingDotAndBlank", "b738.air. ", "B738.AIR"},
                                           LookupCase{"BackslashSeparates", "SUB\\deep.txt", "sub/Deep.Txt"},
                                           LookupCase{"SlashSeparates", "sub/DEEP.TXT", "sub/Deep.Txt"},
                                           LookupCase{"DotDotStepsUp", "Sub\\..\\.\\model", "Model"},
                                           LookupCase{"LatinOneLetters", "\xC3\xA9MILE", "\xC3\x89mile"},
                                           LookupCase{"ExactSpellingWins", "dup", "dup"},
                                           LookupCase{"FirstInByteOrderOtherwise", "Dup", "DUP"},
                                           LookupCase{"DotsInsideTheNameCount", "model.OLD", "model.old"},
                                           LookupCase{"EmptyPathIsTheFolder", "", "."},
                                           LookupCase{"MissingName", "model.KLM", std::nullopt},
                                           LookupCase{"FileIsNoFolder", "B738.air\\x", std::nullopt},
                                           LookupCase{"MissingFolderOnTheWay", "none\\Deep.txt", std::nullopt}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(WindowsPath, StatusFailuresOtherThanAMissingPathAreRaised) {
    testing_support::TempFolder root;
    // The link points to itself, so following it fails with too many levels of links, which is a
    // different error from a path that does not exist.
    fs::create_symlink("loop", root / "loop");
    EXPECT_THROW(gf_findPathNoCase(root.path(), "loop"), fs::filesystem_error);
    // Here the link is first matched without case and is then a folder on the way, so the failure
    // must also come out of the middle of a path.
    EXPECT_THROW(gf_findPathNoCase(root.path(), "LOOP\\x"), fs::filesystem_error);
}

}  // namespace
