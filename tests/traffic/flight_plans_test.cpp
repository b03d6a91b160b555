// AI flight plans: the file byte for byte, its hand-over to the simulator, and when there is none.
#include "traffic/flight_plans.h"

#include "simlink/link_state.h"
#include "traffic/aircraft_builder.h"

#include <gtest/gtest.h>

namespace {

using namespace engine_testing;

class FlightPlansTest : public EngineTest {};

// Compares the whole text, so a changed space, line end or the empty line at the end fails the
// test. The file is named after the object id, 777, and the simulator must get its full path in
// exactly one request.
TEST_F(FlightPlansTest, PlanFileIsWrittenByteForByteAndHandedToTheSimulator) {
    startSim();
    LiveAircraft& ac = addActive(4736262, 777, {pointAt(airport, 6000, 250, 0)});
    // The plan takes both airports from the aircraft's identity, so they are set before
    // gf_createFlightPlan.
    ac.identity.origin = FixedCode<3>("LHR");
    ac.identity.destination = FixedCode<3>("AMS");
    gf_createFlightPlan(ac);
    EXPECT_TRUE(ac.flightPlanSet);
    const std::filesystem::path path = gf_dataFolder() / "orig_dest" / "777.pln";
    EXPECT_EQ(testing_support::readFile(path),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
              "<SimBase.Document Type=\"AceXML\" version=\"4,3\">\n"
              "<FlightPlan.FlightPlan>\n"
              "<FPType>IFR</FPType>\n"
              "<DepartureID>LHR</DepartureID>\n"
              "<DestinationID>AMS</DestinationID>\n"
              "</FlightPlan.FlightPlan>\n"
              "</SimBase.Document>\n"
              "\n");
    const auto requests = journal->of(simconnect::CallKind::AISetAircraftFlightPlan);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].objectId, 777u);
    EXPECT_EQ(requests[0].name, path.string());
    EXPECT_EQ(requests[0].requestId, 110u);
}

// Calls the writer directly, without a simulator. The aircraft has no airport codes, and each
// missing one must appear as three blanks rather than an empty element. The search text spans
// three lines, so it checks their order too.
TEST_F(FlightPlansTest, VisualRulesForSmallCategoriesAndBlanksForMissingCodes) {
    for (const AircraftCategory category :
         {AircraftCategory::Light, AircraftCategory::HighPerf, AircraftCategory::Rotorcraft}) {
        AiAircraft ac(performanceOf(4736262, category));
        ASSERT_TRUE(gf_writeFlightPlan(gf_flightPlanPath(1), ac));
        const std::string text = testing_support::readFile(gf_flightPlanPath(1));
        EXPECT_NE(text.find("<FPType>VFR</FPType>\n<DepartureID>   </DepartureID>\n<DestinationID>   </DestinationID>"),
                  std::string::npos)
            << text;
    }
}

// Only the origin is known. The plan must be given up before anything is written: no file, no
// request and the flag left unset.
TEST_F(FlightPlansTest, NoDestinationNoPlan) {
    startSim();
    LiveAircraft& ac = addActive(4736262, 778, {pointAt(airport, 6000, 250, 0)});
    ac.identity.origin = FixedCode<3>("LHR");
    gf_createFlightPlan(ac);
    EXPECT_FALSE(ac.flightPlanSet);
    EXPECT_FALSE(std::filesystem::exists(gf_flightPlanPath(778)));
    EXPECT_TRUE(journal->of(simconnect::CallKind::AISetAircraftFlightPlan).empty());
}

TEST_F(FlightPlansTest, PlanThatCannotBeWrittenIsNoPlan) {
    startSim();
    // resetEngineWorld created this folder; without it the file cannot be opened for writing.
    std::filesystem::remove_all(gf_flightPlanFolder());
    LiveAircraft& ac = addActive(4736262, 779, {pointAt(airport, 6000, 250, 0)});
    ac.identity.origin = FixedCode<3>("LHR");
    ac.identity.destination = FixedCode<3>("AMS");
    gf_createFlightPlan(ac);
    EXPECT_FALSE(ac.flightPlanSet);
    EXPECT_TRUE(journal->of(simconnect::CallKind::AISetAircraftFlightPlan).empty());
    // The failure must also leave a trace in the log, or a missing plan would go unnoticed.
    const auto log = logLines();
    EXPECT_TRUE(std::any_of(log.begin(), log.end(), [](const std::string& line) {
        return line.find("creating a flight plan failed") != std::string::npos;
    }));
}

// Ways a plan file can fail: the open itself, or the write after a good open (a full disk,
// played by /dev/full, which opens and then refuses every byte).
struct FailedWriteCase {
    // Becomes part of the test's name, so it must be unique among the cases and made of letters,
    // digits or underscores.
    const char* name;
    // A plain function pointer, so the lambdas given for it cannot capture; what they need comes
    // in as `target`.
    void (*prepare)(const std::filesystem::path& target);
    bool needsFullDevice = false;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// FailedWriteCase; without it the parameter would be printed as raw bytes.
void PrintTo(const FailedWriteCase& c, std::ostream* os) { *os << c.name; }

// EngineTest is already a ::testing::Test, so only the parameter interface is added; TestWithParam
// would bring in a second Test base.
class FailedPlanWriteTest : public EngineTest, public ::testing::WithParamInterface<FailedWriteCase> {};

TEST_P(FailedPlanWriteTest, FailedWriteIsReportedAndThePlanIsNotHandedOver) {
    if (GetParam().needsFullDevice && !std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
    startSim();
    LiveAircraft& ac = addActive(4736262, 780, {pointAt(airport, 6000, 250, 0)});
    ac.identity.origin = FixedCode<3>("LHR");
    ac.identity.destination = FixedCode<3>("AMS");
    // Set beforehand, so that the check further down shows gf_createFlightPlan clearing the flag
    // and not merely leaving it alone.
    ac.flightPlanSet = true;
    // The obstacle is put at the very path the plan will use, before the first write.
    GetParam().prepare(gf_flightPlanPath(780));
    // The writer is tried on its own first, then through gf_createFlightPlan, which must turn its
    // false into a cleared flag, no request and a log line naming the aircraft.
    EXPECT_FALSE(gf_writeFlightPlan(gf_flightPlanPath(780), ac));
    gf_createFlightPlan(ac);
    EXPECT_FALSE(ac.flightPlanSet);
    EXPECT_TRUE(journal->of(simconnect::CallKind::AISetAircraftFlightPlan).empty());
    const auto log = logLines();
    EXPECT_TRUE(std::any_of(log.begin(), log.end(), [](const std::string& line) {
        return line.find("PH-BXA") != std::string::npos &&
               line.find("creating a flight plan failed") != std::string::npos;
    }));
}

INSTANTIATE_TEST_SUITE_P(Cases, FailedPlanWriteTest,
                         ::testing::Values(FailedWriteCase{"TargetIsAFolder",
                                                           [](const std::filesystem::path& target) {
                                                               // A folder of that name makes the open fail.
                                                               std::filesystem::create_directory(target);
                                                           }},
                                           FailedWriteCase{"DiskFullAfterTheOpen",
                                                           [](const std::filesystem::path& target) {
                                                               // The open follows the link and succeeds. So short a
                                                               // text may sit in the stream's buffer, so the error
                                                               // can surface as late as the flush or close, and the
                                                               // writer must look at the result after that.
                                                               std::filesystem::create_symlink("/dev/full", target);
                                                           },
                                                           true}),
                         [](const ::testing::TestParamInfo<FailedWriteCase>& info) {
                             // Replaces the default numbering, so a failing case shows as
                             // TargetIsAFolder instead of 0.
                             return std::string(info.param.name);
                         });

}  // namespace
