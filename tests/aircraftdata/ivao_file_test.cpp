// IVAO model-matching files: the model from the folder name, the airline from the title, and
// what their sections need.
#include "aircraftdata/ivao_file.h"

#include "aircraftdata/code_pools.h"
#include "livery_fixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Lines = std::vector<std::string>;

// Checks IVAO files from the smallest step to the whole file: a model code cut from the folder
// name, an airline code cut from the title, single sections turned into liveries, and finally a
// file on disk. The two parameterised suites take their rows from the case structs, while the
// section tests work on one real aircraft folder, because textures are looked up on disk.
// Rejections are read back from the shared livery reports, so a result and its report lines are
// checked together.
struct PathCase {
    const char* name;
    const char* path;
    std::string model;
    Lines invalidModels = {};
    Lines fixes = {};
};

// GoogleTest finds this by argument-dependent lookup and then shows the case name in failures, not
// the raw bytes of the struct.
void PrintTo(const PathCase& c, std::ostream* os) { *os << c.name; }

// LiveryTest is already a GoogleTest fixture, so the parameter comes through WithParamInterface;
// TestWithParam would bring in a second Test base.
class IvaoModelFromPath : public livery_testing::LiveryTest, public ::testing::WithParamInterface<PathCase> {};

// Both reports are compared in every case, so the default empty lists also demand that a good
// folder name reports nothing.
TEST_P(IvaoModelFromPath, ComesFromTheAircraftFolder) {
    const PathCase& c = GetParam();
    EXPECT_EQ(gf_ivaoModelFromPath(c.path), c.model);
    EXPECT_EQ(gf_reportLines(livery_reports::InvalidModelCodes), c.invalidModels);
    EXPECT_EQ(gf_reportLines(livery_reports::ModelFixes), c.fixes);
}

// The code is the four characters after the IVAO_ prefix: T154B2 gives T154 and GLID_KA8 gives
// GLID. B73H goes through the fix table and comes back as B738 with a fix line. XXXX has the right
// form but is unknown, so it is reported by name, while a path of the wrong form, such as one with
// a dash, is reported with a blank code column. Report lines show the path with backslashes.
INSTANTIATE_TEST_SUITE_P(
    Cases, IvaoModelFromPath,
    ::testing::Values(PathCase{"WideVariant", "/sim/IVAO_MTL/IVAO_B738w/aircraft.cfg", "B738"},
                      PathCase{"Freighter", "/sim/IVAO_MTL/IVAO_B744F/Aircraft.CFG", "B744"},
                      PathCase{"Glider", "/sim/IVAO_MTL/IVAO_GLID_KA8/aircraft.cfg", "GLID"},
                      PathCase{"Tupolev", "/sim/IVAO_MTL/IVAO_T154B2/aircraft.cfg", "T154"},
                      PathCase{"SetFolderInOtherCase", "/sim/ivao_mtl/ivao_A320/aircraft.cfg", "A320"},
                      PathCase{"FixedCode",
                               "/sim/IVAO_MTL/IVAO_B73H/aircraft.cfg",
                               "B738",
                               {},
                               {"Model fix: B73H found in \\sim\\IVAO_MTL\\IVAO_B73H\\aircraft.cfg changed into B738"}},
                      PathCase{"UnknownCode",
                               "/sim/IVAO_MTL/IVAO_XXXX/aircraft.cfg",
                               "",
                               {"XXXX             in \\sim\\IVAO_MTL\\IVAO_XXXX\\aircraft.cfg"}},
                      PathCase{"SimCfg",
                               "/sim/IVAO_MTL/IVAO_B738/sim.cfg",
                               "",
                               {"                 in \\sim\\IVAO_MTL\\IVAO_B738\\sim.cfg"}},
                      PathCase{"CslSetWithoutMtlFolder",
                               "/sim/ivao_x-csl/B738/aircraft.cfg",
                               "",
                               {"                 in \\sim\\ivao_x-csl\\B738\\aircraft.cfg"}},
                      PathCase{"NameWithADash",
                               "/sim/IVAO_MTL/IVAO_B738-8/aircraft.cfg",
                               "",
                               {"                 in \\sim\\IVAO_MTL\\IVAO_B738-8\\aircraft.cfg"}},
                      PathCase{"NothingBeforeTheSet",
                               "/IVAO_MTL/IVAO_B738/aircraft.cfg",
                               "",
                               {"                 in \\IVAO_MTL\\IVAO_B738\\aircraft.cfg"}}),
    [](const auto& info) { return std::string(info.param.name); });

struct TitleCase {
    const char* name;
    const char* title;
    std::optional<std::string> airline;
};

class IvaoAirlineFromTitle : public ::testing::TestWithParam<TitleCase> {};

TEST_P(IvaoAirlineFromTitle, FollowsTheModelCode) {
    EXPECT_EQ(gf_ivaoAirlineFromTitle(GetParam().title, "B738"), GetParam().airline);
}

// After the model come an optional blank and three characters, which may be letters, digits or an
// underscore. They keep their case, so "b738 klm" gives "klm" although the model matched in other
// case. "B738 KL" is one character short and gives no airline.
INSTANTIATE_TEST_SUITE_P(
    Cases, IvaoAirlineFromTitle,
    ::testing::Values(TitleCase{"Blank", "B738 KLM Royal Dutch", "KLM"}, TitleCase{"NoBlank", "B738KLM", "KLM"},
                      TitleCase{"ModelInOtherCase", "b738 klm", "klm"}, TitleCase{"Generic", "B738 ZZZ white", "ZZZ"},
                      TitleCase{"Underscore", "B738 K_1", "K_1"}, TitleCase{"OtherModel", "A320 KLM", std::nullopt},
                      TitleCase{"TooShort", "B738 KL", std::nullopt}, TitleCase{"Dash", "B738 K-L", std::nullopt},
                      TitleCase{"ModelOnly", "B738", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

class IvaoSections : public livery_testing::LiveryTest {
protected:
    // The only texture folder is texture.KLM, so a section naming another texture, such as DLH, is
    // rejected.
    void SetUp() override {
        LiveryTest::SetUp();
        dir = aircraft("IVAO_MTL/IVAO_B738", {"model/", "texture.KLM/", "B738.air"});
    }

    // Adds the section header that the caller's lines leave out, and stands in for the file reader
    // by passing folder index 2 and the model B738. The lines come by value because the header is
    // inserted into them.
    LiveryData process(Lines lines) {
        lines.insert(lines.begin(), "[fltsim.0]");
        return gf_procesIvaoFltSimSection(2, lines, "B738", dir / "aircraft.cfg", dir);
    }

    std::string root() const { return "<root>\\IVAO_MTL\\IVAO_B738"; }
    fs::path dir;
};

TEST_F(IvaoSections, TakeTheAirlineFromTheTitleAndNeverCargo) {
    const LiveryData livery =
        process({"title=B738 KLM Royal", "atc_parking_types=CARGO", "atc_id=PH-BXA", "sim=B738", "texture=KLM"});
    // The cargo field, fourth in the identity, stays 0 although the section says CARGO.
    EXPECT_EQ(livery, (LiveryData{"B738 KLM Royal", "PH-BXA",
                                  AircraftIdentity{gf_internAirline("KLM"), 0, gf_internModel("B738"), 0, 0}, 2}));
}

// ZZZ marks a generic livery, so the valid atc_id in the section is dropped.
TEST_F(IvaoSections, AGenericLiveryHasNoRegistration) {
    const LiveryData livery = process({"title=B738 ZZZ", "atc_id=PH-BXA", "sim=B738", "texture=KLM"});
    EXPECT_EQ(gf_airlineCode(livery.ids.airlineId), "ZZZ");
    EXPECT_EQ(livery.registration, "");
}

// Without a model and airline code in the title, the registration decides: PH-CKA yields a B744
// although B738 was passed in. An unknown registration and an absent one both give an incomplete
// livery, each with its own wording in the report.
TEST_F(IvaoSections, ATitleWithoutAirlineNeedsAKnownRegistration) {
    const LiveryData livery = process({"title=Martinair cargo", "atc_id=PH-CKA", "sim=B738", "texture=KLM"});
    EXPECT_EQ(gf_modelCode(livery.ids.modelId), "B744");
    EXPECT_EQ(livery.ids.cargo, 1);
    EXPECT_TRUE(gf_isIncomplete(process({"title=Other", "atc_id=PH-ZZZ", "sim=B738", "texture=KLM"})));
    EXPECT_TRUE(gf_isIncomplete(process({"title=Another", "sim=B738", "texture=KLM"})));
    // Lines are compared in text order, not in the order of processing, so "Another" comes before
    // "Other".
    EXPECT_EQ(lines(livery_reports::IncompleteSections),
              (Lines{root() + " [fltsim.0] misses airlinecode in title: Another, and no regcode",
                     root() + " [fltsim.0] misses airlinecode in title: Other, and regcode unknown PH-ZZZ"}));
}

// Each section breaks one rule and has its own title, so that no section fails merely because an
// earlier one took its title.
TEST_F(IvaoSections, RejectionsAreReported) {
    for (const Lines& section : {
             Lines{"title=B738 KLM 1", "title=B738 KLM 2"},
             Lines{"title=B738 KLM 3", "atc_parking_types=GATE", "atc_parking_types=CARGO"},
             Lines{"title=B738 KLM 4", "atc_id=PH-BXA", "atc_id=PH-BXB"},
             Lines{"title=B738 KLM 5", "sim=B738", "texture=DLH"},
             Lines{"sim=B738", "texture=KLM"},
             Lines{"title=B738 XYZ", "sim=B738", "texture=KLM"},
             Lines{"title=B738 KLM 6", "atc_id=PH-BXA,", "sim=B738", "texture=KLM", "//x"},
         })
        process(section);
    // The last section in the loop had a malformed atc_id but still claimed its title, so this
    // otherwise good section is refused as a duplicate.
    EXPECT_EQ(process({"title=B738 KLM 6", "sim=B738", "texture=KLM"}).title, "");
    EXPECT_EQ(lines(livery_reports::IncompleteSections),
              (Lines{root() + " [fltsim.0] has more than one atc_parking_types key",
                     root() + " [fltsim.0] has more than one title key", root() + " [fltsim.0] misses title",
                     root() + " [fltsim.0] title already exists: B738 KLM 6",
                     root() + ", [fltsim.0], has more than one atc_id key",
                     root() + "\\texture.DLH [fltsim.0] does not exist", "invalid atc_id=PH-BXA, in B738 KLM 6"}));
    // An unknown airline goes to its own report and adds no line to the incomplete sections above.
    EXPECT_EQ(lines(livery_reports::InvalidAirlineCodes),
              (Lines{"XYZ          in " + root() + "\\aircraft.cfg [fltsim.0]"}));
}

// A listed title is a deliberate exclusion, so it gives an incomplete livery without a report
// line.
TEST_F(IvaoSections, DontUseTitlesGiveNothingSilently) {
    DontUseTitles = {"B738 KLM House"};
    EXPECT_TRUE(gf_isIncomplete(process({"title=B738 KLM House", "sim=B738", "texture=KLM"})));
    EXPECT_EQ(lines(livery_reports::IncompleteSections), Lines{});
}

// The file has no [General] section, so the model can come only from the folder name. The third
// section has neither an airline in its title nor a registration and drops out, which leaves two
// liveries of three.
TEST_F(IvaoSections, TheTaskReadsTheFileBelowTheSet) {
    const fs::path file = write("IVAO_MTL/IVAO_B738/aircraft.cfg",
                                "[fltsim.0]\ntitle=B738 KLM A\nsim=B738\ntexture=KLM\n"
                                "[fltsim.1]\ntitle=B738 DLH B\natc_parking_codes=KLM\nsim=B738\ntexture=KLM\n"
                                "[fltsim.2]\ntitle=Nothing\nsim=B738\ntexture=KLM\n");
    const std::list<LiveryData> liveries = gf_searchLiveriesinIVAOFile(4, file);
    ASSERT_EQ(liveries.size(), 2u);
    EXPECT_EQ(gf_airlineCode(liveries.front().ids.airlineId), "KLM");
    EXPECT_EQ(gf_airlineCode(liveries.back().ids.airlineId), "DLH");  // codes lines are not read
    EXPECT_EQ(liveries.back().folderIndex, 4);
}

}  // namespace
