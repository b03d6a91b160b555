// The declarations made after Open, as the stand-in received them.
#include "link_fixture.h"

#include <tuple>

namespace {

using namespace link_testing;
using simconnect::CallKind;
using simconnect::DataType;

using Declared = std::tuple<CallKind, std::uint32_t, std::string, std::string, DataType>;

// Recorded calls are flattened into tuples of five values so that the journal can be compared with
// a handwritten list in one step. Which fields of a call are kept depends on its kind, and the
// expected list packs its entries in the same way, so a change to one side needs the same change
// on the other. The test connects, lets a frame and a pass go by, and compares only the beginning
// of the journal: later calls do not matter, while a declaration that is missing, added or moved
// does.
Declared lf_declared(const simconnect::Call& call) {
    switch (call.kind) {
        case CallKind::AddToDataDefinition:
            return {call.kind, call.defineId, call.name, call.unit, call.dataType};
        case CallKind::AddClientEventToNotificationGroup:
            return {call.kind, call.eventId, std::to_string(call.groupId), call.value ? "maskable" : "",
                    DataType::Invalid};
        case CallKind::SetNotificationGroupPriority:
            return {call.kind, call.groupId, std::to_string(call.value), "", DataType::Invalid};
        default:
            return {call.kind, call.eventId, call.name, "", DataType::Invalid};
    }
}

// The order of the entries is part of what is tested, so a new declaration has to be entered here
// at the place where the link makes it, not at the end or by number.
std::vector<Declared> lf_expected() {
    std::vector<Declared> list;
    // Both types take eight bytes, so definitions made of them alone have no gaps between their
    // values.
    const auto F = DataType::Float64, I = DataType::Int64;
    // Order of the calls, not of the ids: 204 comes last.
    for (auto [id, name] : std::vector<std::pair<std::uint32_t, std::string>>{{201, "Sim"},
                                                                              {202, "ObjectAdded"},
                                                                              {203, "ObjectRemoved"},
                                                                              {205, "PositionChanged"},
                                                                              {206, "FlightLoaded"},
                                                                              {204, "Frame"}})
        list.emplace_back(CallKind::SubscribeToSystemEvent, id, name, "", DataType::Invalid);
    // Appends in the form that lf_declared gives an AddToDataDefinition call. An empty unit is
    // used for strings, which have none.
    const auto var = [&](std::uint32_t def, std::string name, std::string unit, DataType type) {
        list.emplace_back(CallKind::AddToDataDefinition, def, std::move(name), std::move(unit), type);
    };
    // The title is the one variable declared with a variable length; the other strings take a
    // fixed 32 bytes.
    var(407, "TITLE", "", DataType::StringV);
    var(408, "ATC MODEL", "", DataType::String32);
    var(409, "SIM ON GROUND", "Bool", I);
    // SimConnect delivers the values of a definition in the order in which they were added,
    // without names. Two entries exchanged here, such as pitch and bank with their equal units,
    // would go unnoticed by the simulator but be read as each other.
    for (auto [name, unit] : std::vector<std::pair<std::string, std::string>>{{"Plane Latitude", "degree"},
                                                                              {"Plane Longitude", "degree"},
                                                                              {"Plane Pitch degrees", "radians"},
                                                                              {"Plane Bank degrees", "radians"},
                                                                              {"Plane Heading degrees true", "radians"},
                                                                              {"Plane Altitude", "feet"},
                                                                              {"Vertical Speed", "feet per second"},
                                                                              {"Airspeed True", "knots"}})
        var(402, name, unit, F);
    // The first six match definition 402. The last two differ: height above ground and ground
    // speed stand where 402 has vertical speed and true airspeed.
    for (auto [name, unit] : std::vector<std::pair<std::string, std::string>>{{"Plane Latitude", "degree"},
                                                                              {"Plane Longitude", "degree"},
                                                                              {"Plane Pitch degrees", "radians"},
                                                                              {"Plane Bank degrees", "radians"},
                                                                              {"Plane Heading degrees true", "radians"},
                                                                              {"Plane Altitude", "feet"},
                                                                              {"Plane Alt Above Ground", "feet"},
                                                                              {"Ground Velocity", "knots"}})
        var(403, name, unit, F);
    // Continues definition 403 after its eight Float64 values, so the block comes to twelve values
    // of eight bytes, 96 in all.
    var(403, "ZULU TIME", "Seconds", I);
    var(403, "ZULU DAY OF YEAR", "Number", I);
    var(403, "ZULU YEAR", "Number", I);
    var(403, "LIGHT STATES", "Mask", I);
    var(405, "Static CG to Ground", "feet", F);
    var(405, "Static Pitch", "radians", F);
    var(406, "Light On States", "Mask", I);
    // The definition that requestAircraftInRange asks for. Its height, ground flag and ATC ID come
    // back for each aircraft found: three values of eight bytes and a string of 32, together 56.
    var(404, "Plane Alt Above Ground", "feet", F);
    var(404, "Ground Altitude", "feet", F);
    var(404, "SIM ON GROUND", "Bool", I);
    var(404, "ATC ID", "", DataType::String32);
    var(401, "SPOILERS HANDLE POSITION", "percent", F);
    var(401, "GENERAL ENG THROTTLE LEVER POSITION:1", "percent", F);
    var(401, "GENERAL ENG THROTTLE LEVER POSITION:2", "percent", F);
    // Ties the link's own event numbers to the simulator's names. Later calls send just the
    // number, for example 215 for FREEZE_LATITUDE_LONGITUDE_SET, so a wrong pair would trigger
    // another function without an error.
    for (auto [id, name] : std::vector<std::pair<std::uint32_t, std::string>>{{220, "GEAR_SET"},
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
                                                                              {217, "FREEZE_ATTITUDE_SET"}})
        list.emplace_back(CallKind::MapClientEventToSimEvent, id, name, "", DataType::Invalid);
    // A list of its own, since its order differs from the mapping above: it begins with 208
    // instead of 220, and 221 is mapped but does not appear here. "301" is the group and
    // "maskable" stands for a value other than zero, as lf_declared writes them.
    for (std::uint32_t id : {208, 207, 211, 209, 210, 213, 212, 214, 218, 219, 220, 222, 223, 215, 216, 217})
        list.emplace_back(CallKind::AddClientEventToNotificationGroup, id, "301", "maskable", DataType::Invalid);
    // The group's number takes the place of the event id, and its priority that of the name.
    list.emplace_back(CallKind::SetNotificationGroupPriority, 301, "1", "", DataType::Invalid);
    return list;
}

class SimDefinitionsTest : public LinkTest {};

TEST_F(SimDefinitionsTest, DeclarationsFollowOpenInTheirOrderAndTheStandInAcceptsEveryOne) {
    makeSim();
    // The simulator reports a bad declaration later, as an exception message and not as the result
    // of the call, so a frame and a pass go by before the trace is searched.
    run({connected(), frames(1), pass()});
    std::vector<Declared> declared;
    // The first call in the journal has to be the first subscription; any call made before it
    // would shift the whole comparison.
    for (const auto& call : journal->calls) declared.push_back(lf_declared(call));
    const std::vector<Declared> expected = lf_expected();
    // ASSERT, because the resize below would fill a journal that is too short with empty tuples
    // and hide how many calls there were.
    ASSERT_GE(declared.size(), expected.size());
    // Cuts off what follows the 73 expected declarations: 6 subscriptions, 33 variables, 17 mapped
    // events, 16 group entries and the priority.
    declared.resize(expected.size());
    EXPECT_EQ(declared, expected);
    // Names, units and types all known to the simulator: no exception came back.
    EXPECT_TRUE(traceOf("exception").empty());
    // Every variable is added with epsilon 0 and no datum id.
    for (const auto& call : journal->of(CallKind::AddToDataDefinition)) {
        // With an epsilon of zero, any change of a value counts as a change. Zero is stored
        // exactly, so comparing floats for equality is sound here.
        EXPECT_EQ(call.epsilon, 0.0f);
        EXPECT_EQ(call.datumId, simconnect::unusedId);
    }
}

}  // namespace
