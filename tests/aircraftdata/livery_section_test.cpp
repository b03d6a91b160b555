// The section rules: one row per rejection text, and the identities accepted sections get.
#include "aircraftdata/livery_section.h"

#include "aircraftdata/code_pools.h"
#include "livery_fixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Lines = std::vector<std::string>;

// The section's lines after its header; the folder holds model, texture.KLM and B738.air.
struct RejectCase {
    // Becomes the last part of the test's name, so it must be unique among the rows and hold only
    // letters, digits and underscores.
    const char* name;
    Lines lines;
    Lines incomplete;           // IncompleteSections, the folder as "<root>\p"
    Lines invalidAirline = {};  // InvalidAirlineCodes
    // Goes to the section function as an argument of its own, apart from the sim line; the heavy
    // rows therefore give B744 twice.
    std::string modelCode = "B738";
};

void PrintTo(const RejectCase& c, std::ostream* os) { *os << c.name; }

// Gives the rejecting and the accepting tests one aircraft folder, one title already taken and one
// don't-use title.
class SectionFixture : public livery_testing::LiveryTest {
protected:
    void SetUp() override {
        LiveryTest::SetUp();
        // B744.air serves the rows with sim=B744. There is no A320.air, no model.NONE and no
        // texture.DLH, and the three missing-path rows depend on that: adding one of them here
        // would make its row fail.
        dir = aircraft("p", {"model/", "texture.KLM/", "B738.air", "B744.air"});
        DontUseTitles = {"KLM House"};
        // The title a row may find taken.
        gf_makeLiveryData(1, AircraftIdentity{1, 0, 1, 0, 0}, "KLM Taken", "");
    }

    // Takes the lines by value, because it puts the header in front of them and the rows are
    // shared constants. Inside this method the parameter hides the fixture's lines() helper, which
    // reads a report.
    std::list<LiveryData> process(Lines lines, const std::string& modelCode = "B738") {
        lines.insert(lines.begin(), "[fltsim.0]");
        return gf_procesFltSimSection(1, lines, modelCode, dir / "aircraft.cfg", dir);
    }

    fs::path dir;
};

class SectionRules : public SectionFixture, public ::testing::WithParamInterface<RejectCase> {};

// Compared whole, including the blank at its end. The text is no proof of a rejection: accepted
// sections without a usable airline code leave it too, see missingAirlineLine.
const std::string missingAirline =
    "<root>\\p\\aircraft.cfg [fltsim.0] icao_airline is missing, or it has invalid info ";

// The last two reports must stay empty for all rows, so a rejection that also writes to the wrong
// report fails here. The silent rows pass only if none of the four reports holds a line.
TEST_P(SectionRules, RejectWithTheirReport) {
    const RejectCase& c = GetParam();
    EXPECT_TRUE(process(c.lines, c.modelCode).empty());
    EXPECT_EQ(lines(livery_reports::IncompleteSections), c.incomplete);
    EXPECT_EQ(lines(livery_reports::InvalidAirlineCodes), c.invalidAirline);
    EXPECT_EQ(lines(livery_reports::InvalidModelCodes), Lines{});
    EXPECT_EQ(lines(livery_reports::InvalidCfgFiles), Lines{});
}

// A section with nothing wrong in it, so that a row which adds one line is rejected for that line.
const Lines good{"title=KLM 1", "atc_parking_codes=KLM", "sim=B738", "texture=KLM"};

// Works on its own copy, so good stays as it is and calls can be nested, as for the two
// atc_parking_types lines of SecondTypesLine.
Lines lf_with(Lines lines, const std::string& extra) {
    lines.push_back(extra);
    return lines;
}

// A repeated title, codes, types or atc_id key rejects the section before paths are examined:
// SecondRegistrationLineEvenCommented has no texture line, yet only the atc_id text is reported.
// The path text names the model folder whatever is absent; without a model line it ends in a bare
// "model.", also when texture.DLH or A320.air is the one not found. The last three rows leave no
// report line.
INSTANTIATE_TEST_SUITE_P(
    Rejections, SectionRules,
    ::testing::Values(
        RejectCase{"SecondTitle", lf_with(good, "title=KLM 2"), {"<root>\\p [fltsim.0] has more than one title key"}},
        RejectCase{"SecondCodesLineEvenCommented",
                   {"title=KLM 1", "atc_parking_codes=KLM", "//atc_parking_codes=DLH", "sim=B738", "texture=KLM"},
                   {"<root>\\p [fltsim.0] has more than one atc_parking_codes key"}},
        RejectCase{"SecondTypesLine",
                   lf_with(lf_with(good, "atc_parking_types=GATE"), "atc_parking_types=CARGO"),
                   {"<root>\\p [fltsim.0] has more than one atc_parking_types key"}},
        RejectCase{"SecondRegistrationLineEvenCommented",
                   {"title=KLM 1", "atc_parking_codes=KLM", "atc_id=PH-BXA", "//atc_id=PH-BXB", "sim=B738"},
                   {"<root>\\p, [fltsim.0], has more than one atc_id key"}},
        RejectCase{"RejectedWithoutAirline",
                   {"title=X 1", "title=X 2"},
                   {"<root>\\p [fltsim.0] has more than one title key", missingAirline}},
        RejectCase{"UnknownAirlineCodeOfAHeavy",
                   {"title=XYZ 1", "atc_parking_codes=XYZ", "sim=B744", "texture=KLM"},
                   {"'<root>\\p' '[fltsim.0]' has no airline and no regcode info", missingAirline},
                   {"XYZ          in <root>\\p\\aircraft.cfg [fltsim.0]"},
                   "B744"},
        RejectCase{"MissingModelFolder",
                   lf_with(good, "model=NONE"),
                   {"<root>\\p\\model.NONE or related path does not exist: [fltsim.0]"}},
        RejectCase{"MissingTextureFolder",
                   {"title=KLM 1", "atc_parking_codes=KLM", "sim=B738", "texture=DLH"},
                   {"<root>\\p\\model. or related path does not exist: [fltsim.0]"}},
        RejectCase{"MissingFlightModel",
                   {"title=KLM 1", "atc_parking_codes=KLM", "sim=A320", "texture=KLM"},
                   {"<root>\\p\\model. or related path does not exist: [fltsim.0]"}},
        RejectCase{
            "NoTitle", {"atc_parking_codes=KLM", "sim=B738", "texture=KLM"}, {"<root>\\p [fltsim.0] misses title"}},
        RejectCase{"HeavyWithoutAirlineOrRegistration",
                   {"title=Boeing 747", "sim=B744", "texture=KLM"},
                   {"'<root>\\p' '[fltsim.0]' has no airline and no regcode info", missingAirline},
                   {},
                   "B744"},
        RejectCase{"HeavyWithoutAirlineAndUnknownRegistration",
                   {"title=Boeing 747", "atc_id=N747XX", "sim=B744", "texture=KLM"},
                   {"'<root>\\p' '[fltsim.0]' has no airline and regcode not in dbase", missingAirline},
                   {},
                   "B744"},
        RejectCase{"TitleTaken",
                   {"title=KLM Taken", "atc_parking_codes=KLM", "sim=B738", "texture=KLM"},
                   {"<root>\\p [fltsim.0] title 'KLM Taken' already exists"}},
        RejectCase{"RecordWithoutModel",
                   {"title=KLM Nomodel", "atc_parking_codes=KLM", "atc_id=PH-NOM", "sim=B738", "texture=KLM"},
                   {"<root>\\p [fltsim.0] title 'KLM Nomodel' has no airline or model code"}},
        RejectCase{"CodeRfoSilently", {"title=Red", "atc_parking_codes=RFO", "sim=B738", "texture=KLM"}, {}},
        RejectCase{
            "FictionalSilently", {"title=KLM Fictional", "atc_parking_codes=KLM", "sim=B738", "texture=KLM"}, {}},
        RejectCase{
            "DontUseTitleSilently", {"title=KLM House", "atc_parking_codes=KLM", "sim=B738", "texture=KLM"}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

class SectionRulesAccept : public SectionFixture {};

// An unusable registration costs the livery its registration, not its place in the result: it is
// kept with an empty one, and one report line repeats the refused text.
TEST_F(SectionRulesAccept, AnInvalidRegistrationIsReportedAndTheSectionGoesOn) {
    // Each pair is the text after atc_id= and the text the report repeats. For " ;x" the part from
    // the semicolon on is cut and the blank trimmed, so nothing is left to repeat. The second
    // value has thirteen characters, one above the limit.
    const std::pair<const char*, const char*> cases[] = {
        {"PH-BXA,", "PH-BXA,"}, {"PH-BXAAAAAAAA", "PH-BXAAAAAAAA"}, {"PH-*", "PH-*"}, {" ;x", ""}, {"A ,,B", "A ,,B"}};
    for (const auto& [id, reported] : cases) {
        // Needed in each round: all use the title KLM 1, which would count as taken from the
        // second round on, and the report must hold one line, not the sum of the rounds.
        gf_clearScanLists();
        const auto liveries =
            process({"title=KLM 1", "atc_parking_codes=KLM", std::string("atc_id=") + id, "sim=B738", "texture=KLM"});
        ASSERT_EQ(liveries.size(), 1u) << id;
        EXPECT_EQ(liveries.front().registration, "") << id;
        EXPECT_EQ(lines(livery_reports::IncompleteSections),
                  Lines{std::string("invalid atc_id=") + reported + " in: KLM 1"})
            << id;
    }
    gf_clearScanLists();
    EXPECT_EQ(process({"title=KLM 2", "atc_parking_codes=KLM", "atc_id=PH-BXAAAAAAA", "sim=B738", "texture=KLM"})
                  .front()
                  .registration,
              "PH-BXAAAAAAA");  // twelve characters are allowed
}

struct AcceptCase {
    const char* name;
    Lines lines;
    std::string airline, operatorCode, model;
    std::uint8_t cargo;
    std::string registration;
    // True where the section itself has no usable airline code, even when a registration record
    // then supplies the airline, as in DbaseRecordWhole.
    bool missingAirlineLine = false;
};

void PrintTo(const AcceptCase& c, std::ostream* os) { *os << c.name; }

class SectionIdentities : public SectionFixture {
protected:
    // Processes with the default model code B738, and the rows all say sim=B738 first, so another
    // expected model, such as B77W, has to come from a registration record. The folder index 1 is
    // the one process() passes.
    void check(const AcceptCase& c) {
        const auto liveries = process(c.lines);
        ASSERT_EQ(liveries.size(), 1u);
        const LiveryData& l = liveries.front();
        EXPECT_EQ(gf_airlineCode(l.ids.airlineId), c.airline);
        EXPECT_EQ(gf_airlineCode(l.ids.operatorId), c.operatorCode);
        EXPECT_EQ(gf_modelCode(l.ids.modelId), c.model);
        EXPECT_EQ(l.ids.cargo, c.cargo);
        EXPECT_EQ(l.registration, c.registration);
        EXPECT_EQ(l.folderIndex, 1);
        const Lines incomplete = lines(livery_reports::IncompleteSections);
        EXPECT_EQ(incomplete, c.missingAirlineLine ? Lines{missingAirline} : Lines{});
    }
};

class SectionIdentityCases : public SectionIdentities, public ::testing::WithParamInterface<AcceptCase> {};

TEST_P(SectionIdentityCases, ComeFromCodesRegistrationsAndTheFile) { check(GetParam()); }

// A registration record wins over the file: DLH with PH-BVA on a B738 becomes KLM and B77W. Of
// several parking codes the first counts, and a trailing X or C is dropped, so "KLMX, DLH" gives
// KLM, and DLHC gives DLH with cargo still 0. Where no airline is found a B738 becomes PVT, while
// the B744 rows above are rejected. Of repeated sim and texture lines the first is used.
INSTANTIATE_TEST_SUITE_P(
    Cases, SectionIdentityCases,
    ::testing::Values(
        AcceptCase{"CodeWithX",
                   {"title=T", "atc_parking_codes=KLMX, DLH", "sim=B738", "texture=KLM"},
                   "KLM",
                   "",
                   "B738",
                   0,
                   ""},
        AcceptCase{
            "CodeWithC", {"title=T", "atc_parking_codes=DLHC", "sim=B738", "texture=KLM"}, "DLH", "", "B738", 0, ""},
        AcceptCase{"RegistrationBeforeComment",
                   {"title=T", "atc_parking_codes=KLM", "atc_id= PH-BXA ;old", "sim=B738", "texture=KLM"},
                   "KLM",
                   "",
                   "B738",
                   0,
                   "PH-BXA"},
        AcceptCase{"TwoRegistrationsGiveNone",
                   {"title=T", "atc_parking_codes=KLM", "atc_id=PH-BXA,PH-BXB", "sim=B738", "texture=KLM"},
                   "KLM",
                   "",
                   "B738",
                   0,
                   ""},
        AcceptCase{"GenericLiveryDropsItsRegistration",
                   {"title=T", "atc_parking_codes=ZZZ", "atc_id=PH-BXA", "sim=B738", "texture=KLM"},
                   "ZZZ",
                   "",
                   "B738",
                   0,
                   ""},
        AcceptCase{"CargoFromParkingTypes",
                   {"title=T", "atc_parking_codes=KLM", "atc_parking_types=gate, cargo", "sim=B738", "texture=KLM"},
                   "KLM",
                   "",
                   "B738",
                   1,
                   ""},
        AcceptCase{"DbaseRecordWhole",
                   {"title=T", "atc_id=PH-CKA", "sim=B738", "texture=KLM"},
                   "KLM",
                   "MPH",
                   "B744",
                   1,
                   "PH-CKA",
                   true},
        AcceptCase{"RecordAlsoWithACode",
                   {"title=T", "atc_parking_codes=DLH", "atc_id=PH-BVA", "sim=B738", "texture=KLM"},
                   "KLM",
                   "",
                   "B77W",
                   0,
                   "PH-BVA"},
        AcceptCase{"PrivateFromRegistrationInTitle",
                   {"title=Cessna G-EZA", "sim=B738", "texture=KLM"},
                   "DLH",
                   "",
                   "A320",
                   0,
                   "G-EZA",
                   true},
        AcceptCase{
            "PrivateWithoutRegistration", {"title=Cessna", "sim=B738", "texture=KLM"}, "PVT", "", "B738", 0, "", true},
        AcceptCase{"RecordWithoutAirlineIsPrivate",
                   {"title=T", "atc_id=N123AB", "sim=B738", "texture=KLM"},
                   "PVT",
                   "",
                   "B738",
                   0,
                   "N123AB",
                   true},
        AcceptCase{"UnknownRegistrationIsPrivate",
                   {"title=T", "atc_id=PH-ZZZ", "sim=B738", "texture=KLM"},
                   "PVT",
                   "",
                   "B738",
                   0,
                   "PH-ZZZ",
                   true},
        AcceptCase{"RepeatedModelSimAndTextureLinesAreIgnored",
                   {"title=T", "atc_parking_codes=KLM", "sim=B738", "sim=XXXX", "texture=KLM", "texture=XXX"},
                   "KLM",
                   "",
                   "B738",
                   0,
                   "",
                   false}),
    [](const auto& info) { return std::string(info.param.name); });

// A lower-case klm is an unknown code, not KLM: it is reported as invalid and the section is kept
// as PVT.
TEST_F(SectionIdentities, CodesAreNotCaseFolded) {
    const auto liveries = process({"title=T", "atc_parking_codes=klm", "sim=B738", "texture=KLM"});
    ASSERT_EQ(liveries.size(), 1u);
    EXPECT_EQ(gf_airlineCode(liveries.front().ids.airlineId), "PVT");
    EXPECT_EQ(lines(livery_reports::InvalidAirlineCodes), Lines{"klm          in <root>\\p\\aircraft.cfg [fltsim.0]"});
}

// The first section is refused for want of an airline or model code. That attempt must not record
// the title as taken, or the second section, which has no atc_id, would be refused as a duplicate.
// The lists are deliberately not cleared in between.
TEST_F(SectionIdentities, ATitleWithoutUsableIdentityStaysFreeForALaterSection) {
    EXPECT_TRUE(
        process({"title=KLM Nomodel", "atc_parking_codes=KLM", "atc_id=PH-NOM", "sim=B738", "texture=KLM"}).empty());
    EXPECT_EQ(process({"title=KLM Nomodel", "atc_parking_codes=KLM", "sim=B738", "texture=KLM"}).size(), 1u);
}

TEST_F(SectionIdentities, FolderNamesAreFoundAsWindowsFindsThem) {
    aircraft("w", {"Model.Wide/", "Texture.klm/", "b738.AIR"});
    const fs::path w = folder.path() / "w";
    // Called directly because process() is tied to the other folder; the header line must then be
    // given here.
    const auto liveries = gf_procesFltSimSection(
        2, {"[fltsim.0]", "title=T", "atc_parking_codes=KLM", "model=WIDE", "sim=B738", "texture=KLM"}, "B738",
        w / "aircraft.cfg", w);
    EXPECT_EQ(liveries.size(), 1u);
}

// The ending is empty, comment, empty, so removal has to go on until neither kind is left.
TEST_F(SectionIdentities, TrailingEmptyAndCommentLinesAreDroppedFirst) {
    const auto liveries = process({"title=T", "atc_parking_codes=KLM", "sim=B738", "texture=KLM", "", "//x", ""});
    EXPECT_EQ(liveries.size(), 1u);
}

}  // namespace
