// What the demo's summary and the end-to-end tests read from a trace: the counts of a run, the
// moves no aircraft makes and the objects nobody flies.
#include "foundation/geo.h"
#include "support/case_name.h"
#include "support/temp_folder.h"
#include "tools/tracesummary/run_summary.h"

#include <gmock/gmock.h>

#include <cmath>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace {

using namespace tracesummary;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// All flights built by lf_flight begin here and run north, so a test that needs an aircraft at the
// stand must overwrite the coordinates through `change`.
const LatLon start{52.30, 4.70};
const routegen::DemoStand stand{"D7", {52.31, 4.76}, 300.0, 19.0};

// An object flying north at `knots` in level flight, one pose a second; `change` may alter each.
TracedObject lf_flight(std::uint32_t id, const std::string& callsign, int seconds, double knots,
                       const std::function<void(int, TracedPose&)>& change = {}) {
    // The object exists from t = 10 to t = 10 + seconds, the same span its poses cover. A test
    // that needs another lifetime changes createdAt or removedAt afterwards, and the poses then
    // stay as they were.
    TracedObject o{id, callsign, "AIG Boeing 737-800 KLM", 10.0, 10.0 + seconds, "", {}};
    double along = 0.0;
    // Both ends are included, so a flight of 40 s has 41 poses, at t = 10 to t = 50.
    for (int s = 0; s <= seconds; ++s) {
        const LatLon at = gf_destinationPoint(start, 0.0, along);
        TracedPose p{10.0 + s, at.lat, at.lon, 3000.0, 0.0, -2.0, 0.0, false};
        // An empty std::function throws when called, hence the check. The change comes after the
        // position is worked out and never touches `along`, so an offset given at one second does
        // not add up over the next ones.
        if (change) change(s, p);
        o.poses.push_back(p);
        // Distance is kept in feet, the unit gf_destinationPoint takes. At 250 knots a second adds
        // 250 * 1852 / 3600 = 128.6 m, or about 422 ft.
        along += knots * 1852.0 / 0.3048 / 3600.0;
    }
    return o;
}

// Builds the trace directly from objects, without a trace file. The objects are keyed by id, so
// two with the same id would leave only the later one in the trace; copies made in a test need an
// id of their own.
RunTrace lf_traceOf(std::vector<TracedObject> objects) {
    RunTrace t;
    for (TracedObject& o : objects) {
        // The end of the run is the latest final pose of all the objects, not the latest removal.
        // It has to be read before the object is moved into the map on the next line, and an
        // object without poses adds nothing.
        t.lastSecond = std::max(t.lastSecond, o.poses.empty() ? 0.0 : o.poses.back().t);
        t.objects[o.id] = std::move(o);
    }
    return t;
}

// One alteration of a steady flight and the text it must lead to. An empty `change` leaves the
// flight as it is.
struct MoveCase {
    const char* name;
    std::function<void(int, TracedPose&)> change;
    const char* found;  // what a fault's text holds; empty for none
};

// GoogleTest finds this overload by argument lookup and shows the case name in a failure instead
// of the raw bytes of the struct.
void PrintTo(const MoveCase& c, std::ostream* out) { *out << c.name; }

class UnsmoothMoves : public ::testing::TestWithParam<MoveCase> {};

// Each case alters the same 40 s flight at 250 knots, so whatever is found comes from the change
// alone. A case with no text demands an empty result; the others need one matching text among
// those found, since a single change may break more than one rule.
TEST_P(UnsmoothMoves, AreFoundOnlyWhereAnAircraftCouldNotMoveSo) {
    const RunTrace trace = lf_traceOf({lf_flight(101, "KLM1234", 40, 250.0, GetParam().change)});
    const std::vector<std::string> found = gf_unsmoothMoves(trace);
    // Looks at the first character, because comparing the pointers would not tell whether the text
    // is empty.
    if (*GetParam().found == '\0') {
        EXPECT_THAT(found, IsEmpty());
    } else {
        EXPECT_THAT(found, Contains(HasSubstr(GetParam().found)));
    }
}

// Moves the pose `metres` north of where it is.
void lf_north(TracedPose& p, double metres) { p.lat += metres / 111132.95; }

INSTANTIATE_TEST_SUITE_P(Cases, UnsmoothMoves,
                         ::testing::Values(MoveCase{"SteadyFlight", {}, ""},
                                           // Created frozen, released mid-second: from rest to full speed is no jump.
                                           MoveCase{"ReleasedFromRest",
                                                    [](int s, TracedPose& p) {
                                                        // The shift cancels the flight's own 128.6 m a
                                                        // second: at s = 0 it is 444.4 m, at s = 1 it is
                                                        // 315.8 m on top of 128.6 m, again 444.4 m. The
                                                        // object therefore rests until s = 3, covers about
                                                        // 70 m in the second of its release, and then flies
                                                        // at full speed.
                                                        if (s < 4) lf_north(p, (4 - s) * 128.6 - 70.0);
                                                    },
                                                    ""},
                                           // Fell behind for most of a second and flew on from there.
                                           MoveCase{"ABehindSecondThatIsNotMadeUp",
                                                    [](int s, TracedPose& p) {
                                                        // Only the step into s = 20 is short, about 28.6 m
                                                        // instead of 128.6 m. The 100 m stay lost, so no
                                                        // later step is longer than normal.
                                                        if (s >= 20) lf_north(p, -100.0);
                                                    },
                                                    ""},
                                           MoveCase{"AJumpOfOneKilometre",
                                                    [](int s, TracedPose& p) {
                                                        // The step into s = 20 becomes about 1128.6 m, and
                                                        // the steps after it are normal again.
                                                        if (s >= 20) lf_north(p, 1000.0);
                                                    },
                                                    "jumped"},
                                           MoveCase{"ASecondTwiceAsFast",
                                                    [](int s, TracedPose& p) {
                                                        // One step of about 258.6 m is roughly 503 knots,
                                                        // still below the 650 knots allowed in the air. The
                                                        // case is therefore found by comparison with the
                                                        // flight's own speed and not by the top limit.
                                                        if (s >= 20) lf_north(p, 130.0);
                                                    },
                                                    "jumped"},
                                           MoveCase{"SinkingAt9000Fpm",
                                                    [](int s, TracedPose& p) {
                                                        // The height drops once by 150 ft within one second,
                                                        // which is 9000 ft a minute, and stays level
                                                        // afterwards.
                                                        if (s >= 20) p.altitudeFt -= 150.0;
                                                    },
                                                    "fpm"},
                                           MoveCase{"ABankOf45",
                                                    [](int s, TracedPose& p) {
                                                        // A single pose is enough to be found. The expected
                                                        // text also fixes the sign and the one decimal.
                                                        if (s == 30) p.bankDeg = -45.0;
                                                    },
                                                    "bank -45.0"},
                                           MoveCase{"APitchOf30",
                                                    [](int s, TracedPose& p) {
                                                        if (s == 30) p.pitchDeg = -30.0;
                                                    },
                                                    "pitch -30.0"}),
                         [](const auto& info) { return testing_support::caseName(info.param.name); });

// The parameterised cases register as Cases/UnsmoothMoves, so this plain test can use the same
// suite name with another fixture. Both flights keep a constant speed, which leaves only the speed
// limits to trip: 220 knots is too fast on the ground but fine in the air, and 700 knots is too
// fast anywhere.
TEST(UnsmoothMoves, ARunOnTheGroundFasterThan200KnotsAndAnythingBeyond650AreFound) {
    const RunTrace ground =
        lf_traceOf({lf_flight(101, "KLM1", 10, 220.0, [](int, TracedPose& p) { p.onGround = true; })});
    EXPECT_THAT(gf_unsmoothMoves(ground), testing::Each(HasSubstr("on the ground")));
    EXPECT_THAT(gf_unsmoothMoves(lf_traceOf({lf_flight(102, "KLM2", 10, 700.0)})),
                testing::Each(HasSubstr("moved at 700 kt")));
}

// Puts real orphans beside look-alikes that must stay unreported, all in one trace, so each rule
// is also tried against the objects of the others.
TEST(Orphans, AreTwoLiveObjectsOfOneCallsignAtOnceOneHangingInTheAirAndOneNeverRemoved) {
    TracedObject first = lf_flight(101, "KLM1", 30, 250.0);
    TracedObject again = lf_flight(102, "KLM1", 30, 250.0);
    // The first object lives from t = 10 to 40 and this one is created at 41. Its poses still
    // start at t = 10, so the lifetimes and not the poses must decide that the two do not overlap.
    again.createdAt = first.removedAt.value() + 1.0;  // one after the other: no orphan
    TracedObject twin = lf_flight(103, "KLM2", 30, 250.0);
    TracedObject twinsTwin = lf_flight(104, "KLM2", 30, 250.0);
    // At 0 knots the object stays at 3000 ft on one spot for 40 s, never on the ground.
    TracedObject hanging = lf_flight(105, "KLM3", 40, 0.0);
    TracedObject left = lf_flight(106, "KLM4", 10, 250.0);
    // Without a removal time the object counts as still there, although its last pose is at t = 20
    // and the run goes on to t = 50.
    left.removedAt.reset();
    // As motionless as the hanging object; being on the ground is what keeps it out of the result.
    TracedObject parked = lf_flight(107, "KLM5", 40, 0.0, [](int, TracedPose& p) { p.onGround = true; });
    // Two statics may share a callsign at the same time. The star at the end of the callsign sets
    // them apart from KLM2, where the same overlap is an orphan.
    TracedObject staticOne = lf_flight(108, "KLM6*", 40, 0.0, [](int, TracedPose& p) { p.onGround = true; });
    TracedObject staticTwo = lf_flight(109, "KLM6*", 40, 0.0, [](int, TracedPose& p) { p.onGround = true; });
    // The match is exact apart from order: one text per finding, a pair of twins giving a single
    // text, and any further finding fails the test.
    EXPECT_THAT(gf_orphans(lf_traceOf({first, again, twin, twinsTwin, hanging, left, parked, staticOne, staticTwo})),
                testing::UnorderedElementsAre(HasSubstr("objects 103 and 104 are both KLM2 at once"),
                                              HasSubstr("object 105 (KLM3) hangs still in the air"),
                                              HasSubstr("object 106 (KLM4) is still in the simulator")));
}

TEST(RunSummary, CountsFlightsLandingsTakeOffsStandsStaticsLiveriesAndErrors) {
    // Lands after 10 s, rolls to the stand and stands there 25 s.
    TracedObject arrival = lf_flight(101, "KLM1", 60, 0.0, [](int s, TracedPose& p) {
        p.onGround = s >= 10;
        // The flight's own speed is 0, so this line makes all the movement. The latitude closes in
        // by 0.0005 degrees, some 56 m, each second and reaches the stand at s = 35, leaving 25 s
        // of standing up to s = 60.
        p.lat = stand.at.lat + (s < 35 ? (35 - s) * 0.0005 : 0.0);
        p.lon = stand.at.lon;
    });
    TracedObject shortStay = arrival;  // stands only 15 s
    // The copy needs its own id, or it would replace the arrival in the trace's map.
    shortStay.id = 102;
    shortStay.atcId = "KLM2";
    // Keeps the poses s = 0 to 50, so the stay from s = 35 lasts 15 s, under the 20 s that count
    // as parked.
    shortStay.poses.resize(51);
    TracedObject departure = lf_flight(103, "KLM3", 20, 150.0, [](int s, TracedPose& p) { p.onGround = s < 10; });
    // Stands at the stand for 20 s too, yet it counts as a static and not as parked, which keeps
    // parkedAtStands at 1.
    TracedObject staticAircraft = lf_flight(104, "KLM42*", 20, 0.0, [](int, TracedPose& p) {
        p.onGround = true;
        p.lat = stand.at.lat;
        p.lon = stand.at.lon;
    });
    const testing_support::TempFolder folder;
    // Two livery lines count as matches, the one marked =0= included, and the line after the arrow
    // becomes an error without its arrow. The first and last lines must add to neither.
    folder.write("Log.txt",
                 "Waiting for Prepar3Dv5 ...\n"
                 "          KLM1     PH-BXA       LHR->AMS KLM     B738.    =1= AIG Boeing 737-800 KLM\n"
                 "          KLM3     PH-BXB       AMS->LHR KLM     B738.    =0= AIG Boeing 737-800 KLM\n"
                 "==> Downloading version info from my web site failed!\n"
                 "  0: 0\n");
    const LogCounts log = gf_readLogCounts((folder / "Log.txt").string());
    const RunTrace trace = lf_traceOf({arrival, shortStay, departure, staticAircraft});
    const RunSummary s = gf_summarise(trace, log, {stand});
    EXPECT_EQ(s.created, 4u);
    EXPECT_EQ(s.flying, 3u);
    EXPECT_EQ(s.landed, 2u);
    EXPECT_EQ(s.tookOff, 1u);
    EXPECT_EQ(s.parkedAtStands, 1u) << "only the stay of 20 s or more";
    EXPECT_EQ(s.staticPlaced, 1u);
    EXPECT_EQ(s.liveriesMatched, 2u);
    EXPECT_THAT(s.errors, ElementsAre("Downloading version info from my web site failed!"));
    // All four objects share the seconds from t = 10 to t = 30.
    EXPECT_EQ(s.maxAtOnce, 4u);
    EXPECT_THAT(gf_summaryText(s), HasSubstr("parked at stands:                  1"));
    // KLM1 and KLM2 touch down in the same second, and the one with the lower id is expected.
    EXPECT_EQ(gf_firstThat(trace, "landed"), "KLM1");
    EXPECT_EQ(gf_firstThat(trace, "tookOff"), "KLM3");
    // Sinks 150 ft a second, from 3000 ft to 0 at s = 20, while the departure beside it holds its
    // height.
    TracedObject approach =
        lf_flight(105, "KLM4", 20, 150.0, [](int s, TracedPose& p) { p.altitudeFt = 3000.0 - 150.0 * s; });
    EXPECT_EQ(gf_firstThat(lf_traceOf({departure, approach}), "descended"), "KLM4");
    // When no object fits, the answer is an empty callsign.
    EXPECT_EQ(gf_firstThat(lf_traceOf({staticAircraft}), "flew"), "");
}

TEST(RunTrace, ALineThatIsNoJsonIsNamedWithItsNumber) {
    const testing_support::TempFolder folder;
    folder.write("trace.jsonl", "{\"type\":\"open\",\"t\":0}\n{\"type\":\n");
    // EXPECT_THROW checks only the type, so the inner handler looks at the message and then throws
    // the same exception on. Lines are counted from 1, which makes the cut-off second line number
    // 2.
    EXPECT_THROW(
        {
            try {
                gf_readRunTrace((folder / "trace.jsonl").string());
            } catch (const std::runtime_error& e) {
                EXPECT_THAT(e.what(), HasSubstr("trace.jsonl:2: not a JSON object"));
                throw;
            }
        },
        std::runtime_error);
}

}  // namespace
