// Intake of traffic records: the filters against a known aircraft's newest point, and which
// records of unknown aircraft become live aircraft.
#include "foundation/altimetry.h"
#include "realtraffic/qnh_reader.h"
#include "traffic/aircraft_builder.h"
#include "traffic/park_airports.h"
#include "traffic/traffic_intake.h"

#include <gtest/gtest.h>

namespace {

using namespace engine_testing;

// Passes made-up records to gf_takeTrafficRecord and looks up by hexid what became of them. The
// table of filter cases starts from an active aircraft with one point and sends it one more
// record; a second point in the stream and a newer lastRecordTime show that it was taken. The
// creation tests start without aircraft and vary altitude, type, registration, callsign and hexid
// to see which records bring one to life. Record times count from t0.
constexpr std::uint32_t known = 4736262;
constexpr double t0 = 1766318400.0;

struct FilterCase {
    const char* name;
    double lastSpeed;  // knots, the newest point's
    double speed;      // knots, the record's
    double seconds;    // after the last record taken
    bool airborne;
    double trackChange;  // degrees
    // Gives the aircraft an extensionBudget of 3, with which a straight 300 kt record is taken
    // after 2 s that would otherwise be dropped.
    bool extending;
    bool used;
};

// GoogleTest finds this overload by the parameter's type and prints the case name on a failure
// instead of raw bytes.
void PrintTo(const FilterCase& c, std::ostream* os) { *os << c.name; }

class IntakeFilterTest : public EngineUnitTest, public ::testing::WithParamInterface<FilterCase> {};

TEST_P(IntakeFilterTest, KnownAircraftTakesOnlyMovingPointsAtMostOnceASecond) {
    const FilterCase& c = GetParam();
    const double altitude = c.airborne ? 8000.0 : 0.0;
    LiveAircraft& ac = addActive(known, 201, {pointAt(airport, altitude, c.lastSpeed, 100)});
    ac.onGround = !c.airborne;
    ac.lastRecordTime = t0;
    ac.extensionBudget = c.extending ? 3 : 0;
    TrafficRecord r;
    r.hexid = known;
    // Zero or negative seconds give a repeated or an older stamp, and both must be dropped.
    r.recordTime = t0 + c.seconds;
    // Far enough to count as moved at any of these speeds.
    r.position = pointAt(metresFrom(airport, 90.0, 300.0), altitude, c.speed, 3000, 90.0 + c.trackChange);
    gf_takeTrafficRecord(r);
    EXPECT_EQ(live(known)->stream.size(), c.used ? 2u : 1u);
    // A dropped record must leave the time alone, so that the next one is measured from the last
    // record taken. Otherwise a steady run of close records could push the limit ahead of itself
    // for ever.
    EXPECT_DOUBLE_EQ(live(known)->lastRecordTime, c.used ? r.recordTime : t0);
}

// Many rows stand in pairs on either side of a limit. From 15 kt, 200 kt is a factor of 13.3 and
// is dropped, while 100 kt is 6.7 and is taken. Straight flight at 300 kt is dropped after 2 s and
// taken after 4 s, but a turn of 1.5 degrees lets the 2 s record in. Taxiing at 10 kt passes
// between 3 and 5 s, standing between 14 and 16 s.
INSTANTIATE_TEST_SUITE_P(Cases, IntakeFilterTest,
                         ::testing::Values(FilterCase{"OneSecondApart", 200, 200, 1.0, true, 5, false, false},
                                           FilterCase{"SameStamp", 200, 200, 0.0, true, 5, false, false},
                                           FilterCase{"OlderStamp", 200, 200, -6.0, true, 5, false, false},
                                           FilterCase{"MoreThanASecond", 200, 200, 1.5, true, 5, false, true},
                                           FilterCase{"TenfoldJump", 15, 200, 6.0, true, 5, false, false},
                                           FilterCase{"LessThanTenfold", 15, 100, 6.0, true, 5, false, true},
                                           FilterCase{"FromStandstillTo80", 3, 80, 6.0, false, 5, false, false},
                                           FilterCase{"From80ToStandstill", 80, 3, 6.0, false, 5, false, false},
                                           FilterCase{"Straight300kt4s", 300, 300, 4.0, true, 0.5, false, true},
                                           FilterCase{"Straight300kt2s", 300, 300, 2.0, true, 0.5, false, false},
                                           FilterCase{"Straight300kt2sTurning", 300, 300, 2.0, true, 1.5, false, true},
                                           FilterCase{"Straight300kt2sExtending", 300, 300, 2.0, true, 0.5, true, true},
                                           FilterCase{"Taxi10kt3s", 10, 10, 3.0, false, 1.0, false, false},
                                           FilterCase{"Taxi10kt5s", 10, 10, 5.0, false, 1.0, false, true},
                                           FilterCase{"Standing14s", 0, 0, 14.0, false, 0.0, false, false},
                                           FilterCase{"Standing16s", 0, 0, 16.0, false, 0.0, false, true}));

TrafficRecord newRecord(std::uint32_t hexid, const std::string& type, double altitude, double speed = 250.0) {
    TrafficRecord r;
    r.hexid = hexid;
    r.recordTime = t0;
    // The last three digits of the hexid give each aircraft its own flight, 5000011 becoming
    // DLH11, so that no record is refused as a second hexid of another one by accident.
    r.identity.callsign = "DLH" + std::to_string(hexid % 1000);
    r.identity.ids.modelId = gf_internModel(type);
    r.position = pointAt(airport, altitude, speed, 3000);
    return r;
}

class IntakeCreationTest : public EngineUnitTest {};

TEST_F(IntakeCreationTest, ParkAirportFieldLevelIsNoBirthPlace) {
    // With the field at 400 ft, 450 ft is refused and 520 ft accepted, so the limit lies between
    // 50 and 120 ft above the field.
    gf_publishParkAirportPlace(ParkAirportPlace{airport, 400.0});
    gf_takeTrafficRecord(newRecord(5000001, "B738", 450.0));
    EXPECT_EQ(live(5000001), nullptr);
    gf_takeTrafficRecord(newRecord(5000002, "B738", 520.0));
    EXPECT_NE(live(5000002), nullptr);
    gf_takeTrafficRecord(newRecord(5000003, "B738", 0.0, 10.0));
    EXPECT_NE(live(5000003), nullptr) << "on the ground the rule does not apply";
    ASSERT_EQ(liveAircraftList.size(), 2u);
    // A buffered aircraft takes no such points either.
    TrafficRecord later = newRecord(5000002, "B738", 430.0);
    // Ten seconds and 0.01 degrees of latitude, about 0.6 NM, keep the time and movement filters
    // out of play; only the 430 ft can cause the drop.
    later.recordTime = t0 + 10.0;
    later.position.lat += 0.01;
    gf_takeTrafficRecord(later);
    EXPECT_EQ(live(5000002)->stream.size(), 1u);
}

TEST_F(IntakeCreationTest, FieldLevelIsJudgedByTheQnhCorrectedAltitude) {
    gf_publishParkAirportPlace(ParkAirportPlace{airport, 400.0});
    // Without the correction both results would turn round: 1000 ft would be 600 ft above the
    // field and accepted, 450 ft only 50 ft above it and refused.
    currentQnh.store(990);
    // Makes sure the chosen numbers fit the case: 1000 ft must correct to between 292 and 508 ft,
    // close to the field.
    ASSERT_NEAR(gf_qnhCorrectedAltitude(1000.0, 990), 400.0, 108.0);
    // On a low-pressure day 1000 ft of pressure altitude is field level, 450 ft far below it.
    gf_takeTrafficRecord(newRecord(5000021, "B738", 1000.0));
    EXPECT_EQ(live(5000021), nullptr);
    gf_takeTrafficRecord(newRecord(5000022, "B738", 450.0));
    EXPECT_NE(live(5000022), nullptr);
}

TEST_F(IntakeCreationTest, CategoriesTypesAndSecondHexidsOfOneFlight) {
    settings::LIGHT_AIRCRAFT.value = false;
    gf_takeTrafficRecord(newRecord(5000011, "C172", 3000.0, 100.0));
    EXPECT_EQ(live(5000011), nullptr) << "Light with LIGHT_AIRCRAFT off";
    settings::LIGHT_AIRCRAFT.value = true;
    // The same record again, so the setting alone makes the difference and the earlier refusal
    // leaves nothing behind that blocks it.
    gf_takeTrafficRecord(newRecord(5000011, "C172", 3000.0, 100.0));
    EXPECT_NE(live(5000011), nullptr);
    gf_takeTrafficRecord(newRecord(5000012, "ZZ99", 3000.0));
    EXPECT_EQ(live(5000012), nullptr) << "types the dbase does not list";
    TrafficRecord byRegistration = newRecord(5000013, "ZZ99", 3000.0);
    byRegistration.identity.registration = "PH-BXA";
    gf_takeTrafficRecord(byRegistration);
    ASSERT_NE(live(5000013), nullptr) << "the dbase knows the registration's type";
    // The model found through the registration replaces the unlisted one from the record.
    EXPECT_EQ(gf_modelCode(live(5000013)->identity.ids.modelId), "B738");
    EXPECT_EQ(live(5000013)->identity.callsign1, live(5000013)->identity.callsign);
    EXPECT_GT(live(5000013)->maxClimbStep, 0.0);

    TrafficRecord twin = newRecord(5000014, "C172", 3000.0, 100.0);
    // Callsign and model now both match the live C172; only the hexid differs. Changing the model
    // below is enough to have the record taken.
    twin.identity.callsign = live(5000011)->identity.callsign;
    gf_takeTrafficRecord(twin);
    EXPECT_EQ(live(5000014), nullptr) << "the same flight under another hexid";
    twin.identity.ids.modelId = gf_internModel("B738");
    gf_takeTrafficRecord(twin);
    EXPECT_NE(live(5000014), nullptr) << "another model is another aircraft";
}

TEST_F(IntakeCreationTest, HexidsBeyondTheSignedRangeAreNotTakenForStaticAircraft) {
    // Read as a signed 32-bit number, 0x80000001 is -2147483647. The record is otherwise an
    // ordinary one at 3000 ft, so the hexid is what keeps the list empty.
    gf_takeTrafficRecord(newRecord(0x80000001u, "B738", 3000.0));
    EXPECT_TRUE(liveAircraftList.empty());
}

}  // namespace
