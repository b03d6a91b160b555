// Ground movement. Until it is built a ground segment is what the ground timing makes of one
// without a curve or a turn: straight, reaching the next point at the pace its speed gives within
// the timing windows. No curves, mid-points, pushbacks, pull-outs or stand searches are made and
// the aircraft does not turn; the take-off roll, which belongs to the flight in the air, is tested.
#include "traffic/ground_movement.h"

#include "foundation/tick_counter.h"
#include "traffic/air_flight.h"
#include "traffic/live_update.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

std::int64_t lf_withinWindows(const LiveAircraft& ac, const PositionRecord& s, std::int64_t due) {
    if (ac.extensionBudget > 0) return due;
    return std::clamp<std::int64_t>(due, std::int64_t(s.dueTick) - ac.earlyWindow,
                                    std::int64_t(s.dueTick) + ac.lateWindow);
}

void lf_setDue(PositionRecord& s, std::int64_t due, std::int64_t tick) {
    s.dueTick = static_cast<std::int32_t>(std::max(due, tick));
}

}  // namespace

void gf_nextPosGround(LiveAircraft& ac) {
    const PositionRecord& f = ac.stream[0];
    PositionRecord& s = ac.stream[1];
    if (s.stationary) {
        gf_planStationaryPoint(ac);
        return;
    }
    const std::int64_t tick = gf_trafficTickNow();
    const double speed = std::max((f.groundSpeed + s.groundSpeed) / 2.0, 1.0);
    const double distance = gf_distanceNm({f.lat, f.lon}, {s.lat, s.lon});
    const std::int64_t ticks = std::max<std::int64_t>(std::llround(distance * 360000.0 / speed), minSegmentTicks);
    lf_setDue(s, lf_withinWindows(ac, s, tick + ticks), tick);
}

void gf_groundStep(LiveAircraft& ac, double ticks) { gf_testTakeOffRoll(ac, ticks); }

void gf_planStationaryPoint(LiveAircraft& ac) {
    const PositionRecord& f = ac.stream[0];
    PositionRecord& s = ac.stream[1];
    const std::int64_t tick = gf_trafficTickNow();
    const std::int64_t span = std::max<std::int64_t>(std::int64_t(s.dueTick) - f.dueTick, minSegmentTicks);
    const std::int64_t due = std::max<std::int64_t>(f.dueTick + span, tick + minSegmentTicks);
    lf_setDue(s, lf_withinWindows(ac, s, due), tick);
}

std::optional<CurvePoint> gf_curvePoint(const GroundCurve& /*curve*/, double /*parameter*/) { return std::nullopt; }
