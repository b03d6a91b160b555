// Traffic lines into records: field conversions, the altitude and ground rules, silent and
// logged drops, the time stamp, non-finite numbers and texts made safe for the log.
#include "realtraffic/qnh_reader.h"
#include "support/case_name.h"
#include "traffic_line_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace {

using testing_support::schiphol;
using testing_support::trafficLine;
using testing_support::TrafficLineTest;

// The time stamp in field 14 of the base line, and so the traffic time after any line that keeps
// that field.
constexpr double baseStamp = 1766318400.0;
// Radians in one degree. The records hold true heading and roll in radians but the track in
// degrees.
constexpr double degree = 3.141592653589793 / 180.0;
// On the apron at Schiphol, inside the 5 NM the ground rule allows around the park airport.
const std::map<int, std::string> onApron{{2, "52.30420"}, {3, "4.76150"}};

// A park airport 1,416 ft high with a parking file, on a day of high or of low pressure.
enum class Setup {
    none,
    // Publishes Schiphol as the park airport, 11 ft below sea level. Only with such a place can an
    // aircraft on the ground be taken.
    parkAirport,
    // Gives the reader an elevation of 0 but publishes no place, so an aircraft judged to be on
    // the ground is dropped.
    parkElevationZero,
    airborneOnly,
    airborneOnlyWithPark,
    // The high-field setups show that the pressure is taken into account: judged by the raw
    // altitude, each of them would come out wrong.
    highFieldHighQnh,
    highFieldLowQnh,
    highFieldHighQnhAirborneOnly
};
constexpr double highField = 1416.0;

// One row of the table: the fields to change in the base line, the state to set up first, and what
// must come out as record, log and time.
struct LineCase {
    std::string name;
    std::map<int, std::string> fields;
    Setup setup = Setup::none;
    // nullopt: queued; "": dropped without a log line; else the log line, "{line}" standing
    // for the whole datagram.
    std::optional<std::string> logged;
    // Runs only for rows that expect a record; without it the row just checks that exactly one was
    // queued and nothing logged.
    std::function<void(const TrafficRecord&)> check = {};
    // Dropped lines expect the base stamp too, because the time is taken before the later checks
    // drop them. Only rows with an unreadable stamp expect 0, the value after the reset.
    double expectedTime = baseStamp;
};

// On an index present in both maps the second one wins. Base is taken by value, so onApron itself
// is not changed.
std::map<int, std::string> with(std::map<int, std::string> base, const std::map<int, std::string>& more) {
    for (const auto& [k, v] : more) base[k] = v;
    return base;
}

std::string logLineOf(const std::string& pattern, const std::string& line) {
    std::string out = pattern;
    // 6 is the length of "{line}". Only the first one is replaced, and a pattern without it stays
    // as it is.
    if (const auto at = out.find("{line}"); at != std::string::npos) out.replace(at, 6, line);
    return "exception in processLineSub: " + out + "\n";
}

// Rows fall into three groups: queued, dropped silently, and failed with a log line. Id "12ab"
// reads as 12, which is not above 10000, so it is dropped without a word, while "x12" has no
// digits in front and fails. A missing true airspeed (-1) is filled in by altitude: 180 at 2000
// ft, 220 at 3000, 250 at 10000, 350 at 20000 and 430 above that.
const LineCase tableCases[] = {
    {"base line fills every field",
     {},
     Setup::none,
     std::nullopt,
     [](const TrafficRecord& r) {
         EXPECT_EQ(r.hexid, 4736262u);
         EXPECT_DOUBLE_EQ(r.recordTime, baseStamp);
         EXPECT_DOUBLE_EQ(r.position.lat, 52.21518);
         EXPECT_DOUBLE_EQ(r.position.lon, 4.55119);
         EXPECT_DOUBLE_EQ(r.position.altitude, 2583);
         EXPECT_TRUE(r.position.airborne);
         EXPECT_DOUBLE_EQ(r.position.groundSpeed, 160);
         EXPECT_DOUBLE_EQ(r.position.track, 57);
         EXPECT_DOUBLE_EQ(r.position.verticalSpeed, -800);
         EXPECT_DOUBLE_EQ(r.position.trueAirspeed, 168);
         // The heading is stored in radians, whereas the track two lines earlier stays in degrees.
         EXPECT_DOUBLE_EQ(r.position.trueHeading, 57.4 * degree);
         EXPECT_TRUE(r.position.headingValid);
         EXPECT_TRUE(r.position.adsb);
         // The base line's roll is 0.0, which counts as no roll, just like the -1 in a later row.
         EXPECT_FALSE(r.position.rollValid);
         EXPECT_FALSE(r.position.stationary);
         // The tick counter was reset to 0, so the record falls due at tick 3000, which is thirty
         // seconds at 100 ticks a second.
         EXPECT_EQ(r.position.dueTick, 3000);
         EXPECT_EQ(r.identity.callsign, "KLM1234");
         EXPECT_EQ(r.identity.registration, "PH-BXA");
         EXPECT_EQ(r.identity.origin.toString(), "LHR");
         EXPECT_EQ(r.identity.destination.toString(), "AMS");
         EXPECT_EQ(gf_modelCode(r.identity.ids.modelId), "B738");
         EXPECT_EQ(r.identity.ids.airlineId, 0);
     }},
    {"roll in degrees becomes negated radians",
     {{23, "12.5"}},
     Setup::none,
     std::nullopt,
     [](const TrafficRecord& r) {
         // The sign is turned round as well as the unit: 12.5 degrees becomes about -0.2182
         // radians.
         EXPECT_DOUBLE_EQ(r.position.roll, -12.5 * degree);
         EXPECT_TRUE(r.position.rollValid);
     }},
    {"roll of -1 is no roll",
     {{23, "-1"}},
     Setup::none,
     std::nullopt,
     [](const TrafficRecord& r) { EXPECT_FALSE(r.position.rollValid); }},
    {"true heading 0 is a full turn and a zero track follows it",
     {{25, "0"}, {7, "0"}},
     Setup::none,
     std::nullopt,
     [](const TrafficRecord& r) {
         // North is stored as a full turn, 2 pi, and not as 0. The track of 0 then takes the
         // heading and becomes 360.
         EXPECT_DOUBLE_EQ(r.position.trueHeading, 6.283185307179586);
         EXPECT_TRUE(r.position.headingValid);
         EXPECT_DOUBLE_EQ(r.position.track, 360);
     }},
    {"empty track takes the true heading",
     {{7, ""}, {25, "90"}},
     Setup::none,
     std::nullopt,
     [](const TrafficRecord& r) { EXPECT_NEAR(r.position.track, 90, 1e-9); }},
    {"negative true heading is not valid and the track falls back to 0",
     {{7, ""}, {25, "-5"}},
     Setup::none,
     std::nullopt,
     [](const TrafficRecord& r) {
         // The source is still adsb_icao here, yet without a usable heading the adsb flag stays
         // off too. With the track empty as well, nothing is left to take it from.
         EXPECT_FALSE(r.position.headingValid);
         EXPECT_FALSE(r.position.adsb);
         EXPECT_DOUBLE_EQ(r.position.track, 0);
     }},
    {"other sources leave the heading unread",
     {{17, "mlat"}, {25, "junk"}},
     Setup::none,
     std::nullopt,
     [](const TrafficRecord& r) {
         // "junk" would fail if it were parsed. That the line is queued without a log entry shows
         // that the heading field is not touched for this source.
         EXPECT_FALSE(r.position.headingValid);
         EXPECT_FALSE(r.position.adsb);
     }},
    {"true heading above 360 fails", {{25, "361"}}, Setup::none, "trueheading: 361.00"},
    {"missing TAS at 2000 ft",
     {{20, "-1"}, {4, "2000"}},
     Setup::none,
     std::nullopt,
     [](const TrafficRecord& r) { EXPECT_DOUBLE_EQ(r.position.trueAirspeed, 180); }},
    {"missing TAS at 3000 ft",
     {{20, "-1"}, {4, "3000"}},
     Setup::none,
     std::nullopt,
     [](const TrafficRecord& r) { EXPECT_DOUBLE_EQ(r.position.trueAirspeed, 220); }},
    {"missing TAS at 10000 ft",
     {{20, "-1"}, {4, "10000"}},
     Setup::none,
     std::nullopt,
     [](const TrafficRecord& r) { EXPECT_DOUBLE_EQ(r.position.trueAirspeed, 250); }},
    {"missing TAS at 20000 ft",
     {{20, "-1"}, {4, "20000"}},
     Setup::none,
     std::nullopt,
     [](const TrafficRecord& r) { EXPECT_DOUBLE_EQ(r.position.trueAirspeed, 350); }},
    {"missing TAS above 20000 ft",
     {{20, "-1"}, {4, "25000"}},
     Setup::none,
     std::nullopt,
     [](const TrafficRecord& r) { EXPECT_DOUBLE_EQ(r.position.trueAirspeed, 430); }},
    {"slow and low is on the ground, dropped without a park airport", with(onApron, {{4, "400"}, {8, "30"}}),
     Setup::none, ""},
    {"on the ground near the park airport is taken", with(onApron, {{4, "400"}, {8, "30"}, {23, "junk"}}),
     Setup::parkAirport, std::nullopt,
     [](const TrafficRecord& r) {
         // The altitude becomes 0 whatever the line said, here 400 ft. The roll field holds "junk"
         // in this row, so the missing error shows that roll is read only for airborne aircraft.
         EXPECT_DOUBLE_EQ(r.position.altitude, 0);
         EXPECT_FALSE(r.position.airborne);
         EXPECT_FALSE(r.position.rollValid);
     }},
    {"on the ground 10 NM from the park airport is dropped", {{4, "-25"}, {8, "14"}}, Setup::parkAirport, ""},
    {"slow above 14000 ft is on the ground too", with(onApron, {{4, "15000"}, {8, "20"}}), Setup::parkAirport,
     std::nullopt, [](const TrafficRecord& r) { EXPECT_DOUBLE_EQ(r.position.altitude, 0); }},
    {"without a park elevation 30 ft at 100 kt is airborne",
     {{4, "30"}, {8, "100"}},
     Setup::none,
     std::nullopt,
     [](const TrafficRecord& r) { EXPECT_DOUBLE_EQ(r.position.altitude, 30); }},
    {"near the park elevation 30 ft at 100 kt is on the ground", with(onApron, {{4, "30"}, {8, "100"}}),
     Setup::parkElevationZero, ""},
    {"60 ft above the park elevation at 100 kt is airborne",
     {{4, "60"}, {8, "100"}},
     Setup::parkElevationZero,
     std::nullopt,
     [](const TrafficRecord& r) { EXPECT_DOUBLE_EQ(r.position.altitude, 60); }},
    {"airborne only drops 140 ft without a park airport", {{4, "140"}}, Setup::airborneOnly, ""},
    // At the standard 1013 hPa a pressure altitude of 150 ft is 143 ft true, 154 ft above the field.
    {"airborne only takes 150 ft above a park airport at -11 ft",
     {{4, "150"}},
     Setup::airborneOnlyWithPark,
     std::nullopt},
    // The line's altitude is barometric: 1,120 ft on a 1030 hPa day is about 1,570 ft true,
    // 150 ft above a field 1,416 ft high; on a 995 hPa day a roll on that field reads 1,913 ft.
    {"short final on a high pressure day stays airborne",
     {{4, "1120"}, {8, "130"}},
     Setup::highFieldHighQnh,
     std::nullopt,
     [](const TrafficRecord& r) {
         // The pressure correction serves only the airborne decision; the record keeps the
         // altitude of the line. Uncorrected, 1,120 ft would lie 296 ft below the field and count
         // as on the ground.
         EXPECT_DOUBLE_EQ(r.position.altitude, 1120);
         EXPECT_TRUE(r.position.airborne);
     }},
    {"landing roll on a low pressure day is on the ground", with(onApron, {{4, "1913"}, {8, "90"}}),
     Setup::highFieldLowQnh, std::nullopt,
     [](const TrafficRecord& r) {
         // Uncorrected, the aircraft would seem 497 ft above the field (1,913 less 1,416) and be
         // taken for airborne at 90 kt.
         EXPECT_DOUBLE_EQ(r.position.altitude, 0);
         EXPECT_FALSE(r.position.airborne);
     }},
    {"airborne only measures the true height above the park airport",
     {{4, "1120"}, {8, "130"}},
     Setup::highFieldHighQnhAirborneOnly,
     std::nullopt},
    {"id 10000 belongs to static aircraft", {{1, "10000"}}, Setup::none, ""},
    {"id 10001 is live",
     {{1, "10001"}},
     Setup::none,
     std::nullopt,
     [](const TrafficRecord& r) { EXPECT_EQ(r.hexid, 10001u); }},
    {"id 4294967295 is the largest",
     {{1, "4294967295"}},
     Setup::none,
     std::nullopt,
     [](const TrafficRecord& r) { EXPECT_EQ(r.hexid, 4294967295u); }},
    {"id digits stop at the first letter", {{1, "12ab"}}, Setup::none, ""},
    {"id without digits fails", {{1, "x12"}}, Setup::none, "hexid incorrectx12"},
    {"id above 32 bits fails", {{1, "4294967296"}}, Setup::none, "hexid incorrect4294967296"},
    {"id of many digits fails", {{1, "184467440737095516161"}}, Setup::none, "hexid incorrect184467440737095516161"},
    {"position at the null island fails",
     {{2, "0.00005"}, {3, "-0.00003"}},
     Setup::none,
     "invalid lalo: 0.000050,-0.000030"},
    {"latitude beyond the pole fails", {{2, "90.5"}}, Setup::none, "invalid lalo: 90.500000,4.551190"},
    {"out of range is dropped and still moves the time", {{2, "55.0"}}, Setup::none, ""},
    {"registration of 13 characters is dropped", {{11, "ABCDEFGHIJKLM"}}, Setup::none, ""},
    {"registration of 12 characters is kept",
     {{11, "ABCDEFGHIJKL"}},
     Setup::none,
     std::nullopt,
     [](const TrafficRecord& r) { EXPECT_EQ(r.identity.registration, "ABCDEFGHIJKL"); }},
    {"registration null is empty",
     {{11, "null"}},
     Setup::none,
     std::nullopt,
     [](const TrafficRecord& r) { EXPECT_EQ(r.identity.registration, ""); }},
    {"callsign with an at sign is emptied",
     {{9, "KL@1"}},
     Setup::none,
     std::nullopt,
     [](const TrafficRecord& r) { EXPECT_EQ(r.identity.callsign, ""); }},
    {"no callsign and no registration is dropped", {{9, "KL@1"}, {11, "null"}}, Setup::none, ""},
    {"placeholder callsign is dropped", {{9, "ERARMTR1"}}, Setup::none, ""},
    {"airport callsign is dropped", {{9, "AIRPORT1"}}, Setup::none, ""},
    {"callsign of eight zeros is dropped", {{9, "00000000"}}, Setup::none, ""},
    {"a longer callsign holding a placeholder is kept",
     {{9, "AIRPORT12"}},
     Setup::none,
     std::nullopt,
     [](const TrafficRecord& r) { EXPECT_EQ(r.identity.callsign, "AIRPORT12"); }},
    {"type of five characters is dropped", {{10, "B7378"}}, Setup::none, ""},
    {"type null is dropped", {{10, "null"}}, Setup::none, ""},
    {"origin null is empty",
     {{12, "null"}},
     Setup::none,
     std::nullopt,
     [](const TrafficRecord& r) { EXPECT_TRUE(r.identity.origin.isEmpty()); }},
    {"lower-case destination is raised",
     {{13, "ams"}},
     Setup::none,
     std::nullopt,
     [](const TrafficRecord& r) { EXPECT_EQ(r.identity.destination.toString(), "AMS"); }},
    {"empty origin fails", {{12, ""}}, Setup::none, "FixedCode: invalid string (length/charset)"},
    {"four-character destination fails", {{13, "EHAM"}}, Setup::none, "FixedCode: invalid string (length/charset)"},
    {"unreadable time stamp fails and keeps the time", {{14, "soon"}}, Setup::none, "timestamp:soon", {}, 0.0},
    {"time stamp null fails", {{14, "null"}}, Setup::none, "timestamp:null", {}, 0.0},
    {"trailing text after a number is ignored",
     {{8, "160kt"}},
     Setup::none,
     std::nullopt,
     [](const TrafficRecord& r) { EXPECT_DOUBLE_EQ(r.position.groundSpeed, 160); }},
    {"empty ground speed fails", {{8, ""}}, Setup::none, "gs:"},
    {"unreadable altitude names the datagram", {{4, "high"}}, Setup::none, "altitude high incorrect, from: {line}"},
    {"unreadable track fails", {{7, "north"}}, Setup::none, "track incorrect north"},
    {"unreadable vertical speed fails", {{5, "up"}}, Setup::none, "vs:up"},
    {"unreadable roll fails when airborne", {{23, "left"}}, Setup::none, "roll:left"},
    {"unreadable TAS fails", {{20, "fast"}}, Setup::none, "TAS incorrectfast"},
    // Infinities and NaN would pass every range check and reach the simulator or the clock.
    {"infinite time stamp fails and keeps the time", {{14, "inf"}}, Setup::none, "timestamp:inf", {}, 0.0},
    {"NaN time stamp fails and keeps the time", {{14, "nan"}}, Setup::none, "timestamp:nan", {}, 0.0},
    {"NaN latitude fails", {{2, "nan"}}, Setup::none, "lat:nan"},
    {"infinite longitude fails", {{3, "-Infinity"}}, Setup::none, "lon:-Infinity"},
    {"overflowing ground speed fails", {{8, "1e999"}}, Setup::none, "gs:1e999"},
    {"NaN altitude fails", {{4, "NAN"}}, Setup::none, "altitude NAN incorrect, from: {line}"},
    {"infinite track fails", {{7, "inf"}}, Setup::none, "track incorrect inf"},
    {"NaN vertical speed fails", {{5, "nan"}}, Setup::none, "vs:nan"},
    {"NaN roll fails", {{23, "nan"}}, Setup::none, "roll:nan"},
    {"NaN TAS fails", {{20, "nan"}}, Setup::none, "TAS incorrectnan"},
    {"NaN true heading fails", {{25, "nan"}}, Setup::none, "trueheading:nan"},
    {"control characters are replaced in the log", {{1, "x\x1b[2J\r"}}, Setup::none, "hexid incorrectx?[2J?"},
    {"control characters are replaced in stored texts",
     {{9,
       "KL\x1b"
       "1"},
      {11, "PH\nBXA"}},
     Setup::none,
     std::nullopt,
     [](const TrafficRecord& r) {
         // Each control character becomes one question mark, so the text keeps its length; the
         // escape in the callsign and the line feed in the registration are both replaced.
         EXPECT_EQ(r.identity.callsign, "KL?1");
         EXPECT_EQ(r.identity.registration, "PH?BXA");
     }},
};

// The table, and a row for each type and emitter category that is no aircraft.
std::vector<LineCase> lf_lineCases() {
    // A std::vector is needed because the generated rows are appended to the fixed ones. Each
    // added row expects a silent drop, with the traffic time still moved.
    std::vector<LineCase> cases(std::begin(tableCases), std::end(tableCases));
    for (const char* type : {"BALL", "EMER", "GLID", "GRND", "GND", "PARA", "SERV", "SHIP", "VENT", "TWR"})
        cases.push_back({std::string("type ") + type + " is dropped", {{10, type}}, Setup::none, ""});
    // B3 is left out on purpose: AircraftTestsFollowTypeAndCategory below expects an aircraft of
    // that category to be accepted.
    for (const char* category : {"B1", "B2", "B4", "C1", "C2"})
        cases.push_back({std::string("category ") + category + " is dropped", {{28, category}}, Setup::none, ""});
    return cases;
}

// gtest finds this function by its name and prints the row with it; otherwise it would dump the
// bytes of the struct.
void PrintTo(const LineCase& c, std::ostream* out) { *out << c.name; }

// Joins the fixture, which holds the reader and the log, with the parameter interface. SetUp runs
// again for each row, so no row sees the state of another.
class TrafficLineTableTest : public TrafficLineTest, public ::testing::WithParamInterface<LineCase> {};

TEST_P(TrafficLineTableTest, BecomesARecordOrIsDroppedAsTheTableSays) {
    const LineCase& c = GetParam();
    // Must run before the line is fed. The fixture's SetUp has reset settings, park airport and
    // link, so each case sets only what differs.
    switch (c.setup) {
        case Setup::none:
            break;
        case Setup::parkAirport:
            // The published place and the reader's own elevation are two separate inputs. The
            // place decides whether an aircraft on the ground is near enough and gives
            // airborne-only its reference height; setParkElevation serves the choice between
            // ground and air.
            gf_publishParkAirportPlace(ParkAirportPlace{schiphol, -11.0});
            break;
        case Setup::parkElevationZero:
            reader.setParkElevation(0.0);
            break;
        case Setup::airborneOnly:
            // The setting is global. The fixture resets it in TearDown, so it does not reach the
            // tests after this one.
            settings::AIRBORNE_ONLY.value = true;
            break;
        case Setup::airborneOnlyWithPark:
            settings::AIRBORNE_ONLY.value = true;
            gf_publishParkAirportPlace(ParkAirportPlace{schiphol, -11.0});
            break;
        case Setup::highFieldHighQnh:
            reader.setParkElevation(highField);
            currentQnh.store(1030);
            break;
        case Setup::highFieldLowQnh:
            // This row needs both inputs: the elevation to see that the aircraft is on the ground,
            // and the place to let it in although it is.
            gf_publishParkAirportPlace(ParkAirportPlace{schiphol, highField});
            reader.setParkElevation(highField);
            currentQnh.store(995);
            break;
        case Setup::highFieldHighQnhAirborneOnly:
            settings::AIRBORNE_ONLY.value = true;
            gf_publishParkAirportPlace(ParkAirportPlace{schiphol, highField});
            currentQnh.store(1030);
            break;
    }
    const std::string line = trafficLine(c.fields);
    feed(line);
    // Records are copied before logBody() closes the log. Both are fetched up front, so a failed
    // check below cannot leave one of them unread.
    const auto records = queued();
    const std::string log = logBody();
    // Checked for every row, dropped or not, since the traffic clock must follow a readable stamp
    // even when the aircraft is of no interest.
    EXPECT_DOUBLE_EQ(trafficTime.load(), c.expectedTime);
    // No value means the line must be queued without a log entry. An empty text means a silent
    // drop, and any other text the exact log line expected.
    if (!c.logged) {
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(log, "");
        if (c.check) c.check(records.front());
    } else {
        EXPECT_TRUE(records.empty());
        EXPECT_EQ(log, c.logged->empty() ? std::string() : logLineOf(*c.logged, line));
    }
}

// gtest allows only letters, digits and underscores in test names, so the row's free text goes
// through caseName first.
INSTANTIATE_TEST_SUITE_P(Lines, TrafficLineTableTest, ::testing::ValuesIn(lf_lineCases()),
                         [](const auto& info) { return testing_support::caseName(info.param.name); });

TEST_F(TrafficLineTest, VehicleLinesAndShortLinesLeaveEverythingAlone) {
    auto fields = testing_support::baseTrafficFields();
    // Field 28, the category, is then missing, which makes the line too short to be read.
    fields.resize(28);
    for (const std::string& line : {trafficLine({{9, "FOLLOW VEH1"}}), testing_support::joinFields(fields)}) {
        feed(line);
        // Unlike the drops in the table, these lines do not even move the time: they are turned
        // away before the stamp is read.
        EXPECT_EQ(trafficTime.load(), 0.0);
    }
    EXPECT_TRUE(queued().empty());
    EXPECT_EQ(logBody(), "");
}

TEST_F(TrafficLineTest, LineOfExactly29FieldsIsRead) {
    auto fields = testing_support::baseTrafficFields();
    // 29 fields reach up to index 28, the last one the reader needs; the seven fields after it may
    // be absent.
    fields.resize(29);
    feed(testing_support::joinFields(fields));
    EXPECT_EQ(queued().size(), 1u);
}

TEST_F(TrafficLineTest, WithIntakeOffLinesMoveTheTimeButQueueNothing) {
    {
        std::lock_guard lock(trafficRecordMutex);
        // Taken under the same mutex as the queue, as in SetUp, which had switched intake on.
        trafficIntakeEnabled = false;
    }
    feed(trafficLine({{14, "1766318500"}}));
    EXPECT_TRUE(queued().empty());
    EXPECT_DOUBLE_EQ(trafficTime.load(), 1766318500.0);
}

TEST_F(TrafficLineTest, DueTickIsThirtySecondsAfterTheTickCounter) {
    // Advances the counter to 250, so the expected due tick is 250 + 3000 = 3250. A due tick that
    // ignored the counter would still be 3000.
    for (int i = 0; i < 250; ++i) gf_advanceTrafficTick();
    feed(trafficLine());
    ASSERT_EQ(queued().size(), 1u);
    EXPECT_EQ(queued().front().position.dueTick, 3250);
}

TEST_F(TrafficLineTest, RangeFollowsTheReferencePositionAndTheRangeSetting) {
    settings::RANGE.value = 5;  // the base line is about 10 NM out
    feed(trafficLine());
    EXPECT_TRUE(queued().empty());
    // Moving the reference onto the aircraft itself brings the distance to 0, so the same position
    // now passes the 5 NM limit.
    reader.setReferencePosition({52.21518, 4.55119});
    feed(trafficLine({{14, "1766318401"}}));
    EXPECT_EQ(queued().size(), 1u);
}

TEST_F(TrafficLineTest, CallsignsInRangeAreCollectedOnlyWhileAsked) {
    // Fed before collecting is switched on, so KLM1 must not appear in the result.
    feed(trafficLine({{9, "KLM1"}}));
    reader.collectCallsigns = true;
    // "null", the empty text and "KL@3" leave no callsign to collect, so only KLM2 and KLM4 count
    // from this row.
    for (const char* callsign : {"KLM2", "null", "", "KL@3", "KLM4"}) feed(trafficLine({{9, callsign}}));
    // Latitude 55.0 is about 160 NM north of Schiphol, outside the range, so FAR1 is not
    // collected.
    feed(trafficLine({{9, "FAR1"}, {2, "55.0"}}));
    // Collected before the later checks: a dropped type still counts.
    feed(trafficLine({{9, "KLM5"}, {10, "GLID"}}));
    const auto seen = reader.takeSeenCallsigns();
    EXPECT_EQ(seen, (std::unordered_set<std::string>{"KLM2", "KLM4", "KLM5"}));
    // Taking the set also empties it, so a second call returns only what has been seen since the
    // first.
    EXPECT_TRUE(reader.takeSeenCallsigns().empty());
}

TEST(TrafficTypesTest, AircraftTestsFollowTypeAndCategory) {
    struct Row {
        const char* type;
        const char* category;
        bool aircraft;
    };
    // The type is judged on its own as well as the category: an empty type, "null" or five
    // characters fail with any category, while an empty category is no obstacle for C172. Of the B
    // categories listed, B3 alone passes.
    const Row rows[] = {{"B738", "A3", true},  {"", "A3", false},     {"null", "A3", false}, {"B738", "B1", false},
                        {"B738", "B2", false}, {"B738", "B4", false}, {"B738", "C2", false}, {"B738", "B3", true},
                        {"GND", "A0", false},  {"TWR", "", false},    {"SHIP", "", false},   {"A3205", "", false},
                        {"BALL", "", false},   {"C172", "", true}};
    // The type is added to the message because all rows share one test and a failure would not say
    // which row it came from.
    for (const auto& row : rows) EXPECT_EQ(gf_isAircraft(row.type, row.category), row.aircraft) << row.type;
}

}  // namespace
