// Intake of traffic records.
#include "traffic/traffic_intake.h"

#include "aircraftdata/category_sets.h"
#include "aircraftdata/code_pools.h"
#include "aircraftdata/dbase_lookups.h"
#include "foundation/altimetry.h"
#include "foundation/settings_catalogue.h"
#include "realtraffic/qnh_reader.h"
#include "traffic/identity_changes.h"
#include "traffic/new_points.h"
#include "traffic/park_airports.h"
#include "traffic/traffic_lists.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Turns traffic records into new live aircraft or into further points of known ones. A record with
// an unknown hexid has its ids settled, must pass the model, category and field level filters, and
// is then appended to liveAircraftList. One with a known hexid must pass the redundancy, field
// level and identity checks before its position is decoded into the aircraft.
constexpr double metresPerNm = 1852.0;

// A buffered aircraft's point at field level close to the park airport's elevation. The line gives
// a pressure altitude and the elevation is true, so the altitude is corrected by the QNH first.
bool lf_atParkFieldLevel(double altitude) {
    // Without a known elevation, -1000 stands in: the corrected altitude would have to be -892 or
    // lower to match, which an altitude above 0 does not normally give.
    const double elevation = gf_parkAirportElevation().value_or(-1000.0);
    const double trueAltitude = gf_qnhCorrectedAltitude(altitude, currentQnh.load());
    // The limits 0 and 10000 apply to the uncorrected altitude, the 108 to the corrected one: an
    // elevation of 400 matches from 292 to 508.
    return altitude > 0.0 && altitude < 10000.0 && std::fabs(trueAltitude - elevation) <= 108.0;
}

// Straight, steady points closer together than these add nothing to the movement.
bool lf_redundant(const LiveAircraft& ac, const TrafficRecord& r, double elapsed) {
    // The stream must not be empty here; the caller tests that first.
    const PositionRecord& b = ac.stream.back();
    const double g = b.groundSpeed;
    const double h = r.position.groundSpeed;
    // A negative elapsed time also ends here, so records older than the last accepted one are
    // dropped.
    if (r.recordTime == ac.lastRecordTime || elapsed <= 1.0) return true;
    // Tenfold speed jumps are dropped in both directions: 6 to 60 is refused, 6 to 59 is not.
    if ((g > 5.0 && h >= 10.0 * g) || (h > 5.0 && g >= 10.0 * h)) return true;
    if ((g <= 5.0 && h >= 80.0) || (h <= 5.0 && g >= 80.0)) return true;
    // While the budget lasts, the thinning by distance below is skipped.
    if (ac.extensionBudget > 0) return false;
    const double trackApart = std::fabs(r.position.track - b.track);
    // A point is dropped until 450 m are covered since the last one: at 180 knots that takes about
    // 4.9 seconds.
    if (r.position.airborne && h > 120.0 && trackApart <= 1.0) return elapsed <= 450.0 / metresPerNm / (h / 3600.0);
    if (!r.position.airborne && h <= 30.0 && trackApart <= 2.0) {
        // On the ground the spacing is 20 m, about 3.9 seconds at 10 knots, but never more than 15
        // seconds. Zero speed takes the cap directly, without a division by zero.
        const double limit = h == 0.0 ? 15.0 : std::min(15.0, 20.0 / metresPerNm / (h / 3600.0));
        return elapsed <= limit;
    }
    return false;
}

bool lf_categoryAllowed(AircraftCategory category) {
    switch (category) {
        case AircraftCategory::Light:
            return settings::LIGHT_AIRCRAFT.value.load();
        case AircraftCategory::HighPerf:
            return settings::HIGH_PERF_AIRCRAFT.value.load();
        case AircraftCategory::Rotorcraft:
            return settings::HELICOPTERS.value.load();
        case AircraftCategory::Buzjets:
        case AircraftCategory::Large:
        case AircraftCategory::Heavy:
            return true;
    }
    return false;
}

}  // namespace

void gf_takeTrafficRecord(const TrafficRecord& r) {
    // The aircraft's id is a signed 32-bit number: a larger hexid would read as a static one.
    if (r.hexid > static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max())) return;
    LiveAircraft* ac = gf_findLiveAc(r.hexid);
    if (ac == nullptr) {
        const std::string& callsign = r.identity.callsign;
        // The same callsign and model under another hexid count as a flight already listed, so no
        // second aircraft is created. An empty callsign proves nothing and skips this test.
        const bool sameFlight =
            !callsign.empty() &&
            std::any_of(liveAircraftList.begin(), liveAircraftList.end(), [&](const LiveAircraft& a) {
                return a.identity.callsign == callsign && a.identity.ids.modelId == r.identity.ids.modelId;
            });
        if (!sameFlight) gf_tryCreateLiveAc(r);
        return;
    }
    if (ac->simState == SimState::liveryrespawn || ac->simState == SimState::removingfromsim) return;
    if (!ac->stream.empty() && lf_redundant(*ac, r, r.recordTime - ac->lastRecordTime)) return;
    if (ac->simState == SimState::buffer && lf_atParkFieldLevel(r.position.altitude)) return;
    if (!gf_checkIdentityChange(*ac, r)) return;
    // Set only after the checks above have passed, so the next record's elapsed time is not
    // measured from a dropped one.
    ac->lastRecordTime = r.recordTime;
    gf_decodeExisting(*ac, r.position);
}

void gf_tryCreateLiveAc(const TrafficRecord& record) {
    TrafficRecord r = record;
    // The registration's ids replace the record's before the model is tested, so a record with an
    // unknown model can still pass.
    if (const auto found = gf_findRegistration(r.identity.registration)) r.identity.ids = *found;
    if (gf_isKnownModel(gf_modelCode(r.identity.ids.modelId))) gf_createLiveAc(r);
}

void gf_createLiveAc(const TrafficRecord& record) {
    const AircraftCategory category = gf_modelCategory(record.identity.ids.modelId);
    if (!lf_categoryAllowed(category)) return;
    if (lf_atParkFieldLevel(record.position.altitude)) return;
    FlightIdentity identity = record.identity;
    identity.callsign1 = identity.callsign;
    identity.callsign2.clear();
    identity.namesAdopted = 0;
    AircraftPerformance performance(std::move(identity));
    performance.maxClimbStep = gf_maxClimbStep(performance.category);
    performance.standTaxiSpeed = gf_standTaxiSpeed(performance.category);
    performance.id = static_cast<std::int32_t>(record.hexid);
    // Appending may move the whole list, which invalidates pointers got from gf_findLiveAc
    // earlier.
    liveAircraftList.emplace_back(std::move(performance), record.position, record.recordTime);
}

void gf_takeLiveIdentities() {
    liveIdentities.clear();
    // Collecting stops before the set is taken; the other way round, callsigns seen in between
    // would stay behind in the reader.
    trafficReader.collectCallsigns.exchange(false);
    liveIdentities = trafficReader.takeSeenCallsigns();
}
