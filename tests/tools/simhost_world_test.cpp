// The stand-in answers as the simulator does: frames, system events, creation with the tail
// number read back, refusals, poses, client events, removal, flight plans, versions and the
// user aircraft's data, stepped frame by frame through the in-process transport.
#include "platform/simconnect/data_block.h"
#include "support/temp_folder.h"
#include "tools/simhost_test_client.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

namespace {

using namespace simconnect;
using simhost_test::SimhostClient;

// Drives the simulated world through the client calls and checks the messages, trace lines,
// summary counts and object state that come back. Linked opens a client, registers these
// definitions with the events and empties the queue, so a test starts with only its own replies to
// come. Calls queue their answers until a dispatch, and time moves only when a test steps frames
// or seconds. The order in which variables are added fixes the byte offsets that the tests read
// from data blocks.
constexpr std::uint32_t positionDef = 402, userStateDef = 403, inRangeDef = 404, onGroundDef = 409;

// The order of the additions is the layout of each block, so a variable moved or inserted here
// shifts the offsets used in the tests below. Numbers take 8 bytes each, and a String32 takes 32.
void defineLikeTheProgram(const Handle& h) {
    // Eight numbers in all, 64 bytes, in the same order as the pose array that
    // SetDataMovesTheObjectAndTheTraceShowsThePose sends.
    for (const char* name : {"Plane Latitude", "Plane Longitude"}) AddToDataDefinition(h, positionDef, name, "degree");
    for (const char* name : {"Plane Pitch degrees", "Plane Bank degrees", "Plane Heading degrees true"})
        AddToDataDefinition(h, positionDef, name, "radians");
    AddToDataDefinition(h, positionDef, "Plane Altitude", "feet");
    AddToDataDefinition(h, positionDef, "Vertical Speed", "feet per second");
    AddToDataDefinition(h, positionDef, "Airspeed True", "knots");

    // Eight floating point values, then four integers, 96 bytes: latitude at 0, longitude at 8,
    // heading at 32, altitude at 40, height above ground at 48, ground speed at 56, then zulu
    // time, day and year at 64, 72 and 80.
    for (const char* name : {"Plane Latitude", "Plane Longitude"}) AddToDataDefinition(h, userStateDef, name, "degree");
    for (const char* name : {"Plane Pitch degrees", "Plane Bank degrees", "Plane Heading degrees true"})
        AddToDataDefinition(h, userStateDef, name, "radians");
    AddToDataDefinition(h, userStateDef, "Plane Altitude", "feet");
    AddToDataDefinition(h, userStateDef, "Plane Alt Above Ground", "feet");
    AddToDataDefinition(h, userStateDef, "Ground Velocity", "knots");
    AddToDataDefinition(h, userStateDef, "ZULU TIME", "Seconds", DataType::Int64);
    AddToDataDefinition(h, userStateDef, "ZULU DAY OF YEAR", "Number", DataType::Int64);
    AddToDataDefinition(h, userStateDef, "ZULU YEAR", "Number", DataType::Int64);
    AddToDataDefinition(h, userStateDef, "LIGHT STATES", "Mask", DataType::Int64);

    // Height above ground lies at 0, ground altitude at 8, the ground flag at 16 and the tail
    // number at 24 to 55.
    AddToDataDefinition(h, inRangeDef, "Plane Alt Above Ground", "feet");
    AddToDataDefinition(h, inRangeDef, "Ground Altitude", "feet");
    AddToDataDefinition(h, inRangeDef, "SIM ON GROUND", "Bool", DataType::Int64);
    AddToDataDefinition(h, inRangeDef, "ATC ID", "", DataType::String32);
    AddToDataDefinition(h, onGroundDef, "SIM ON GROUND", "Bool", DataType::Int64);

    // This subscription is answered at once with the current state, which is the one Event message
    // found in Linked::first.
    SubscribeToSystemEvent(h, 201, "Sim");
    SubscribeToSystemEvent(h, 202, "ObjectAdded");
    SubscribeToSystemEvent(h, 203, "ObjectRemoved");
    SubscribeToSystemEvent(h, 205, "PositionChanged");
    SubscribeToSystemEvent(h, 206, "FlightLoaded");
    SubscribeToSystemEvent(h, 204, "Frame");
    // The tests send these numbers with TransmitClientEvent; 299 is left out so that it can stand
    // for an event that was never mapped.
    const std::pair<std::uint32_t, const char*> events[] = {{220, "GEAR_SET"},
                                                            {221, "ENGINE_AUTO_START"},
                                                            {222, "ENGINE_AUTO_SHUTDOWN"},
                                                            {223, "THROTTLE_SET"},
                                                            {218, "FLAPS_SET"},
                                                            {219, "SPOILERS_SET"},
                                                            {208, "NAV_LIGHTS_SET"},
                                                            {207, "BEACON_LIGHTS_SET"},
                                                            {211, "LANDING_LIGHTS_SET"},
                                                            {209, "TAXI_LIGHTS_SET"},
                                                            {210, "STROBES_SET"},
                                                            {213, "LOGO_LIGHTS_SET"},
                                                            {212, "CABIN_LIGHTS_SET"},
                                                            {214, "ALL_LIGHTS_TOGGLE"},
                                                            {215, "FREEZE_LATITUDE_LONGITUDE_SET"},
                                                            {216, "FREEZE_ALTITUDE_SET"},
                                                            {217, "FREEZE_ATTITUDE_SET"}};
    for (const auto& [id, name] : events) MapClientEventToSimEvent(h, id, name);
}

// Opens, defines as the program does and takes the first messages.
struct Linked : SimhostClient {
    // A failed open leaves first empty and defines nothing, since a constructor cannot report it
    // with an ASSERT; the expectations of the test then fail instead.
    explicit Linked(simhost::Scenario scenario = {}) : SimhostClient(std::move(scenario)) {
        if (open()) {
            defineLikeTheProgram(handle);
            first = dispatch();
        }
    }
    // Returns the new object's id, or 0 when no id was assigned. It dispatches to find the id, so
    // the ObjectAdded event and whatever else was waiting is used up, and the caller goes on with
    // an empty queue.
    std::uint32_t create(const std::string& title, const std::string& tail,
                         InitPosition at = {47.46, 8.55, 0, 0, 0, 90, 1, 0}) {
        AICreateNonATCAircraft(handle, title, tail, at, 104);
        for (const Recv& m : dispatch())
            if (m.id == RecvId::AssignedObjectId) return m.objectId;
        return 0;
    }
    // What the definitions and subscriptions brought back; kept so that a test can check that none
    // of them was refused.
    std::vector<Recv> first;
};

int count(const std::vector<Recv>& messages, RecvId id) {
    return static_cast<int>(
        std::count_if(messages.begin(), messages.end(), [id](const Recv& m) { return m.id == id; }));
}

// Sets only time and kind; the other fields keep their defaults, and a test changes them on the
// returned copy.
simhost::ScriptEvent script(double at, simhost::ScriptKind kind) {
    simhost::ScriptEvent event;
    event.at = at;
    event.kind = kind;
    return event;
}

TEST(SimhostWorld, DefinitionsOfTheProgramAreAllUnderstood) {
    Linked link;
    EXPECT_EQ(count(link.first, RecvId::Exception), 0);
    EXPECT_EQ(count(link.first, RecvId::Event), 1) << "the Sim state at subscription";
    // Four faulty calls, one fault each: an unknown variable, a known variable with a unit that
    // does not fit it, a text variable asked for as a number, and an unknown event name. A bad
    // unit gives the same code as an unknown name.
    AddToDataDefinition(link.handle, 499, "PLANE FUEL OF THE FUTURE", "gallons");
    AddToDataDefinition(link.handle, 499, "PLANE LATITUDE", "gallons");
    AddToDataDefinition(link.handle, 499, "ATC ID", "", DataType::Float64);
    MapClientEventToSimEvent(link.handle, 299, "NO_SUCH_EVENT");
    std::vector<Exception> codes;
    for (const Recv& m : link.dispatchOf(RecvId::Exception)) codes.push_back(m.exception);
    // Comparing the whole vector also checks that the exceptions arrive in the order of the calls.
    EXPECT_EQ(codes, (std::vector{Exception::NameUnrecognized, Exception::NameUnrecognized, Exception::InvalidDataType,
                                  Exception::NameUnrecognized}));
}

TEST(SimhostWorld, FramesComeThirtyASecondWhileRunningAndNoneWhilePaused) {
    simhost::Scenario scenario;
    scenario.events = {script(1.0, simhost::ScriptKind::Pause), script(2.0, simhost::ScriptKind::Unpause)};
    Linked link(scenario);
    // At 30 frames a second, 29 frames stay just short of the pause at 1.0 s.
    link.sim.stepFrames(29);
    EXPECT_EQ(count(link.dispatch(), RecvId::EventFrame), 29);
    link.sim.stepFrames(1);  // the pause comes at 1.0 s, before that frame
    auto paused = link.dispatch();
    // Steps 31 to 59 all fall before 2.0 s, so the pause holds throughout. Time itself goes on
    // while paused, or the unpause would not be reached.
    link.sim.stepFrames(29);
    auto more = link.dispatch();
    // Both batches are joined so that the checks cover the whole pause: one Sim event and no
    // frame.
    paused.insert(paused.end(), more.begin(), more.end());
    EXPECT_EQ(count(paused, RecvId::EventFrame), 0);
    ASSERT_EQ(count(paused, RecvId::Event), 1);
    EXPECT_EQ(paused[0].eventId, 201u);
    EXPECT_EQ(paused[0].data, 0u) << "Sim reports the stop";
    // Step 60 reaches 2.0 s; the unpause is applied first, so this step already sends its frame.
    link.sim.stepFrames(1);
    const auto resumed = link.dispatch();
    ASSERT_EQ(count(resumed, RecvId::Event), 1);
    EXPECT_EQ(resumed[0].data, 1u);
    EXPECT_EQ(count(resumed, RecvId::EventFrame), 1);
    // Of the 60 steps only the running ones count: 29 before the pause and 1 after it.
    EXPECT_EQ(link.sim.summary().frames, 30u);
}

// One creation with the tail number sent and the one expected back. A limit of 0 means no cut,
// which is why a missing limit needs an optional and not a zero.
struct TailCase {
    const char* name;
    std::optional<std::size_t> limit;  // the scenario's default when absent
    std::string tail, readBack;
};

void PrintTo(const TailCase& c, std::ostream* out) { *out << c.name; }

class SimhostCreation : public testing::TestWithParam<TailCase> {};

TEST_P(SimhostCreation, AnnouncesTheObjectAndReadsTheTailNumberBack) {
    simhost::Scenario scenario;
    if (GetParam().limit) scenario.tailNumberLimit = *GetParam().limit;
    Linked link(scenario);
    AICreateNonATCAircraft(link.handle, "Airbus A320 Tarnwick", GetParam().tail, {47.46, 8.55, 0, 0, 0, 90, 1, 0}, 104);
    const auto messages = link.dispatch();
    // Exactly two messages: the ObjectAdded event, then the assigned id. The event carries the
    // object id in its data field, and the second message ties it to request 104.
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].id, RecvId::EventObjectAddRemove);
    EXPECT_EQ(messages[0].eventId, 202u);
    EXPECT_EQ(messages[0].objectType, ObjectType::Aircraft);
    EXPECT_EQ(messages[1].id, RecvId::AssignedObjectId);
    EXPECT_EQ(messages[1].requestId, 104u);
    EXPECT_EQ(messages[1].objectId, messages[0].data);
    EXPECT_GT(messages[1].objectId, simhost::simhostUserObjectId);

    // Asks for aircraft within 20000 metres; each one found answers with its own message, and
    // outOf gives their total.
    RequestDataOnSimObjectType(link.handle, 101, inRangeDef, 20000, ObjectType::Aircraft);
    const auto inRange = link.dispatchOf(RecvId::SimObjectDataByType);
    ASSERT_EQ(inRange.size(), 2u) << "the user aircraft is in range too";
    // Picks the created aircraft by its id, so the test does not depend on which of the two
    // replies comes first.
    const Recv& ai = inRange[0].objectId == messages[1].objectId ? inRange[0] : inRange[1];
    EXPECT_EQ(ai.outOf, 2u);
    EXPECT_EQ(gf_readText(ai.block, 24, 32), GetParam().readBack);
    EXPECT_EQ(gf_readInt64(ai.block, 16), 1) << "created on the ground";
    // An aircraft on the ground reports the scenario's staticCgFt as its height above ground, not
    // 0, because its reference point sits above the wheels.
    EXPECT_NEAR(gf_readFloat64(ai.block, 0), scenario.staticCgFt, 1e-9);
}

// With limit 5, EZY12AB becomes EZY12. Without a limit in the case, the scenario's default cuts
// the 14 characters of TWK-EZY-1234AB to 12.
INSTANTIATE_TEST_SUITE_P(TailNumbers, SimhostCreation,
                         testing::Values(TailCase{"KeptWhole", 0, "EZY12AB", "EZY12AB"},
                                         TailCase{"CutToTheScenariosLimit", 5, "EZY12AB", "EZY12"},
                                         TailCase{"CutAsTheSimulatorDoes", std::nullopt, "TWK-EZY-1234AB",
                                                  "TWK-EZY-1234"}),
                         [](const testing::TestParamInfo<TailCase>& info) { return std::string(info.param.name); });

TEST(SimhostWorld, RefusedTitlesAndTheObjectLimitFailTheCreation) {
    simhost::Scenario scenario;
    scenario.refusedTitles = {"Missing Livery"};
    scenario.objectLimit = 1;
    Linked link(scenario);
    std::uint32_t refusedPacket = 0, overLimitPacket = 0;
    // Written in lower case on purpose: refused titles match without regard to case.
    AICreateNonATCAircraft(link.handle, "missing livery", "A1", {}, 104);
    // Must follow its call directly, since it gives the number of the last packet sent; the
    // exception's sendId is later compared with it.
    GetLastSentPacketID(link.handle, refusedPacket);
    AICreateNonATCAircraft(link.handle, "Good Livery", "A2", {}, 104);
    // The limit of 1 is used up by A2. Neither the refused A1 nor the user aircraft counts towards
    // it, or A2 would have failed too.
    AICreateNonATCAircraft(link.handle, "Good Livery", "A3", {}, 104);
    GetLastSentPacketID(link.handle, overLimitPacket);
    const auto exceptions = link.dispatchOf(RecvId::Exception);
    ASSERT_EQ(exceptions.size(), 2u);
    EXPECT_EQ(exceptions[0].exception, Exception::CreateObjectFailed);
    EXPECT_EQ(exceptions[0].sendId, refusedPacket);
    EXPECT_EQ(exceptions[1].exception, Exception::TooManyObjects);
    EXPECT_EQ(exceptions[1].sendId, overLimitPacket);
    const auto summary = link.sim.summary();
    EXPECT_EQ(summary.created, 1u);
    // Both kinds of failure, the refused title and the reached limit, go into this one count.
    EXPECT_EQ(summary.failedCreations, 2u);
}

TEST(SimhostWorld, SetDataMovesTheObjectAndTheTraceShowsThePose) {
    Linked link;
    const std::uint32_t id = link.create("Livery", "D-AAAA");
    ASSERT_NE(id, 0u);
    // In the order of positionDef: latitude, longitude, pitch, bank, heading, altitude, vertical
    // speed, airspeed. Angles are in radians, so the heading of half pi must show as 90 degrees
    // and the bank of -0.1 as about -5.7296.
    const double pose[8] = {47.5, 8.6, 0.05, -0.1, 1.5707963267948966, 3500.0, 10.0, 180.0};
    ASSERT_EQ(SetDataOnSimObject(link.handle, positionDef, id, 0, 0, sizeof pose, pose), S_OK);
    // 56 bytes hold seven of the eight numbers. The size must match the definition, so the call is
    // refused as a whole and the earlier pose stays.
    SetDataOnSimObject(link.handle, positionDef, id, 0, 0, 56, pose);  // one variable short
    const auto exceptions = link.dispatchOf(RecvId::Exception);
    ASSERT_EQ(exceptions.size(), 1u);
    EXPECT_EQ(exceptions[0].exception, Exception::InvalidDataSize);
    // Poses reach the trace as time passes, so a full second is stepped before the trace is read.
    link.sim.stepFrames(simhost::framesPerSecond);
    const auto poses = link.traceOf("pose");
    // The trace can hold poses of other objects, so the line is chosen by object id.
    const auto it = std::find_if(poses.begin(), poses.end(), [id](const auto& p) { return p.at("object") == id; });
    ASSERT_NE(it, poses.end());
    EXPECT_DOUBLE_EQ(it->at("lat").get<double>(), 47.5);
    EXPECT_DOUBLE_EQ(it->at("lon").get<double>(), 8.6);
    EXPECT_NEAR(it->at("headingDeg").get<double>(), 90.0, 1e-9);
    EXPECT_NEAR(it->at("bankDeg").get<double>(), -5.7296, 1e-3);
    EXPECT_DOUBLE_EQ(it->at("altFt").get<double>(), 3500.0);
    EXPECT_FALSE(it->at("onGround").get<bool>());
    ASSERT_EQ(link.traceOf("setData").size(), 1u);
    EXPECT_EQ(link.traceOf("setData")[0].at("count"), 1) << "the refused set-data is no move";
}

TEST(SimhostWorld, ClientEventsSetLightsGearFlapsSpoilersThrottlesEnginesAndFreezes) {
    Linked link;
    const std::uint32_t id = link.create("Livery", "D-AAAA");
    // Levers run from 0 to 16383: the flaps value 10240 gives 10240 / 16383, about 62.504 percent,
    // hence the tolerance of 0.01. Taxi lights (209) are sent as 1 and later as 0, so they must
    // end switched off. Engine start (221) works although its data is 0.
    const std::pair<std::uint32_t, std::uint32_t> sent[] = {
        {220, 0}, {221, 0}, {223, 16383}, {218, 10240}, {219, 16383}, {208, 1}, {207, 1}, {211, 1},
        {209, 1}, {210, 1}, {213, 1},     {212, 1},     {209, 0},     {215, 1}, {216, 1}, {217, 1}};
    for (const auto& [event, data] : sent) ASSERT_EQ(TransmitClientEvent(link.handle, id, event, data, 301, 0), S_OK);
    EXPECT_EQ(count(link.dispatch(), RecvId::Exception), 0);
    // Looks straight into the world's state, because the data definitions above do not cover gear,
    // flaps, spoilers, throttles or freezes.
    link.sim.inspect([id](simhost::SimWorld& world) {
        const simhost::SimObject& o = world.objects.at(id);
        EXPECT_FALSE(o.gearDown);
        EXPECT_TRUE(o.enginesRunning);
        EXPECT_DOUBLE_EQ(o.throttlePercent[1], 100.0);
        EXPECT_NEAR(o.flapsPercent, 62.5, 0.01);
        EXPECT_DOUBLE_EQ(o.spoilersPercent, 100.0);
        using namespace simhost;
        // Compares the whole mask, so a light that is on by mistake fails the test as well as one
        // that is missing.
        EXPECT_EQ(o.lights, lightNav | lightBeacon | lightLanding | lightStrobe | lightLogo | lightCabin);
        EXPECT_TRUE(o.freezeLatLon && o.freezeAltitude && o.freezeAttitude);
    });
    // Toggling flips each light by itself: the six that were on go out, and the four that were
    // off, taxi, panel, recognition and wing, come on.
    TransmitClientEvent(link.handle, id, 214, 0, 301, 0);  // all lights toggle
    TransmitClientEvent(link.handle, id, 222, 0, 301, 0);
    TransmitClientEvent(link.handle, id, 299, 0, 301, 0);    // never mapped
    TransmitClientEvent(link.handle, 9999, 220, 1, 301, 0);  // no such object
    const auto exceptions = link.dispatchOf(RecvId::Exception);
    // One exception for the unmapped event and one for the unknown object; the toggle and the
    // engine stop pass without any.
    ASSERT_EQ(exceptions.size(), 2u);
    EXPECT_EQ(exceptions[0].exception, Exception::UnrecognizedId);
    link.sim.inspect([id](simhost::SimWorld& world) {
        const simhost::SimObject& o = world.objects.at(id);
        EXPECT_EQ(o.lights, simhost::lightTaxi | simhost::lightPanel | simhost::lightRecognition | simhost::lightWing);
        EXPECT_FALSE(o.enginesRunning);
    });
    // The 16 events of the list plus the toggle and the shutdown make 18 lines; the two refused
    // events leave none.
    EXPECT_EQ(link.traceOf("clientEvent").size(), std::size(sent) + 2);
}

TEST(SimhostWorld, RemovalAnnouncesObjectRemovedAndTheUserAircraftCannotBeRemoved) {
    Linked link;
    const std::uint32_t id = link.create("Livery", "D-AAAA");
    ASSERT_EQ(AIRemoveObject(link.handle, id, 105), S_OK);
    const auto removed = link.dispatch();
    // The removed event is the sole answer; a successful removal sends nothing else for request
    // 105.
    ASSERT_EQ(removed.size(), 1u);
    EXPECT_EQ(removed[0].id, RecvId::EventObjectAddRemove);
    EXPECT_EQ(removed[0].eventId, 203u);
    EXPECT_EQ(removed[0].data, id);
    // The object is already gone, so the second removal fails as an unknown id. The user aircraft
    // does exist, and so fails with a different code; object 0 is unknown again.
    AIRemoveObject(link.handle, id, 105);
    AIRemoveObject(link.handle, simhost::simhostUserObjectId, 105);
    AIReleaseControl(link.handle, 0, 103);
    std::vector<Exception> codes;
    for (const Recv& m : link.dispatchOf(RecvId::Exception)) codes.push_back(m.exception);
    EXPECT_EQ(codes, (std::vector{Exception::UnrecognizedId, Exception::OperationInvalidForObjectType,
                                  Exception::UnrecognizedId}));
    // Failed removals are not counted.
    EXPECT_EQ(link.sim.summary().removed, 1u);
}

TEST(SimhostWorld, AClosedClientsObjectsAreRemovedForTheOthers) {
    Linked watcher;
    Handle other;
    // Goes through the connector that the watcher installed, so both clients share one simulated
    // world.
    ASSERT_EQ(Open(other, "Other"), S_OK);
    AICreateNonATCAircraft(other, "Livery", "OTHER1", {}, 104);
    // Takes the message about the new aircraft, so that only the removal is left to find after the
    // close.
    watcher.dispatch();
    Close(other);
    const auto removed = watcher.dispatchOf(RecvId::EventObjectAddRemove);
    ASSERT_EQ(removed.size(), 1u);
    EXPECT_EQ(removed[0].eventId, 203u);
}

TEST(SimhostWorld, AFlightPlanNeedsAReadableFile) {
    const testing_support::TempFolder folder;
    const auto plan = folder / "5.pln";
    testing_support::writeFile(
        plan,
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<SimBase.Document Type=\"AceXML\" version=\"4,3\">\n"
        "<FlightPlan.FlightPlan>\n<FPType>IFR</FPType>\n<DepartureID>ZRH</DepartureID>\n"
        "<DestinationID>LHR</DestinationID>\n</FlightPlan.FlightPlan>\n</SimBase.Document>\n\n");
    Linked link;
    const std::uint32_t id = link.create("Livery", "D-AAAA");
    std::uint32_t missingPacket = 0;
    // S_OK only tells that the call was sent. The missing file of the next call shows up later as
    // an exception, matched by its packet number.
    EXPECT_EQ(AISetAircraftFlightPlan(link.handle, id, plan.string(), 110), S_OK);
    AISetAircraftFlightPlan(link.handle, id, (folder / "6.pln").string(), 110);
    GetLastSentPacketID(link.handle, missingPacket);
    const auto exceptions = link.dispatchOf(RecvId::Exception);
    ASSERT_EQ(exceptions.size(), 1u);
    EXPECT_EQ(exceptions[0].exception, Exception::LoadFlightPlanFailed);
    EXPECT_EQ(exceptions[0].sendId, missingPacket);
    const auto plans = link.traceOf("flightPlan");
    // Only the accepted plan is traced, with the two airport codes taken from the file's
    // DepartureID and DestinationID.
    ASSERT_EQ(plans.size(), 1u);
    EXPECT_EQ(plans[0].at("departure"), "ZRH");
    EXPECT_EQ(plans[0].at("destination"), "LHR");
}

// One configured version with a part of the application name and the major number that the OPEN
// message must carry.
struct VersionCase {
    const char* name;
    simhost::SimVersion version;
    const char* contains;
    std::uint32_t major;
};

void PrintTo(const VersionCase& c, std::ostream* out) { *out << c.name; }

class SimhostOpen : public testing::TestWithParam<VersionCase> {};

TEST_P(SimhostOpen, TheOpenMessageFollowsTheConfiguredVersion) {
    simhost::Scenario scenario;
    scenario.version = GetParam().version;
    // A plain SimhostClient and a direct Open are used because open() and Linked would take the
    // OPEN message and throw it away.
    SimhostClient client(scenario);
    ASSERT_EQ(Open(client.handle, "Tarnwick_P3D"), S_OK);
    const auto messages = client.dispatch();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].id, RecvId::Open);
    EXPECT_NE(messages[0].applicationName.find(GetParam().contains), std::string::npos) << messages[0].applicationName;
    EXPECT_EQ(messages[0].applicationVersion.major, GetParam().major);
}

// The name parts include the registered sign, so the match also covers how that character is
// encoded.
INSTANTIATE_TEST_SUITE_P(Versions, SimhostOpen,
                         testing::Values(VersionCase{"V5", simhost::SimVersion::V5, "Prepar3D\u00ae v5", 5},
                                         VersionCase{"V6", simhost::SimVersion::V6, "Prepar3D\u00ae v6", 6},
                                         VersionCase{"Wrong", simhost::SimVersion::Wrong, "Prepar3D\u00ae v4", 4},
                                         VersionCase{"Msfs", simhost::SimVersion::Msfs, "KittyHawk", 11}),
                         [](const testing::TestParamInfo<VersionCase>& info) { return std::string(info.param.name); });

TEST(SimhostWorld, AVersionMismatchComesAsTheExceptionInsteadOfOpen) {
    simhost::Scenario scenario;
    scenario.version = simhost::SimVersion::Mismatch;
    SimhostClient client(scenario);
    // The call itself still succeeds; the client learns of the mismatch only from the first
    // message it dispatches.
    ASSERT_EQ(Open(client.handle, "Tarnwick_P3D"), S_OK);
    const auto messages = client.dispatch();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].id, RecvId::Exception);
    EXPECT_EQ(messages[0].exception, Exception::VersionMismatch);
}

TEST(SimhostWorld, UserAircraftFliesItsPathAndReportsEverySimulatorSecond) {
    simhost::Scenario scenario;
    scenario.zuluStartUnix = 1735603200;  // 2024-12-31 00:00:00 UTC, day 366
    scenario.groundAltitudeFt = 1400.0;
    // Two points 60 seconds apart, 0.1 degrees of longitude and 2000 feet between them; the
    // position in between is interpolated.
    scenario.path = {{0.0, 47.0, 8.0, 3400.0, 90.0, false}, {60.0, 47.0, 8.1, 5400.0, 90.0, false}};
    Linked link(scenario);
    RequestDataOnSimObject(link.handle, 108, onGroundDef, userObject, Period::Second);
    link.sim.stepSeconds(30.0);
    // One reply for each second stepped. The dispatch also empties the queue, so the Once reply
    // below is the only one left.
    EXPECT_EQ(count(link.dispatch(), RecvId::SimObjectData), 30);
    RequestDataOnSimObject(link.handle, 109, userStateDef, userObject, Period::Once);
    const auto replies = link.dispatchOf(RecvId::SimObjectData);
    ASSERT_EQ(replies.size(), 1u);
    const Recv& state = replies[0];
    EXPECT_EQ(state.requestId, 109u);
    EXPECT_EQ(state.objectId, simhost::simhostUserObjectId);
    // Twelve values of 8 bytes each.
    ASSERT_EQ(state.block.size(), 96u);
    EXPECT_NEAR(gf_readFloat64(state.block, 8), 8.05, 1e-9) << "half way at 30 s";
    EXPECT_NEAR(gf_readFloat64(state.block, 32), 1.5707963, 1e-6) << "heading in radians";
    EXPECT_NEAR(gf_readFloat64(state.block, 40), 4400.0, 1e-9);
    // Half way the altitude is (3400 + 5400) / 2 = 4400 feet; less the ground at 1400 feet, 3000
    // remain.
    EXPECT_NEAR(gf_readFloat64(state.block, 48), 3000.0, 1e-9) << "above the ground";
    // 0.1 degrees times 60 nautical miles a degree, narrowed by the cosine of the latitude, is
    // about 4.09 miles flown in one minute; times 60 that gives about 245.5 knots.
    EXPECT_NEAR(gf_readFloat64(state.block, 56), 0.1 * 60 * std::cos(47.0 * 3.14159265358979 / 180) * 60, 0.5);
    EXPECT_EQ(gf_readInt64(state.block, 64), 30) << "zulu seconds of the day";
    // 2024 is a leap year, so its last day is number 366; days are counted from 1.
    EXPECT_EQ(gf_readInt64(state.block, 72), 366);
    EXPECT_EQ(gf_readInt64(state.block, 80), 2024);
}

TEST(SimhostWorld, ScriptedFlightLoadsAndJumpsReachTheClient) {
    simhost::Scenario scenario;
    auto loadedEvent = script(1.0, simhost::ScriptKind::FlightLoaded);
    // Switches this load to a plain Event; the second one keeps the default and arrives as
    // EventFilename with its path.
    loadedEvent.asFileName = false;
    auto loadedFile = script(2.0, simhost::ScriptKind::FlightLoaded);  // as the simulator sends it
    loadedFile.fileName = "Flights\\Other.fxml";
    auto jump = script(3.0, simhost::ScriptKind::Jump);
    jump.target.latitude = 51.47;
    jump.target.longitude = -0.45;
    scenario.events = {loadedEvent, loadedFile, jump};
    Linked link(scenario);
    // Three seconds are enough for the jump at 3.0, since an event that is due comes before the
    // frame of the same time.
    link.sim.stepSeconds(3.0);
    std::vector<Recv> events;
    // Leaves out the frame events, which would otherwise bury the three scripted messages.
    for (const Recv& m : link.dispatch())
        if (m.id == RecvId::Event || m.id == RecvId::EventFilename) events.push_back(m);
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].id, RecvId::Event);
    EXPECT_EQ(events[0].eventId, 206u);
    EXPECT_EQ(events[1].id, RecvId::EventFilename);
    EXPECT_EQ(events[1].eventId, 206u);
    EXPECT_EQ(events[1].fileName, "Flights\\Other.fxml");
    // The jump is announced as PositionChanged, the event subscribed with 205.
    EXPECT_EQ(events[2].eventId, 205u);
    RequestDataOnSimObject(link.handle, 109, userStateDef, userObject, Period::Once);
    const auto state = link.dispatchOf(RecvId::SimObjectData);
    ASSERT_EQ(state.size(), 1u);
    // Reads the latitude at offset 0 to show that the aircraft really moved and was not merely
    // announced.
    EXPECT_DOUBLE_EQ(gf_readFloat64(state[0].block, 0), 51.47);
}

}  // namespace
