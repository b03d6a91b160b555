// The park airport's stand table.
#include "airportparking/stand_table.h"

#include "foundation/geo.h"

#include <cmath>
#include <cstddef>
#include <utility>

namespace {

constexpr double overlapDistanceFactor = 1.1;
constexpr double nmPerDegreeOfLatitude = 60.0;
// The latitude test below only skips pairs clearly apart; pairs this close to the limit get
// the full distance, so rounding never changes the answer.
constexpr double latitudeTestMargin = 1.000001;

}  // namespace

void gf_clearStands() {
    std::lock_guard lock(standTable.mutex);
    standTable.stands.clear();
}

void gf_installStands(StandList& stands) {
    std::lock_guard lock(standTable.mutex);
    standTable.stands.swap(stands);
}

void gf_numberStands(StandList& stands) {
    for (std::size_t i = 0; i < stands.size(); ++i) stands[i].number = static_cast<std::int32_t>(i + 1);
}

void gf_findOverlaps(StandList& stands) {
    for (Stand& stand : stands) stand.overlaps.clear();
    // Each pair once: the distance is symmetric, and appending the later stand to the earlier
    // one and the earlier to the later keeps every list in table order.
    for (std::size_t i = 0; i < stands.size(); ++i) {
        Stand& a = stands[i];
        for (std::size_t j = i + 1; j < stands.size(); ++j) {
            Stand& b = stands[j];
            if (a.number == b.number) continue;
            const double reach = a.radius + b.radius;
            // A great circle is never shorter than the difference of latitude it spans.
            const double latitudeNm = std::abs(a.lat - b.lat) * nmPerDegreeOfLatitude;
            if (overlapDistanceFactor * latitudeNm > reach * latitudeTestMargin) continue;
            const double d = gf_distanceNm(LatLon{a.lat, a.lon}, LatLon{b.lat, b.lon});
            if (overlapDistanceFactor * d < reach) {
                a.overlaps.push_back(static_cast<std::uint32_t>(b.number));
                b.overlaps.push_back(static_cast<std::uint32_t>(a.number));
            }
        }
    }
    for (Stand& stand : stands) stand.overlaps.shrink_to_fit();
}
