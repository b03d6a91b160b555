// The automatic range and the range the user chose.
#include "app/auto_range.h"

#include "foundation/geo.h"
#include "foundation/setting_controls.h"
#include "foundation/settings_catalogue.h"
#include "foundation/shell_state/message_line.h"
#include "foundation/shell_state/worker_requests.h"
#include "simlink/user_aircraft.h"
#include "traffic/park_airports.h"

#include <gsl/gsl>

#include <atomic>
#include <cmath>

namespace {

// The user's range while the automatic one is on; 0 until first remembered.
std::atomic<std::int32_t> rememberedRange{0};

// The distance is rounded to whole miles and compared from the largest step down, so the first
// match decides: 22.4 becomes 22 and gives 20, while 22.6 becomes 23 and gives 25.
std::int32_t lf_rangeByDistance(double distanceNm) {
    if (distanceNm <= 7.0) return 10;
    if (distanceNm >= 37.0) return 40;
    const auto m = gsl::narrow<std::int32_t>(std::lround(distanceNm));
    if (m >= 33) return 35;
    if (m >= 28) return 30;
    if (m >= 23) return 25;
    if (m >= 19) return 20;
    if (m >= 17) return 18;
    if (m >= 15) return 16;
    if (m >= 13) return 14;
    if (m >= 11) return 12;
    if (m >= 9) return 10;
    return 8;
}

}  // namespace

// The order of the tests is the priority: the ground wins over any altitude, and highAbove is
// tested before airportAbove. Both comparisons are strict, so at exactly airportAbove the distance
// still decides.
std::int32_t gf_autoRangeFor(const AutoRangeSituation& situation, std::int32_t highAbove, std::int32_t airportAbove) {
    if (situation.onGround) return 10;
    if (situation.altitude > highAbove) return 100;
    if (situation.altitude > airportAbove) return 40;
    return lf_rangeByDistance(situation.parkAirportDistanceNm.value_or(10000.0));
}

void gf_chooseAutoRange() {
    AutoRangeSituation situation{userOnGround.load(), userState.altitude, std::nullopt};
    if (const auto airport = gf_firstParkAirportPosition())
        situation.parkAirportDistanceNm = gf_distanceNm({userState.latitude, userState.longitude}, *airport);
    gf_setRange(gf_autoRangeFor(situation, settings::AR_ABOVE_HEIGHT.value.load(), settings::AIRP_HEIGHT.value.load()));
}

void gf_applyAutoRange() {
    IntComboParameter& range = settings::RANGE;
    std::int32_t expected = 0;
    // Only a 0 is replaced, so a range remembered earlier survives, and switching off before any
    // range was remembered brings back the default instead of 0.
    rememberedRange.compare_exchange_strong(expected, range.defaultValue);
    const bool automatic = settings::AUTO_RANGE.value.load();
    if (automatic) {
        rememberedRange.store(range.value.load());
        // Raised after the range is stored, so the worker's answer to this request cannot replace
        // RANGE before it has been remembered.
        autoRangeRequest.store(true);
    } else {
        gf_setRange(rememberedRange.load());
        gf_clearNotice();
    }
    gf_enableControlOf(range, !automatic);
}

void gf_resetAutoRange() { rememberedRange.store(0); }
