// Learned files: the merge rules (duplicates, older versions, hand-made files, manual stands,
// unknown stands, order numbers), the per-airport settings they carry and the user's values put
// back, files that cannot be used, and writing one back only over a file that was read whole.
#include "airportparking/learned_file.h"

#include "airportparking/park_file_reader.h"
#include "foundation/setting_controls.h"
#include "parking_fixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;
using namespace parking_testing;
using namespace settings;

namespace {

// Checks how a learned airport file changes a set of stands, and when it may be written back. A
// test builds the XML as text, merge() stores it at learnedPath and runs gf_readLearned on it, and
// the fixture's stands are changed in place. What was taken or refused is then read from those
// stands, the global settings and the log. In the returned LearnedMerge the first flag tells that
// a hand-made file replaced the stands, and the second is false when such a file broke off. The
// last two tests cover gf_writeLearnedApf, which depends on state that an earlier gf_readApf
// leaves behind.
const fs::path learnedPath = "airports/learned/stock/EHAM.xml";

// Builds an entry as the airport file itself would give it, with KLM and B738 as the dbase has
// them for PH-BXA and PH-BXB. A test that expects a learned entry has to set fromAirportFile back
// to 0.
ParkDataEntry fileEntry(std::string reg, std::int32_t day, std::vector<int> slots, std::int32_t order,
                        std::int32_t real = 1) {
    ParkDataEntry e;
    e.identity = dbaseIdentity("KLM", "B738");
    e.reg = std::move(reg);
    e.day = day;
    // Slots are half-hour indexes, one bit each, so {10, 11, 12} equals what hh="10:12" is read
    // as.
    for (const int slot : slots) e.hh.set(static_cast<std::size_t>(slot));
    e.order = order;
    e.fromAirportFile = 1;
    e.real = real;
    return e;
}

// All stands made here share one place and size; only the name and the entries tell them apart.
Stand archivedStand(std::string name, std::vector<ParkDataEntry> options = {}) {
    return Stand(std::move(name), std::move(options), StandPosition{52.3, 4.76, 0.5}, 40.0, 14, false, false, false);
}

// The airport name equals the one in the fixture's header, so the warning about differing names
// stays out of these tests. The default version lies above 11.10.0, the limit under which learned
// uses are cleared.
std::string learnedXml(const std::string& parameters, const std::string& parkpos, std::string_view version = "12.2.0") {
    return apfXml(parameterXml("airport_name", "Schiphol") + parameters, parkpos, metaXml(version));
}

// Holds the header and the stands that a learned file is merged into. Both are made anew for each
// test, while the settings are global and are reset by ParkingTest.
class LearnedFileTest : public ParkingTest {
protected:
    // The path is relative and works because ParkingTest has made its scratch folder the current
    // one. The stands are not reset between calls, so a second merge in one test builds on the
    // result of the first.
    LearnedMerge merge(const std::string& text) {
        write(learnedPath, text);
        return gf_readLearned(learnedPath, header, stands);
    }

    // The second value is the archived name that the learned file's airport_name is compared with.
    ParkFileHeader header{"archive/stock/EHAM.xml", "Schiphol", "stock", -11};
    // D1 starts with one entry of order 1, so its first learned use gets order 2; D2 starts empty,
    // so its first gets order 1.
    StandList stands{archivedStand("D1", {fileEntry("PH-BXA", 1, {22}, 1)}), archivedStand("D2")};
};

// PH-BXB is in the test dbase and gets its identity from there, while PH-ZZZ is not and gets its
// airline from the airl attribute. Stands are matched by id: the file names D2 before D1, yet each
// use lands on its own stand.
TEST_F(LearnedFileTest, AddsLearnedUsesAfterTheStandsOwnEntries) {
    EXPECT_EQ(
        merge(learnedXml("", R"(<parkpos id="D2"><opt reg="PH-BXB" day="3" hh="10:12" cs="KLM7:KLM8" cpl="true"/>)"
                             R"(<opt reg="PH-ZZZ" airl="TRA" type="B737" soft="true" day="4" hh="1,5"/></parkpos>)"
                             R"(<parkpos id="D1"><opt reg="PH-BXA" day="2" hh="22"/></parkpos>)")),
        (LearnedMerge{false, true}));
    ASSERT_EQ(stands[1].options.size(), 2u);
    // The range 10:12 includes both ends, and the callsigns are split at the colon.
    ParkDataEntry first = fileEntry("PH-BXB", 3, {10, 11, 12}, 1);
    first.callsign1 = "KLM7";
    first.callsign2 = "KLM8";
    first.fromAirportFile = 0;
    first.cpl = true;
    EXPECT_EQ(stands[1].options[0], first);
    EXPECT_EQ(stands[1].options[1].order, 2);
    EXPECT_EQ(stands[1].options[1].real, 0);
    EXPECT_EQ(stands[1].options[1].identity.airlineId, gf_internAirline("TRA"));
    ASSERT_EQ(stands[0].options.size(), 2u);
    EXPECT_EQ(stands[0].options[1].order, 2);
    EXPECT_THAT(logBody(), HasSubstr("Read from learned airport file: 'airports/learned/stock/EHAM.xml'\n"));
}

// D1 holds PH-BXA on day 1 in slot 22. The first use, 20 to 22, shares that slot and is dropped
// although 20 and 21 are new. The second has the same slots but is soft, so it counts as another
// use and is added. Slot 23 overlaps nothing and is added too. The range 4:3 runs backwards,
// yields no slots and is only logged. That leaves 1 + 2 = 3 entries.
TEST_F(LearnedFileTest, AUseTheStandHoldsAlreadyIsNotAddedAgain) {
    merge(learnedXml("", R"(<parkpos id="D1"><opt reg="PH-BXA" day="1" hh="20:22" cs="KLM1"/>)"
                         R"(<opt reg="PH-BXA" day="1" hh="20:22" soft="true"/>)"
                         R"(<opt reg="PH-BXA" day="1" hh="23"/>)"
                         R"(<opt reg="PH-BXA" day="1" hh="4:3"/></parkpos>)"));
    ASSERT_EQ(stands[0].options.size(), 3u);
    EXPECT_EQ(stands[0].options[1].real, 0);
    EXPECT_EQ(stands[0].options[1].order, 2);
    EXPECT_EQ(stands[0].options[2].hh, HalfHourSet().set(23));
    EXPECT_EQ(stands[0].options[2].order, 3);
    const std::string log = logBody();
    // The log lists the slots of the refused use, not those of the entry already there.
    EXPECT_THAT(log, HasSubstr("==> learned D1: day:1 20,21,22 "));
    EXPECT_THAT(log, HasSubstr(" cs:KLM1 reg:PH-BXA already in airport file\n"));
    EXPECT_THAT(log, HasSubstr("==> empty bit set\n"));
}

// The next order comes from the last entry's order and not from the number of entries: one entry
// of order 7 is followed by 8 and 9, where counting would give 2 and 3.
TEST_F(LearnedFileTest, OrdersContinueAfterTheLastEntry) {
    stands[1].options.push_back(fileEntry("PH-BXB", 1, {1}, 7));
    merge(learnedXml("", R"(<parkpos id="D2"><opt reg="PH-BXA" day="5" hh="1"/><opt reg="PH-BXA" day="6" hh="1"/>)"
                         R"(</parkpos>)"));
    ASSERT_EQ(stands[1].options.size(), 3u);
    EXPECT_EQ(stands[1].options[1].order, 8);
    EXPECT_EQ(stands[1].options[2].order, 9);
}

// Versions are compared number by number: 11.9.9 is older than 11.10.0, although a plain text
// comparison would put it later. Only the uses are dropped; the changed radius and cargo flag are
// still taken over.
TEST_F(LearnedFileTest, AnOlderFileKeepsItsStandChangesButNotItsUses) {
    merge(learnedXml("",
                     R"(<parkpos id="D2" radius_change="true" radius="55" cargo_change="true" cargo="true">)"
                     R"(<opt reg="PH-BXA" day="5" hh="1"/></parkpos>)",
                     "11.9.9"));
    EXPECT_TRUE(stands[1].options.empty());
    // The file gives the radius in metres, the stand keeps it in nautical miles.
    EXPECT_DOUBLE_EQ(stands[1].radius, 55.0 * nmPerMeter);
    EXPECT_TRUE(stands[1].radiusChanged && stands[1].cargoChanged && stands[1].cargo);
    EXPECT_THAT(logBody(), HasSubstr("created with and older TRWK version than 11.10.0,\nAll flights will be cleared"));
}

// The file replaces D1 and D2 instead of being merged into them. Its uses survive version 11.9.9,
// which would clear them in an ordinary learned file, and they are marked as coming from the
// airport file.
TEST_F(LearnedFileTest, AHandmadeFileReplacesTheStandsWhateverItsVersion) {
    EXPECT_EQ(
        merge(learnedXml(parameterXml("handmade", "true"),
                         R"(<parkpos id="X9" latitude="52.31" longitude="4.77" radius="30" type="0" cargo="true">)"
                         R"(<opt reg="PH-BXA" day="5" hh="1"/></parkpos>)",
                         "11.9.9")),
        (LearnedMerge{true, true}));
    ASSERT_EQ(stands.size(), 1u);
    EXPECT_EQ(stands[0].name, "X9");
    EXPECT_TRUE(stands[0].cargo);
    ASSERT_EQ(stands[0].options.size(), 1u);
    EXPECT_EQ(stands[0].options[0].fromAirportFile, 1);
    EXPECT_THAT(logBody(), HasSubstr("          handmade                : true\n"));
}

// The second X1 ends the reading: the first X1 stays and X3 is not reached. D1 and D2 are gone by
// then, so the false second flag is what tells the caller that the list is only part of the file.
TEST_F(LearnedFileTest, AHandmadeFileThatBreaksOffKeepsWhatWasReadAndSaysSo) {
    EXPECT_EQ(merge(learnedXml(parameterXml("handmade", "true"),
                               R"(<parkpos id="X1" latitude="52.31" longitude="4.77" radius="30"/>)"
                               R"(<parkpos id="X1" latitude="52.32" longitude="4.77" radius="30"/>)"
                               R"(<parkpos id="X3" latitude="52.33" longitude="4.77" radius="30"/>)")),
              (LearnedMerge{true, false}));
    ASSERT_EQ(stands.size(), 1u);
    EXPECT_THAT(logBody(), HasSubstr("lf_readLearned: 94: Stand 'X1' appears more than once.\n"));
}

// Only the first M3 is accepted, which makes 2 + 1 = 3 stands. D1 is the name of an archived
// stand, M1 lies so close to 0/0 that its place counts as missing, M2 has no radius, and the
// second M3 repeats a name just added. Q7 is neither manual nor known, so its use has no stand to
// go to.
TEST_F(LearnedFileTest, ManualStandsNeedAPlaceAndANameOfTheirOwn) {
    merge(learnedXml("",
                     R"(<parkpos id="D1" manual="true" latitude="52.4" longitude="4.7" radius="20"/>)"
                     R"(<parkpos id="M1" manual="true" latitude="0.00005" longitude="0.00005" radius="20"/>)"
                     R"(<parkpos id="M2" manual="true" latitude="52.4" longitude="4.7"/>)"
                     R"(<parkpos id="M3" manual="true" latitude="52.4" longitude="4.7" radius="20">)"
                     R"(<opt reg="PH-BXA" day="5" hh="1"/></parkpos>)"
                     R"(<parkpos id="M3" manual="true" latitude="52.5" longitude="4.7" radius="20"/>)"
                     R"(<parkpos id="Q7"><opt reg="PH-BXA" day="5" hh="1"/></parkpos>)",
                     "11.0.0"));
    ASSERT_EQ(stands.size(), 3u);
    EXPECT_EQ(stands[2].name, "M3");
    EXPECT_TRUE(stands[2].manual);
    ASSERT_EQ(stands[2].options.size(), 1u);  // a manual stand's uses come along in any version
    EXPECT_EQ(stands[2].options[0].fromAirportFile, 0);
    const std::string log = logBody();
    EXPECT_THAT(log, HasSubstr("==> manually created standid D1 already exists in airports/learned/stock/EHAM.xml\n"));
    EXPECT_THAT(
        log, HasSubstr("==> manually created standid M1 misses correct attributes in airports/learned/stock/EHAM.xml"));
    EXPECT_THAT(
        log, HasSubstr("==> manually created standid M2 misses correct attributes in airports/learned/stock/EHAM.xml"));
    EXPECT_THAT(log, HasSubstr("==> manually created standid M3 already exists in"));
    EXPECT_THAT(log, HasSubstr("learned stand Q7 in airports/learned/stock/EHAM.xml not found?\n"));
}

// Values out of range are limited rather than refused: MAX_FIT 60 becomes 47 and MAX_LIVE_SEL 1000
// becomes 500.
TEST_F(LearnedFileTest, TakesThePerAirportSettingsItCarries) {
    merge(learnedXml(parameterXml("RANGE", "7") + parameterXml("AUTO_RANGE", "false") + parameterXml("WEEK", "true") +
                         parameterXml("PARK_SOFT", "true") + parameterXml("INITIAL_LOAD_ONLY", "true") +
                         parameterXml("MAX_FIT", "60") + parameterXml("MAX_LIVE_SEL", "1000"),
                     ""));
    EXPECT_EQ(RANGE.value.load(), 7);
    EXPECT_FALSE(AUTO_RANGE.value.load());
    EXPECT_TRUE(WEEK.value.load() && PARK_SOFT.value.load() && INITIAL_LOAD_ONLY.value.load());
    EXPECT_EQ(MAX_FIT.value.load(), 47);
    // The decimal hours follow from the slot count as (MAX_FIT + 1) / 2, here (47 + 1) / 2 = 24.0.
    EXPECT_EQ(MAX_FIT_FL.value.load(), 24.0f);
    EXPECT_EQ(MAX_LIVE_SEL.value.load(), 500);
    // The file does not carry this parameter, so the value stays as the reset left it and is not
    // logged either.
    EXPECT_EQ(parking_percentage.value.load(), 30);
    const std::string log = logBody();
    EXPECT_THAT(log, HasSubstr("          RANGE                   : 7\n"));
    EXPECT_THAT(log,
                HasSubstr("          MAX_FIT                 : 47 (max number of half hours, is 24.0 hrs decimal)\n"));
    EXPECT_THAT(log, Not(HasSubstr("parking_percentage")));

    // A percentage above 100 is taken unchanged. MAX_FIT 5 gives (5 + 1) / 2 = 3.0 hours.
    merge(learnedXml(parameterXml("parking_percentage", "140") + parameterXml("MAX_FIT", "5"), ""));
    EXPECT_EQ(parking_percentage.value.load(), 140);
    EXPECT_EQ(MAX_FIT_FL.value.load(), 3.0f);
}

// The order matters: the user's values have to be kept before the merge overwrites them, or the
// restore would bring back the learned ones.
TEST_F(LearnedFileTest, TheUsersOwnValuesComeBackAndAreSaved) {
    RANGE.value = 30;
    WEEK.value = false;
    parking_percentage.value = 45;
    gf_keepUserParkSettings();
    merge(learnedXml(parameterXml("RANGE", "10") + parameterXml("WEEK", "true") + parameterXml("MAX_FIT", "5"), ""));
    // Shows that the learned value was in force, without which the restore below would prove
    // nothing.
    ASSERT_EQ(RANGE.value.load(), 10);
    gf_restoreUserParkSettings();
    EXPECT_EQ(gf_currentParkSettings(), UserParkSettings);
    // The merge had brought this to 3.0, so the hours are restored together with MAX_FIT.
    EXPECT_EQ(MAX_FIT_FL.value.load(), 24.0f);
    // The restore also writes the parameters file, including the percentage that the learned file
    // never touched.
    const std::string saved = testing_support::readFile(gf_parametersPath());
    EXPECT_THAT(saved, HasSubstr(R"(<parameter name="RANGE" value="30" />)"));
    EXPECT_THAT(saved, HasSubstr(R"(<parameter name="WEEK" value="false" />)"));
    EXPECT_THAT(saved, HasSubstr(R"(<parameter name="parking_percentage" value="45" />)"));
}

TEST_F(LearnedFileTest, ADifferentAirportNameIsShown) {
    // Built with apfXml directly, because learnedXml would put in the matching name.
    write(learnedPath, apfXml(parameterXml("airport_name", "Amsterdam"), ""));
    gf_readLearned(learnedPath, header, stands);
    const std::string warning =
        "Warning: learned file airport name: 'Amsterdam' differs from archived file airport name: 'Schiphol'";
    EXPECT_EQ(gf_messageLineCopy().notice, warning);
    EXPECT_THAT(logBody(), HasSubstr(warning + "\n"));
}

// The result is the same as for an ordinary merge, so a caller cannot tell the failure from the
// flags; only the log and the copy show it. The broken text is found unchanged under EHAM0.xml.
TEST_F(LearnedFileTest, AFileThatDoesNotLoadIsSetAsideAndMergesNothing) {
    EXPECT_EQ(merge("<root><parkpositions>"), (LearnedMerge{false, true}));
    EXPECT_EQ(read("airports/learned/stock/EHAM0.xml"), "<root><parkpositions>");
    EXPECT_EQ(stands.size(), 2u);
    EXPECT_THAT(logBody(),
                HasSubstr("==> airports/learned/stock/EHAM.xml found, but could not be loaded, saved as *.0.xml: "));
}

// The XML is well formed but its meta has only an author. Neither the use nor the RANGE of 7 is
// taken, and 40 is the value left by the reset.
TEST_F(LearnedFileTest, AFileWithoutAValidHeaderMergesNothing) {
    merge(apfXml(parameterXml("RANGE", "7"), R"(<parkpos id="D2"><opt reg="PH-BXA" day="5" hh="1"/></parkpos>)",
                 R"(<meta><info name="author" value="x"/></meta>)"));
    EXPECT_TRUE(stands[1].options.empty());
    EXPECT_EQ(RANGE.value.load(), 40);
}

// The old content is no XML at all, which shows that it is kept as it is and not parsed first.
// Writing is allowed here because no incomplete read came before it.
TEST_F(LearnedFileTest, WritingBackKeepsTheOlderFileAsItsZeroGeneration) {
    write(learnedPath, "older");
    AirportFile file;
    file.icao = FixedCode<4>("EHAM");
    EXPECT_TRUE(gf_writeLearnedApf(file, learnedPath, 3));
    EXPECT_EQ(read("airports/learned/stock/EHAM0.xml"), "older");
    EXPECT_THAT(read(learnedPath), HasSubstr("<parkpositions"));
}

// Follows the whole path: gf_readApf reads the local file, finds the learned one beside it and
// stops at the stand with the empty id. It leaves ParkLearnedFileIncomplete set, and that flag
// makes gf_writeLearnedApf refuse.
TEST_F(LearnedFileTest, AFileThatWasNotReadWholeIsNeverOverwritten) {
    installAirports(R"(<ap c="EHAM" i="AMS" la="52.3086" lo="4.7639" a="-11" s="220"/>)");
    write("airports/stock/EHAM.xml",
          apfXml(parameterXml("altitude", "-11"), R"(<parkpos id="D1" latitude="52.3" longitude="4.7"/>)"));
    const std::string handmade = learnedXml(parameterXml("handmade", "true"),
                                            R"(<parkpos id="X1" latitude="52.31" longitude="4.77" radius="30"/>)"
                                            R"(<parkpos id="" latitude="52.32" longitude="4.77" radius="30"/>)");
    write(learnedPath, handmade);
    // An incomplete learned file is no failure of the read itself, so the flags below have to be
    // looked at as well.
    EXPECT_EQ(gf_readApf("airports/stock/EHAM.xml", parkFileHeader), "");
    EXPECT_TRUE(ParkFileHandmade);
    EXPECT_TRUE(ParkLearnedFileIncomplete);
    ASSERT_EQ(standTable.stands.size(), 1u);

    // This holds just X1, the part that was read; writing it would lose the rest of the hand-made
    // file.
    AirportFile file;
    file.icao = FixedCode<4>("EHAM");
    file.stands = standTable.stands;
    EXPECT_FALSE(gf_writeLearnedApf(file, learnedPath, 3));
    EXPECT_EQ(read(learnedPath), handmade);
    EXPECT_THAT(logBody(), HasSubstr("==> airports/learned/stock/EHAM.xml was not read whole: not overwritten\n"));
}

}  // namespace
