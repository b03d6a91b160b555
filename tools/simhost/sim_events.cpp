// The table of simulator events: lights, gear, flaps, spoilers, throttles, engines, freezes.
// Position values run from 0 to 16383, as the simulator's _SET events take them.
#include "tools/simhost/sim_events.h"

#include <algorithm>
#include <array>
#include <functional>
#include <string>

namespace simhost {

namespace {

// Looks up a named event in a fixed table and runs its small function on an object, passing along
// the event's data word. Lookups go through lf_find, which folds the caller's name to upper case,
// so a name is reported as known exactly when it can also be applied. The system event names are a
// separate list: they are recognised here but do nothing to an object.
struct SimEvent {
    std::string_view name;
    std::function<void(SimObject&, std::uint32_t)> apply;
};

// Data above 16383 is cut to that bound, so 20000 gives 100 percent, while 4096 gives about 25.
// The bound is a double, which keeps the division from truncating.
double lf_percent(std::uint32_t data) { return std::min<double>(data, 16383.0) * 100.0 / 16383.0; }

void lf_setLight(SimObject& object, std::int64_t bit, std::uint32_t data) {
    object.lights = data != 0 ? (object.lights | bit) : (object.lights & ~bit);
}

// The array size must match the number of rows. A missing row would leave an entry with an empty
// name and an empty function, and lf_find would return it for an empty name. ALL_LIGHTS_TOGGLE
// flips each of the ten light bits by itself, so 0x3 becomes 0x3FC.
const std::array<SimEvent, 17>& lf_events() {
    static const std::array<SimEvent, 17> table = {{
        {"GEAR_SET", [](SimObject& o, std::uint32_t d) { o.gearDown = d != 0; }},
        {"ENGINE_AUTO_START", [](SimObject& o, std::uint32_t) { o.enginesRunning = true; }},
        {"ENGINE_AUTO_SHUTDOWN", [](SimObject& o, std::uint32_t) { o.enginesRunning = false; }},
        {"THROTTLE_SET", [](SimObject& o, std::uint32_t d) { o.throttlePercent.fill(lf_percent(d)); }},
        {"FLAPS_SET", [](SimObject& o, std::uint32_t d) { o.flapsPercent = lf_percent(d); }},
        {"SPOILERS_SET", [](SimObject& o, std::uint32_t d) { o.spoilersPercent = lf_percent(d); }},
        {"NAV_LIGHTS_SET", [](SimObject& o, std::uint32_t d) { lf_setLight(o, lightNav, d); }},
        {"BEACON_LIGHTS_SET", [](SimObject& o, std::uint32_t d) { lf_setLight(o, lightBeacon, d); }},
        {"LANDING_LIGHTS_SET", [](SimObject& o, std::uint32_t d) { lf_setLight(o, lightLanding, d); }},
        {"TAXI_LIGHTS_SET", [](SimObject& o, std::uint32_t d) { lf_setLight(o, lightTaxi, d); }},
        {"STROBES_SET", [](SimObject& o, std::uint32_t d) { lf_setLight(o, lightStrobe, d); }},
        {"LOGO_LIGHTS_SET", [](SimObject& o, std::uint32_t d) { lf_setLight(o, lightLogo, d); }},
        {"CABIN_LIGHTS_SET", [](SimObject& o, std::uint32_t d) { lf_setLight(o, lightCabin, d); }},
        {"ALL_LIGHTS_TOGGLE", [](SimObject& o, std::uint32_t) { o.lights ^= lightsAll; }},
        {"FREEZE_LATITUDE_LONGITUDE_SET", [](SimObject& o, std::uint32_t d) { o.freezeLatLon = d != 0; }},
        {"FREEZE_ALTITUDE_SET", [](SimObject& o, std::uint32_t d) { o.freezeAltitude = d != 0; }},
        {"FREEZE_ATTITUDE_SET", [](SimObject& o, std::uint32_t d) { o.freezeAttitude = d != 0; }},
    }};
    return table;
}

const SimEvent* lf_find(std::string_view name) {
    const std::string upper = gf_upperAscii(name);
    for (const SimEvent& event : lf_events()) {
        // Only the caller's name is folded, so the names in the table must be written in upper
        // case.
        if (event.name == upper) return &event;
    }
    return nullptr;
}

}  // namespace

bool gf_isKnownSimEvent(std::string_view name) { return lf_find(name) != nullptr; }

bool gf_applySimEvent(SimObject& object, std::string_view name, std::uint32_t data) {
    const SimEvent* event = lf_find(name);
    if (event == nullptr) return false;
    event->apply(object, data);
    return true;
}

bool gf_isKnownSystemEvent(std::string_view name) {
    const std::string upper = gf_upperAscii(name);
    for (std::string_view known : {"SIM", "OBJECTADDED", "OBJECTREMOVED", "POSITIONCHANGED", "FLIGHTLOADED", "FRAME"}) {
        if (upper == known) return true;
    }
    return false;
}

}  // namespace simhost
