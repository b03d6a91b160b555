// Look-ups and removals on the engine's aircraft lists.
#include "traffic/traffic_lists.h"

#include "aircraftdata/aircraft_identity.h"
#include "foundation/log.h"

#include <fmt/format.h>

#include <algorithm>

namespace {

// Searches and shrinks the live and static aircraft lists. The look-ups share one linear search
// that gives the first match or null. Single erasures fill the gap with the last element, while
// compaction keeps the order; both report a live aircraft's repeated update failures before it
// goes.
template <typename T>
T* lf_first(std::vector<T>& list, auto matches) {
    const auto it = std::find_if(list.begin(), list.end(), matches);
    return it == list.end() ? nullptr : &*it;
}

template <typename T>
void lf_moveLastInto(std::vector<T>& list, std::size_t index) {
    // An index out of range throws. Erasing index 1 of A B C D leaves A D C, so a loop by index
    // must visit the same index again. The last element is not moved onto itself.
    T& slot = list.at(index);
    if (&slot != &list.back()) slot = std::move(list.back());
    list.pop_back();
}

void lf_reportFailures(const LiveAircraft& ac) {
    if (ac.updateFailures > 1)
        gf_logLine(fmt::format("updateLiveAc failed {} more times for {}", ac.updateFailures - 1,
                               flightIdentityText(ac.identity)));
}

}  // namespace

LiveAircraft* gf_findLiveAc(std::uint32_t hexid) {
    return lf_first(liveAircraftList, [hexid](const LiveAircraft& ac) { return std::uint32_t(ac.id) == hexid; });
}

LiveAircraft* gf_findLiveAcByObject(std::uint32_t objectId) {
    if (objectId == 0) return nullptr;
    return lf_first(liveAircraftList, [objectId](const LiveAircraft& ac) { return ac.objectId == objectId; });
}

AiAircraft* gf_findStaticAc(std::uint32_t number) {
    // Ids are compared as unsigned: id -1 is found under 4294967295.
    return lf_first(staticAircraftList, [number](const AiAircraft& ac) { return std::uint32_t(ac.id) == number; });
}

AiAircraft* gf_findStaticAcByObject(std::uint32_t objectId) {
    if (objectId == 0) return nullptr;
    return lf_first(staticAircraftList, [objectId](const AiAircraft& ac) { return ac.objectId == objectId; });
}

void gf_eraseLiveAc(std::size_t index) {
    lf_reportFailures(liveAircraftList.at(index));
    lf_moveLastInto(liveAircraftList, index);
}

void gf_eraseStaticAc(std::size_t index) { lf_moveLastInto(staticAircraftList, index); }

void gf_compactLiveAircraft() {
    std::erase_if(liveAircraftList, [](const LiveAircraft& ac) {
        const bool goes = ac.erase || ac.cancelled;
        // The predicate runs exactly once per element, so each failure count is logged once.
        if (goes) lf_reportFailures(ac);
        return goes;
    });
}
