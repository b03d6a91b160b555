// Park airports: the user's file of them, the list's order, and the park airport chosen on the
// ground and in the air, watched, given up and kept first as a destination.
#include "traffic/park_airports.h"

#include "support/case_name.h"
#include "traffic/park_airport_list.h"
#include "traffic/park_fixture.h"
#include "traffic/static_aircraft.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using namespace engine_testing;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

// Each test builds its world from small files in the fixture's temporary program folder, calls the
// park airport functions and then checks the shared state: the airport list, the flags, the stand
// table, the log and the files left on disk. The first tests cover the list by itself, from
// reading and writing the user's file to sorting it and putting a destination first. The later
// ones place the user and advance the park airport in steps, where one step chooses an airport and
// the next reads its parking file. The list's head carries the choice in the air, so list order
// and step results belong together.
std::vector<std::string> listed() {
    std::vector<std::string> codes;
    for (const ParkAirport& p : parkAirportList)
        codes.push_back(p.stand.empty() ? p.icao.toString() : p.icao.toString() + "," + p.stand);
    return codes;
}

// One run of the reader: the text of the user's file, the list it must leave, the value the reader
// must return and a piece of text the log must contain. The returned value and the list are
// separate checks, because a false result can still leave airports in the list.
struct ReadCase {
    const char* name;
    std::string file;
    std::vector<std::string> expected;
    bool result = true;
    std::string logged;
};
// GoogleTest finds this by argument lookup and prints the case's name in a failure instead of the
// struct's raw bytes, so it has to stay in the namespace of ReadCase.
void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }

class ReadMyParkAirportsTest : public ParkTest, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(ReadMyParkAirportsTest, ReadsTheLinesItCanAndSaysWhatItSkipped) {
    const ReadCase& c = GetParam();
    write("airports/my_park_airports.txt", c.file);
    // The folder holds EHRD in all the cases, so EHRD at the end of a list shows that the reading
    // went on past the user's file to the folder.
    write("airports/my_thirdparty/EHRD.xml", "<root/>");
    EXPECT_EQ(gf_readMyParkAirports(), c.result);
    EXPECT_EQ(listed(), c.expected);
    EXPECT_THAT(logBody(), HasSubstr(c.logged));
}

// The first case turns "eham, b12" into "EHAM,b12": the code is raised to capitals, the blank and
// the carriage return go, and the stand keeps its small letter. The two false results differ. The
// unknown ZZZZ is passed over and the reading goes on to EGLL and EHRD, while the malformed EHA
// stops it at once, so the valid EHAM after it and the folder's EHRD are both lost. In the last
// case the user's line wins over the folder, which keeps stand C3.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReadMyParkAirportsTest,
    ::testing::Values(
        ReadCase{"a code with its stand", "eham, b12\r\n", {"EHAM,b12", "EHRD"}, true, "1 park airport read from"},
        ReadCase{"three fields are wrong syntax",
                 "EGLL\nEHAM,A1,x\n",
                 {"EGLL", "EHRD"},
                 true,
                 "==> my_park_airports.txt:EHAM,A1,x wrong syntax, skipped"},
        ReadCase{"a second line of an airport is a double",
                 "EHAM\nEHAM,B2\n",
                 {"EHAM", "EHRD"},
                 true,
                 "==> my_park_airports.txt:EHAM double, skipped"},
        ReadCase{"a malformed code ends the reading without the folder's airports",
                 "EGLL\nEHA\nEHAM\n",
                 {"EGLL"},
                 false,
                 "==> lf_readMyParkAirports: FixedCode: invalid string (length/charset)"},
        ReadCase{"blank and empty lines are skipped",
                 "EGLL\n    \n\nEHAM\n",
                 {"EGLL", "EHAM", "EHRD"},
                 true,
                 "2 park airports read from"},
        ReadCase{"an unknown airport is skipped and shown",
                 "ZZZZ\nEGLL\n",
                 {"EGLL", "EHRD"},
                 false,
                 "airport ZZZZ is unknown"},
        ReadCase{"an airport of the folder is not added twice", "EHRD,C3\n", {"EHRD,C3"}, true, ""}),
    testing_support::CaseNameOf{});

TEST_F(ParkTest, AMissingFileIsNoErrorAndTheFolderStillCounts) {
    write("airports/my_thirdparty/EHAM.txt", "link");
    // This name and ABCDE have five characters where an airport code has four, so neither becomes
    // an airport. EHAM.txt above does, which shows that a .txt file in the folder counts as well
    // as an .xml one.
    write("airports/my_thirdparty/notes.txt", "not an airport");
    write("airports/my_thirdparty/ABCDE.xml", "<root/>");
    EXPECT_TRUE(gf_readMyParkAirports());
    EXPECT_THAT(listed(), ElementsAre("EHAM"));
    EXPECT_THAT(logBody(), HasSubstr("my_park_airports.txt not found"));
}

// Just the head of the list goes to the file, matched by its code. EHAM,A1 becomes EHAM,B12 and
// moves behind EGLL although it stood first, while EGLL stays untouched even though the list no
// longer holds it.
TEST_F(ParkTest, WritingTheHeadReplacesItsLineAndKeepsTheFileSorted) {
    write("airports/my_park_airports.txt", "EHAM,A1\nEGLL\n");
    // The initializer goes by position, with the stand first and the code last, so a new field in
    // the struct can shift these values.
    parkAirportList = {{"B12", {}, 0.0, FixedCode<4>("EHAM")}};
    gf_writeMyParkAirport();
    EXPECT_EQ(read("airports/my_park_airports.txt"), "EGLL\nEHAM,B12\n");
    parkAirportList = {{"", {}, 0.0, FixedCode<4>("EHRD")}};
    gf_writeMyParkAirport();
    EXPECT_EQ(read("airports/my_park_airports.txt"), "EGLL\nEHAM,B12\nEHRD\n");
    const std::string log = logBody();
    EXPECT_THAT(log, HasSubstr("my_park_airports.txt:EHAM,B12 updated stand"));
    EXPECT_THAT(log, HasSubstr("my_park_airports.txt:EHRD new entry"));
}

// An entry without a code would be a malformed line, and the next reading would stop there and
// drop the airports after it. The write therefore has to do nothing, both with a file present and
// without one.
TEST_F(ParkTest, AHeadWithoutCodeIsNeverWrittenSoTheFileStaysReadable) {
    write("airports/my_park_airports.txt", "EHAM\n");
    parkAirportList = {{"", {}, 0.0, FixedCode<4>()}};
    gf_writeMyParkAirport();
    EXPECT_EQ(read("airports/my_park_airports.txt"), "EHAM\n");
    // With the file gone, the head without a code must not create it either; the valid EGLL below
    // then does.
    fs::remove("airports/my_park_airports.txt");
    gf_writeMyParkAirport();
    EXPECT_FALSE(fs::exists("airports/my_park_airports.txt"));
    parkAirportList = {{"", {}, 0.0, FixedCode<4>("EGLL")}};
    gf_writeMyParkAirport();
    EXPECT_EQ(read("airports/my_park_airports.txt"), "EGLL\n");
    EXPECT_THAT(logBody(), HasSubstr("my_park_airports.txt created with EGLL"));
}

TEST_F(ParkTest, TheListSortsByDistanceUnlessADestinationLeadsIt) {
    write("airports/my_park_airports.txt", "EGLL\nEHAM\n");
    write("airports/my_thirdparty/EHRD.xml", "<root/>");
    ASSERT_TRUE(gf_readMyParkAirports());
    // The user is at the test airport itself, so EHAM comes first at distance zero, then nearby
    // EHRD, then EGLL across the sea.
    gf_sortParkAirports(airport);
    EXPECT_THAT(listed(), ElementsAre("EHAM", "EHRD", "EGLL"));

    // The setting and the call go together here: the call moves EGLL to the front, and the setting
    // marks the head as a destination for the sort that follows.
    settings::DESTINATION.value = std::string("EGLL");
    gf_setDestinationFirst(FixedCode<4>("EGLL"), {51.47, -0.4543});
    const LatLon rotterdam{51.9569, 4.4372};
    gf_sortParkAirports(rotterdam);
    // From Rotterdam a sort by distance would put EHRD before EHAM. The old order stays, so with a
    // destination in front the whole list is left as it was, not just its head.
    EXPECT_THAT(listed(), ElementsAre("EGLL", "EHAM", "EHRD"));
    // The head's distance follows the user, or the choice in the air would read a stale one.
    EXPECT_NEAR(parkAirportList.front().distance, gf_distanceNm(rotterdam, {51.47, -0.4543}), 1e-9);
    // An airport of the list moves first as it is; a new one is added to the file.
    gf_setDestinationFirst(FixedCode<4>("EHRD"), {51.9569, 4.4372});
    EXPECT_EQ(read("airports/my_park_airports.txt"), "EGLL\nEHAM\n");
    // Taking the head off removes EHRD from the list, so the same call now meets an airport the
    // list lacks and writes it to the user's file. The call before wrote nothing, because EHRD was
    // already listed from the folder.
    parkAirportList.pop_front();
    gf_setDestinationFirst(FixedCode<4>("EHRD"), {51.9569, 4.4372});
    EXPECT_EQ(read("airports/my_park_airports.txt"), "EGLL\nEHAM\nEHRD\n");
}

// The user's file names EHAM first, so a plain re-read would put it back in front. The re-read has
// to restore EHRD as the head, or the destination would be lost whenever the user reloads the
// file.
TEST_F(ParkTest, AReReadKeepsTheDestinationFirst) {
    write("airports/my_park_airports.txt", "EHAM\nEHRD\n");
    ASSERT_TRUE(gf_readMyParkAirports());
    settings::DESTINATION.value = std::string("EHRD");
    gf_setDestinationFirst(FixedCode<4>("EHRD"), {51.9569, 4.4372});
    std::string notice;
    ASSERT_TRUE(gf_rereadParkAirports(notice));
    EXPECT_EQ(notice, "park airports and stands are okay");
    EXPECT_THAT(listed(), ElementsAre("EHRD", "EHAM"));
}

// The park airport's file with one stand of the user's and two more.
class ParkAirportStepTest : public ParkTest {
protected:
    // D7 lies on the airport's reference point, D8 120 metres east and D9 120 metres west, so a
    // user placed at the reference point stands on D7. The altitude is needed for the file to be
    // read, and the publisher becomes a folder name when learned use is saved. The check is an
    // EXPECT because a fatal ASSERT returns from its function, which a constructor does not allow.
    ParkAirportStepTest() {
        const std::vector<FileStand> stands{{"D7", 0.0, 0.0, ""}, {"D8", 90.0, 120.0, ""}, {"D9", 270.0, 120.0, ""}};
        write("airports/my_thirdparty/EHAM.xml",
              airportFileXml(parameter("altitude", "-11") + parameter("publisher", "Test"), stands));
        write("airports/my_park_airports.txt", "EHAM\n");
        EXPECT_TRUE(gf_readMyParkAirports());
    }
};

TEST_F(ParkAirportStepTest, OnTheGroundTheNearestAirportWithAFileIsChosenAndReadOnTheNextStep) {
    placeUser(metresFrom(airport, 0.0, 0.0), true);
    // This step only chooses EHAM and asks for the calculation; no stand is read yet. The request
    // flag and the notice bridge the gap until the next step does the slow work.
    gf_parkAirportStep(true);
    ASSERT_TRUE(gf_hasParkAirport());
    EXPECT_TRUE(parkCalculationRequest);
    EXPECT_TRUE(calculatingParking.load());
    EXPECT_EQ(gf_messageLineCopy().notice, "Calculating static parked aircraft ...");
    EXPECT_EQ(gf_parkAirportIata(), FixedCode<3>("AMS"));
    gf_parkAirportStep(false);
    EXPECT_FALSE(parkCalculationRequest);
    EXPECT_TRUE(ParkFileRead.load());
    // The table is filled from the airport's file in this second step, which also clears the
    // request so that the file is not read again.
    EXPECT_EQ(standTable.stands.size(), 3u);
    // The user stands on D7: it is written into the file and kept free.
    EXPECT_EQ(read("airports/my_park_airports.txt"), "EHAM,D7\n");
    EXPECT_EQ(gf_reservedStandName(), "D7");
    const std::string log = logBody();
    EXPECT_THAT(log, HasSubstr("User aircraft on the ground at EHAM"));
    EXPECT_THAT(log, HasSubstr("The park airport is EHAM (AMS)"));
}

TEST_F(ParkAirportStepTest, AParkAirportGivenUpBeforeItsFileIsReadLeavesNoReadToDo) {
    placeUser(metresFrom(airport, 0.0, 0.0), true);
    gf_parkAirportStep(true);
    ASSERT_TRUE(parkCalculationRequest);
    // Giving the airport up between the choice and the reading must also withdraw the request.
    // Left standing, it would make the next step look for a parking file with no park airport set,
    // and the log would report it as not found.
    gf_removeAllParking();
    EXPECT_FALSE(parkCalculationRequest);
    // The user moves to the place where the next test finds no airport in sight, so the step has
    // no new choice to make.
    placeUser({53.5, 6.0}, true);
    gf_parkAirportStep(false);
    EXPECT_THAT(logBody(), Not(HasSubstr("not found")));
}

TEST_F(ParkAirportStepTest, OnTheGroundFarFromAnyAirportNothingIsChosen) {
    placeUser({53.5, 6.0}, true);
    gf_parkAirportStep(true);
    EXPECT_FALSE(gf_hasParkAirport());
    EXPECT_THAT(logBody(), HasSubstr("User aircraft on the ground, no RT supported airport in sight"));
}

// Both limits have to hold at once. At 25 nm and 17000 ft the range of 20 fails, at 19.5 nm and
// 19000 ft the height of 18000 fails, and at 19.5 nm and 17000 ft both are met.
TEST_F(ParkAirportStepTest, InTheAirTheHeadIsChosenInRangeAndLowEnough) {
    settings::AIRP_RANGE.value = 20;
    settings::AIRP_HEIGHT.value = 18000;
    const LatLon far = gf_destinationPoint(airport, 180.0 * degreesToRadians, 25.0 * feetPerNm);
    placeUser(far, false, 17000.0);
    gf_parkAirportStep(false);
    EXPECT_FALSE(gf_hasParkAirport());
    const LatLon near = gf_destinationPoint(airport, 180.0 * degreesToRadians, 19.5 * feetPerNm);
    placeUser(near, false, 19000.0);
    gf_parkAirportStep(false);
    EXPECT_FALSE(gf_hasParkAirport());
    placeUser(near, false, 17000.0);
    gf_parkAirportStep(false);
    ASSERT_TRUE(gf_hasParkAirport());
    EXPECT_THAT(logBody(), HasSubstr("EHAM in sight at 19.5 nm"));
}

TEST_F(ParkAirportStepTest, OutOfSightTheParkingIsGivenUpAndTheLearnedUseSaved) {
    settings::AIRP_RANGE.value = 20;
    placeUser(gf_destinationPoint(airport, 180.0 * degreesToRadians, 10.0 * feetPerNm), false, 3000.0);
    // Two steps are needed before anything can be learned: the first chooses the airport and the
    // second fills the stand table.
    gf_parkAirportStep(false);
    gf_parkAirportStep(false);
    ASSERT_TRUE(ParkFileRead.load());
    // This option is the one update the log later reports. It lives in the stand table, which is
    // empty after the step below, so it must reach the learned file before the table is cleared.
    standNumber(2).addOption({}, {3, 20}, "KLM1234", "PH-BXA", true);
    placeUser(gf_destinationPoint(airport, 180.0 * degreesToRadians, 22.0 * feetPerNm), false, 3000.0);
    gf_parkAirportStep(false);
    EXPECT_FALSE(gf_hasParkAirport());
    EXPECT_FALSE(ParkFileRead.load());
    EXPECT_TRUE(standTable.stands.empty());
    EXPECT_TRUE(fs::exists("airports/learned/thirdparty/Test/EHAM.xml"));
    const std::string log = logBody();
    EXPECT_THAT(log, HasSubstr("EHAM (AMS) is out of sight (22.0 nm), parked aircraft will be removed"));
    EXPECT_THAT(log, HasSubstr("saved with 1 update\n"));
}

TEST_F(ParkAirportStepTest, ANearerHeadInSightReplacesTheParkAirport) {
    settings::AIRP_RANGE.value = 40;
    // The fixture's file names EHAM alone, so the list is written and read again to give it a
    // rival.
    write("airports/my_park_airports.txt", "EHAM\nEHRD\n");
    ASSERT_TRUE(gf_readMyParkAirports());
    placeUser(gf_destinationPoint(airport, 200.0 * degreesToRadians, 12.0 * feetPerNm), false, 3000.0);
    gf_parkAirportStep(false);
    gf_parkAirportStep(false);
    ASSERT_EQ(parkAirport.icao, FixedCode<4>("EHAM"));
    // Closer to Rotterdam now, still within range of both.
    placeUser(gf_destinationPoint(airport, 225.0 * degreesToRadians, 22.0 * feetPerNm), false, 3000.0);
    // With a range of 40 nm EHAM is still in reach at 22 nm, so distance alone does not end it;
    // the sort has brought EHRD to the head. This step only gives EHAM up, and no new park airport
    // is set within it.
    gf_parkAirportStep(false);
    EXPECT_FALSE(gf_hasParkAirport());
    EXPECT_THAT(logBody(), HasSubstr("is in sight"));
}

TEST_F(ParkAirportStepTest, ADestinationStaysTheParkAirportWhileTheUserMoves) {
    settings::AIRP_RANGE.value = 40;
    write("airports/my_park_airports.txt", "EHAM\nEHRD\n");
    ASSERT_TRUE(gf_readMyParkAirports());
    settings::DESTINATION.value = std::string("EHAM");
    // EHAM is made the head before the first choice; otherwise the nearer Rotterdam would lead the
    // list.
    gf_setDestinationFirst(FixedCode<4>("EHAM"), airport);
    placeUser(gf_destinationPoint(airport, 225.0 * degreesToRadians, 35.0 * feetPerNm), false, 3000.0);
    gf_parkAirportStep(false);
    gf_parkAirportStep(false);
    // Nearer to Rotterdam all the way, but the destination leads.
    for (const double nm : {30.0, 25.0, 20.0, 15.0}) {
        placeUser(gf_destinationPoint(airport, 225.0 * degreesToRadians, nm * feetPerNm), false, 3000.0);
        gf_parkAirportStep(false);
        ASSERT_EQ(parkAirport.icao, FixedCode<4>("EHAM")) << nm;
        EXPECT_NEAR(parkAirportList.front().distance, nm, 0.05);
    }
    std::string notice;
    // The re-read rebuilds the list while EHAM is in use. If it lost the destination's place, the
    // step at 12 nm would find another head and give the park airport up.
    ASSERT_TRUE(gf_rereadParkAirports(notice));
    placeUser(gf_destinationPoint(airport, 225.0 * degreesToRadians, 12.0 * feetPerNm), false, 3000.0);
    gf_parkAirportStep(false);
    EXPECT_EQ(parkAirport.icao, FixedCode<4>("EHAM"));
    EXPECT_EQ(parkAirportList.front().icao, FixedCode<4>("EHAM"));
}

TEST_F(ParkTest, AParkingFileTheReaderRefusesGivesTheAirportUpAndTheRunGoesOn) {
    // Without its altitude the reader raises user error 65.
    write("airports/my_thirdparty/EHAM.xml", airportFileXml(parameter("publisher", "Test"), {{"D7", 0.0, 0.0, ""}}));
    // The list is not read beforehand in this test, unlike in the step tests above.
    placeUser(metresFrom(airport, 0.0, 0.0), true);
    gf_parkAirportStep(true);
    ASSERT_TRUE(gf_hasParkAirport());
    // The first step did not open the file, so the error only shows here. It has to be caught
    // inside the step, logged, and followed by clearing both the airport and the calculating flag,
    // or the program would go on announcing a calculation that has ended.
    EXPECT_NO_THROW(gf_parkAirportStep(false));
    EXPECT_FALSE(gf_hasParkAirport());
    EXPECT_FALSE(calculatingParking.load());
    EXPECT_THAT(logBody(), HasSubstr("==> lf_readParkedFile EHAM: 65: Parameter altitude not found"));
}

}  // namespace
