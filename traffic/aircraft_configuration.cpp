// Throttle, flaps, gear, spoilers, engines and lights of an AI aircraft.
#include "traffic/aircraft_configuration.h"

#include "foundation/log.h"
#include "foundation/random.h"
#include "foundation/settings_catalogue.h"
#include "simlink/link_state.h"
#include "simlink/sim_ids.h"

#include <array>

namespace {

// Turns configuration steps into simulator events for one aircraft. Throttle and flaps look up the
// value to send by step and remember that step on the aircraft, so a repeated call queues nothing;
// gear, spoilers, engines and lights keep no such memory and are queued on each call. Flaps, gear
// and spoiler events are held back for a rotorcraft, while the combined spoilers-and-levers block
// has no such check.
constexpr std::array<std::uint32_t, 5> throttleValues{0, 4914, 8191, 11468, 16383};
// Steps 0 and 4 send the same 0 but count as different steps, so 4 queues a retraction even when 0
// was sent last.
constexpr std::array<std::uint32_t, 5> flapsValues{0, 3072, 10240, 16383, 0};
constexpr std::uint32_t spoilersOnValue = 16383;

bool lf_rotorcraft(const AiAircraft& ac) { return ac.category == AircraftCategory::Rotorcraft; }

}  // namespace

void gf_setThrottle(AiAircraft& ac, std::int32_t index) {
    if (index == ac.throttleIndex) return;
    if (index >= 0 && index < static_cast<std::int32_t>(throttleValues.size()))
        gf_queueEvent(ac.objectId, sim_id::throttleSet, throttleValues[static_cast<std::size_t>(index)]);
    // Stored even when nothing was queued: after step 5 the remembered step is 5, so a following
    // step 3 is sent again although 3 was the last value queued.
    ac.throttleIndex = index;
}

void gf_setFlaps(AiAircraft& ac, std::int32_t index) {
    if (index == ac.flapsIndex || lf_rotorcraft(ac)) return;
    if (index < 0 || index >= static_cast<std::int32_t>(flapsValues.size())) {
        gf_logError("gf_setFlaps: invalid flaps index");
        return;
    }
    gf_queueEvent(ac.objectId, sim_id::flapsSet, flapsValues[static_cast<std::size_t>(index)]);
    ac.flapsIndex = index;
}

void gf_setGear(const AiAircraft& ac, bool down) {
    if (!lf_rotorcraft(ac)) gf_queueEvent(ac.objectId, sim_id::gearSet, down ? 1 : 0);
}

void gf_setSpoilers(const AiAircraft& ac, bool on) {
    if (!lf_rotorcraft(ac)) gf_queueEvent(ac.objectId, sim_id::spoilersSet, on ? spoilersOnValue : 0);
}

void gf_setParkedConfiguration(AiAircraft& ac) {
    // Leaves before the lights too, so a parked rotorcraft keeps whatever it last showed.
    if (lf_rotorcraft(ac)) return;
    gf_setThrottle(ac, 0);
    gf_setFlaps(ac, 0);
    gf_shutDownEngines(ac);
    LightSet lights;
    lights.nav = settings::NAV_LIGHTS_WHILE_PARKED.value.load() ? 1 : 0;
    lights.logo = 1;
    // Not every parked aircraft shows a lit cabin (with RANDOM off the index is always 0).
    lights.cabin = !ac.standCargo && gf_randomIndex(10) < 9 ? 1 : 0;
    gf_setLights(ac, lights);
}

void gf_setLights(const AiAircraft& ac, const LightSet& lights) { gf_queueLights(ac.objectId, lights); }
void gf_startEngines(const AiAircraft& ac) { gf_queueEngineStart(ac.objectId); }
void gf_shutDownEngines(const AiAircraft& ac) { gf_queueEngineShutdown(ac.objectId); }

void gf_setSpoilersAndLevers(const AiAircraft& ac, double spoilersPercent, double leversPercent) {
    // The lever value appears twice, once for each throttle; the order has to match the data
    // definition, and the size check stops the build if the lengths differ.
    const std::array<double, 3> block{spoilersPercent, leversPercent, leversPercent};
    static_assert(sizeof(block) == sim_id::spoilersThrottlesBlockSize);
    const std::uint32_t objectId = ac.objectId;
    gf_simRequest([&block, objectId](const simconnect::Handle& handle) {
        return simconnect::SetDataOnSimObject(handle, sim_id::defSpoilersThrottles, objectId, 0, 0,
                                              sim_id::spoilersThrottlesBlockSize, block.data());
    });
}

std::int32_t gf_throttleFor(const AiAircraft& ac, std::int32_t index) { return lf_rotorcraft(ac) ? 4 : index; }
