// The system events, data definitions and client events the simulator link declares.
#include "simlink/sim_definitions.h"

#include "simlink/sim_ids.h"

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

namespace {

using simconnect::DataType;

// Declares to the simulator all that the link later refers to by id: it subscribes to the system
// events, builds the data definitions from the tables below, maps the client events and puts them
// in one notification group. Each Variable becomes one AddToDataDefinition call, and the order of
// the rows fixes the byte layout of the data blocks. Code that reads or writes those blocks relies
// on that layout.
struct Variable {
    const char* name;
    const char* unit;  // "" = none
    DataType type = DataType::Float64;
};

struct Definition {
    std::uint32_t id;
    std::vector<Variable> variables;
};

void lf_addToEventGroup(const simconnect::Handle& handle, std::uint32_t eventId) {
    simconnect::AddClientEventToNotificationGroup(handle, sim_id::notificationGroup, eventId, true);
}

}  // namespace

void gf_defineSimData(const simconnect::Handle& handle) {
    using namespace sim_id;
    // The array size has to match the rows. With a row removed and the 6 kept, the last element
    // would be id 0 with a null name, and the loop would still subscribe it. The same holds for
    // the 17 client events.
    const std::array<std::pair<std::uint32_t, const char*>, 6> systemEvents{{
        {eventSim, "Sim"},
        {eventObjectAdded, "ObjectAdded"},
        {eventObjectRemoved, "ObjectRemoved"},
        {eventPositionChanged, "PositionChanged"},
        {eventFlightLoaded, "FlightLoaded"},
        {eventFrame, "Frame"},
    }};
    for (const auto& [id, name] : systemEvents) simconnect::SubscribeToSystemEvent(handle, id, name);

    // Row order and types are the block layout. The eight Float64 rows of defAiPosition make 8 x 8
    // = 64 bytes, in the member order of AircraftPosition. In defAircraftInRange the rows start at
    // bytes 0, 8, 16 and 24, the offsets lf_onAircraftInRange reads; inserting a row or changing a
    // type there means changing those reads too. The same goes for defStaticCg, read at 0 and 8.
    const Definition definitions[] = {
        {defUserTitle, {{"TITLE", "", DataType::StringV}}},
        {defUserModel, {{"ATC MODEL", "", DataType::String32}}},
        {defUserOnGround, {{"SIM ON GROUND", "Bool", DataType::Int64}}},
        {defAiPosition,
         {{"Plane Latitude", "degree"},
          {"Plane Longitude", "degree"},
          {"Plane Pitch degrees", "radians"},
          {"Plane Bank degrees", "radians"},
          {"Plane Heading degrees true", "radians"},
          {"Plane Altitude", "feet"},
          {"Vertical Speed", "feet per second"},
          {"Airspeed True", "knots"}}},
        {defUserState,
         {{"Plane Latitude", "degree"},
          {"Plane Longitude", "degree"},
          {"Plane Pitch degrees", "radians"},
          {"Plane Bank degrees", "radians"},
          {"Plane Heading degrees true", "radians"},
          {"Plane Altitude", "feet"},
          {"Plane Alt Above Ground", "feet"},
          {"Ground Velocity", "knots"},
          {"ZULU TIME", "Seconds", DataType::Int64},
          {"ZULU DAY OF YEAR", "Number", DataType::Int64},
          {"ZULU YEAR", "Number", DataType::Int64},
          {"LIGHT STATES", "Mask", DataType::Int64}}},
        {defStaticCg, {{"Static CG to Ground", "feet"}, {"Static Pitch", "radians"}}},
        {defLightOnStates, {{"Light On States", "Mask", DataType::Int64}}},
        {defAircraftInRange,
         {{"Plane Alt Above Ground", "feet"},
          {"Ground Altitude", "feet"},
          {"SIM ON GROUND", "Bool", DataType::Int64},
          {"ATC ID", "", DataType::String32}}},
        {defSpoilersThrottles,
         {{"SPOILERS HANDLE POSITION", "percent"},
          {"GENERAL ENG THROTTLE LEVER POSITION:1", "percent"},
          {"GENERAL ENG THROTTLE LEVER POSITION:2", "percent"}}},
    };
    // Repeated calls with one id append to that definition, so the variables must be added in
    // table order.
    for (const Definition& definition : definitions)
        for (const Variable& variable : definition.variables)
            simconnect::AddToDataDefinition(handle, definition.id, variable.name, variable.unit, variable.type, 0.0f,
                                            simconnect::unusedId);

    const std::array<std::pair<std::uint32_t, const char*>, 17> clientEvents{{
        {gearSet, "GEAR_SET"},
        {engineAutoStart, "ENGINE_AUTO_START"},
        {engineAutoShutdown, "ENGINE_AUTO_SHUTDOWN"},
        {throttleSet, "THROTTLE_SET"},
        {flapsSet, "FLAPS_SET"},
        {spoilersSet, "SPOILERS_SET"},
        {navLightsSet, "NAV_LIGHTS_SET"},
        {beaconLightsSet, "BEACON_LIGHTS_SET"},
        {landingLightsSet, "LANDING_LIGHTS_SET"},
        {taxiLightsSet, "TAXI_LIGHTS_SET"},
        {strobesSet, "STROBES_SET"},
        {logoLightsSet, "LOGO_LIGHTS_SET"},
        {cabinLightsSet, "CABIN_LIGHTS_SET"},
        {allLightsToggle, "ALL_LIGHTS_TOGGLE"},
        {freezeLatLonSet, "FREEZE_LATITUDE_LONGITUDE_SET"},
        {freezeAltitudeSet, "FREEZE_ALTITUDE_SET"},
        {freezeAttitudeSet, "FREEZE_ATTITUDE_SET"},
    }};
    // The mapping comes before the group calls, which refer to the same client event ids.
    for (const auto& [id, name] : clientEvents) simconnect::MapClientEventToSimEvent(handle, id, name);

    // ENGINE_AUTO_START stays out of the group; it is still transmitted with the group's id.
    for (const std::uint32_t id :
         {navLightsSet, beaconLightsSet, landingLightsSet, taxiLightsSet, strobesSet, logoLightsSet, cabinLightsSet,
          allLightsToggle, flapsSet, spoilersSet, gearSet, engineAutoShutdown, throttleSet, freezeLatLonSet,
          freezeAltitudeSet, freezeAttitudeSet})
        lf_addToEventGroup(handle, id);
    simconnect::SetNotificationGroupPriority(handle, notificationGroup, simconnect::groupPriorityHighest);
}
