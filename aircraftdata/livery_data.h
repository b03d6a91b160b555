// LiveryData, the record of one installed livery as the scan found it; the list of them that
// the scan fills and "LiveriesScanned.xml" is read into; their order and duplicates.
#pragma once

#include "aircraftdata/aircraft_identity.h"

#include <cstddef>
#include <cstdint>
#include <list>
#include <ostream>
#include <string>

struct LiveryData {
    std::string title;         // UTF-8; the name the simulator creates the AI aircraft by
    std::string registration;  // "atc_id"; empty when none
    AircraftIdentity ids;
    std::uint16_t folderIndex = 0;  // 1 to 10 for the livery folder it came from; 0 when read from the file

    friend bool operator==(const LiveryData&, const LiveryData&) = default;
};

void PrintTo(const LiveryData& livery, std::ostream* os);

// Without an airline or a model the index cannot offer it; the section readers also recognise
// the empty record of a title already taken by it.
inline bool gf_isIncomplete(const LiveryData& livery) { return livery.ids.airlineId == 0 || livery.ids.modelId == 0; }

// The scan's results, and at start-up what "LiveriesScanned.xml" holds until the livery index
// has taken it over. Owned by the start-up worker's thread; no lock.
inline std::list<LiveryData> ScannedLiveries;

// By airline code text, operator code text, model code text (byte order, an id beyond its pool
// as the empty text), then title. Registration, cargo and folder index take no part.
bool gf_liveryLess(const LiveryData& a, const LiveryData& b);

// Removes from the sorted ScannedLiveries every entry equal to its predecessor in title,
// airline, operator, model and registration; the number removed.
std::size_t gf_removeDuplicateLiveries();
