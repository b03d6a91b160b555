// Look-ups on the dbase: registrations and their variants, registrations in texts, known codes,
// similar prefixes, publishers of paths and the airport texts of outside publishers.
#include "aircraftdata/dbase_lookups.h"

#include "aircraftdata/dbase_fixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace {

using dbase_testing::DbaseTest;
using dbase_testing::DbaseXml;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::UnorderedElementsAre;

// Checks the look-ups that work on the tables filled by the dbase reading. Most tests use a
// fixture that has already read the default document, so they query at once; those that need other
// contents clear the tables and read their own document first. The expected ids come from the
// interning order of that default document, and the tests on shuffling and on stand counts also
// depend on the RANDOM setting and on the log in the scratch folder.
TEST(RegistrationVariants, OnlyLongUnhyphenatedNonUsRegistrationsGetHyphenatedForms) {
    const std::pair<const char*, std::vector<std::string>> cases[] = {
        {"PHBXA", {"PH-BXA", "P-HBXA", "PHBXA"}},
        {"DAIPA", {"DA-IPA", "D-AIPA", "DAIPA"}},
        {"PHBX", {"PHBX"}},      // four characters
        {"N123AB", {"N123AB"}},  // US registration
        {"PH-BXA", {"PH-BXA"}},  // hyphen already
        {"", {""}},
    };
    // ElementsAreArray compares order as well as content, so the hyphenated forms must come before
    // the registration as given.
    for (const auto& [registration, variants] : cases)
        EXPECT_THAT(gf_registrationVariants(registration), ElementsAreArray(variants)) << registration;
}

// The base SetUp has to run first: it clears the tables and turns RANDOM off before the default
// document is read into them.
class DbaseLookupsTest : public DbaseTest {
protected:
    void SetUp() override {
        DbaseTest::SetUp();
        read(DbaseXml{});
    }
};

struct FoundCase {
    const char* name;
    const char* registration;
    // The id follows the sorted codes of the aircrafts section after the empty code 0: A320 is 1,
    // A388 is 2, B738 is 3, B744 is 4 and C172 is 5.
    std::uint16_t modelId;
};

void PrintTo(const FoundCase& c, std::ostream* out) { *out << c.name; }

class RegistrationFoundTest : public DbaseLookupsTest, public ::testing::WithParamInterface<FoundCase> {};

// The text asked for may differ from the listed one: PHBXA is found through its variant PH-BXA,
// and DAIPA through D-AIPA. PHBXB is listed without a hyphen and is found by its last variant, the
// unchanged text.
TEST_P(RegistrationFoundTest, UnderItsDbaseForm) {
    const auto identity = gf_findRegistration(GetParam().registration);
    ASSERT_TRUE(identity);
    EXPECT_EQ(identity->modelId, GetParam().modelId);
    EXPECT_EQ(identity->fromDbase, 1);
}

INSTANTIATE_TEST_SUITE_P(Registrations, RegistrationFoundTest,
                         ::testing::Values(FoundCase{"HyphenAfterTwo", "PHBXA", 3}, FoundCase{"AsListed", "PH-BXA", 3},
                                           FoundCase{"HyphenAfterOne", "DAIPA", 1},
                                           FoundCase{"AsListedWithOneLetter", "D-AIPA", 1},
                                           FoundCase{"UsRegistration", "N123AB", 5},
                                           FoundCase{"ListedWithoutHyphen", "PHBXB", 4}),
                         [](const auto& info) { return std::string(info.param.name); });

// Variants only add hyphens and never remove them: PHBXB is listed, yet PH-BXB finds nothing.
TEST_F(DbaseLookupsTest, RegistrationIsNotFoundUnderOtherForms) {
    // Not listed, listed only in another form than the variants, a prefix of a listed one, empty.
    for (const char* registration : {"PH-BXC", "PHBX", "N123A", "PH-BXB", ""})
        EXPECT_FALSE(gf_findRegistration(registration)) << registration;
}

TEST_F(DbaseLookupsTest, RegistrationInTextIsTheFirstShortRegistrationContained) {
    // The fixture has already read the default document, whose records would otherwise mix with
    // the ones below.
    dbase_testing::resetDbaseTables();
    read(DbaseXml{}.set("dbase", R"(<d r="PHBXB" m="B744"/><d r="PHBXA" m="B738"/><d r="G-ABCD" m="A320"/>)"
                                 R"(<d r="EIABC" m="A320"/><d r="ABC" m="A320"/><d r="" m="A320"/>)"));
    const std::pair<const char*, std::optional<std::string>> cases[] = {
        {"KLM PHBXA and PHBXB", "PHBXA"},      // both contained: the first in sorted order
        {"Aer Lingus EIABC", "ABC"},           // ABC sorts before EIABC and is inside it
        {"G-ABCD", "ABC"},                     // six characters: too long, but ABC is inside
        {"Titles without one", std::nullopt},  // the empty registration matches nothing
        {"", std::nullopt},
        {"PHBX", std::nullopt},
    };
    for (const auto& [text, registration] : cases) EXPECT_EQ(gf_registrationInText(text), registration) << text;
}

TEST_F(DbaseLookupsTest, KnownCodesIgnoreTheEmptyCodeAndCargoOperators) {
    EXPECT_TRUE(gf_isKnownModel("B738"));
    EXPECT_FALSE(gf_isKnownModel("B744F")) << "cargo types are interned, not known models";
    EXPECT_FALSE(gf_isKnownModel(""));
    EXPECT_TRUE(gf_isKnownAirline("KLM"));
    EXPECT_FALSE(gf_isKnownAirline("MPH"));
    EXPECT_FALSE(gf_isKnownAirline(""));
}

// The category query has a side effect: a code not yet in the pool is added to it. ZZZZ belongs to
// no category set, so it comes out as Light and raises the model count by one.
TEST_F(DbaseLookupsTest, ModelCodeCategoryInternsUnseenCodes) {
    EXPECT_EQ(gf_modelCodeCategory("B738"), AircraftCategory::Large);
    EXPECT_EQ(gf_modelCodeCategory("B73H"), AircraftCategory::Large) << "through the fixes";
    // Taken after the two queries above, which add nothing: B738 is already in the pool and B73H
    // resolves to it.
    const std::size_t count = gf_modelCount();
    EXPECT_EQ(gf_modelCodeCategory("ZZZZ"), AircraftCategory::Light);
    EXPECT_EQ(gf_modelCount(), count + 1);
}

TEST_F(DbaseLookupsTest, SimilarPrefixesAreShuffledInPlaceOnlyWithRandomOn) {
    dbase_testing::resetDbaseTables();
    read(DbaseXml{}.set("prefixes", R"(<similar types="PH,PJ,PZ,P4,P2"/>)"));
    EXPECT_TRUE(gf_similarPrefixes("XX").empty());
    // Asked twice with RANDOM off, the list keeps its sorted order, and PH itself is left out.
    EXPECT_THAT(gf_similarPrefixes("PH"), ElementsAre("P2", "P4", "PJ", "PZ"));
    EXPECT_THAT(gf_similarPrefixes("PH"), ElementsAre("P2", "P4", "PJ", "PZ"));

    settings::RANDOM.value = true;
    std::set<std::vector<std::string>> orders;
    // Four prefixes have 24 possible orders, so fifty shuffles that all give the same one are
    // practically impossible.
    for (int i = 0; i < 50; ++i) {
        // The reference is compared and copied before the next call, which reorders the same list.
        const std::vector<std::string>& list = gf_similarPrefixes("PH");
        EXPECT_THAT(list, UnorderedElementsAre("P2", "P4", "PJ", "PZ"));
        orders.insert(list);
    }
    EXPECT_GT(orders.size(), 1u);
    // The caller's reference is the stored list: what it sees is what the next call reorders.
    EXPECT_EQ(&gf_similarPrefixes("PH"), &gf_dbase().similarPrefixes.at("PH"));
}

// The result is the first name of the group, whichever name matched: my_ft_airport contains FT in
// lower case, and the answer is FlyTampa. A name may match inside a longer folder name.
TEST_F(DbaseLookupsTest, PublisherOfPathIgnoresCaseAndTakesTheFirstGroup) {
    dbase_testing::resetDbaseTables();
    read(DbaseXml{}.set("publishers", R"(<pub names="Aerosoft,AS"/><pub names="FlyTampa,FT,Aerosoft"/>)"
                                      R"(<pub names=",Stray"/>)"));
    const std::pair<const char*, std::optional<std::string>> cases[] = {
        {"C:/Scenery/FLYTAMPA/Amsterdam/scenery/EHAM.bgl", "FlyTampa"},
        {"C:/Scenery/aerosoft/EDDF.bgl", "Aerosoft"},  // in two groups: the first wins
        {"C:/Scenery/my_ft_airport/X.bgl", "FlyTampa"},
        {"C:/Scenery/stray/X.bgl", "Stray"},       // the group survives its empty name
        {"C:/Scenery/Other/X.bgl", std::nullopt},  // and the empty name matches nothing
    };
    for (const auto& [path, publisher] : cases) EXPECT_EQ(gf_publisherOfPath(path), publisher) << path;
}

// The orbx check comes before the publisher groups: the first path also contains Aerosoft, yet
// gives simaddon. A path without any known publisher gives an empty text.
TEST_F(DbaseLookupsTest, PublisherFromFilenameSaysSimaddonForOrbxInAnyCase) {
    std::vector<std::string> scanLog;
    const auto toScanLog = [&](std::string_view line) { scanLog.emplace_back(line); };
    EXPECT_EQ(gf_publisherFromFilename("D:/orbx/Aerosoft/EHAM.bgl", toScanLog), "simaddon");
    EXPECT_EQ(gf_publisherFromFilename("D:/ORBX/x.bgl", toScanLog), "simaddon");
    EXPECT_THAT(scanLog, ElementsAre("from filename => publisher simaddon", "from filename => publisher simaddon"));
    EXPECT_EQ(gf_publisherFromFilename("D:/Aerosoft/EDDF.bgl", toScanLog), "Aerosoft");
    EXPECT_EQ(gf_publisherFromFilename("D:/Nobody/EDDF.bgl", toScanLog), "");
    // Still two lines: neither the Aerosoft path nor the unknown one writes to the scan log.
    EXPECT_EQ(scanLog.size(), 2u);
}

// The text must start with the airport code in the same case, and the number behind it becomes the
// stand count. EHAM120x gives 120, the trailing letter being ignored. EHAMX still matches, but the
// count keeps its former value and the log gets a line.
TEST_F(DbaseLookupsTest, ThirdPartyAirportTextGivesItsStandCount) {
    struct Case {
        const char* text;
        bool matches;
        int stands;
        bool logged;
    };
    const Case cases[] = {
        {"EHAM", true, -7, true},    {"EHAM2", true, 2, false},   {"EHAM120x", true, 120, false},
        {"EHAM-3", true, -3, false}, {"EHAMX", true, -7, true},   {"EHAM-", true, -7, true},
        {"EHA", false, -7, false},   {"EGLL5", false, -7, false}, {"eham5", false, -7, false},
    };
    for (const Case& c : cases) {
        // The start value -7 appears in no case text, so finding it afterwards shows that the
        // matcher left the count alone.
        int stands = -7;
        EXPECT_EQ(matchThirdPartyAirport("FlyTampa", FixedCode<4>("EHAM"), stands)(c.text), c.matches) << c.text;
        EXPECT_EQ(stands, c.stands) << c.text;
    }
    // An empty airport code matches nothing, although every text starts with an empty one.
    int stands = 0;
    EXPECT_FALSE(matchThirdPartyAirport("FlyTampa", FixedCode<4>(), stands)("EHAM1"));
    const std::string log = folder.logBody();
    // The log is checked both ways: a line must be there for a match without a number, and must be
    // absent for the other cases.
    for (const Case& c : cases) {
        const std::string line = std::string("==> FlyTampa EHAM ") + c.text + " invalid number\n";
        EXPECT_EQ(log.find(line) != std::string::npos, c.logged) << c.text;
    }
}

}  // namespace
