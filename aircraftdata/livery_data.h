// LiveryData, the record of one installed livery as the scan found it; the list of them that
// the scan fills and "LiveriesScanned.xml" is read into; their order and duplicates.
#pragma once

#include "aircraftdata/aircraft_identity.h"

#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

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

// One livery of a LiveryBlock, its texts views of the block's.
struct LiveryView {
    std::string_view title;
    std::string_view registration;  // empty when none
    AircraftIdentity ids;
};

// A list of scanned liveries in one block: every title and registration in one buffer that
// never moves, so the views stay valid when the block is moved; the liveries in their order.
// Read at start-up in place of the list of LiveryData, which costs allocations per livery.
struct LiveryBlock {
    std::unique_ptr<char[]> texts;
    std::vector<LiveryView> liveries;
};

// A block whose views look at texts held elsewhere (a parsed document, a list) gets its own
// copy of them, and its views look at that.
void gf_ownTexts(LiveryBlock& block);
LiveryBlock gf_liveryBlock(const std::list<LiveryData>& liveries);
// The block's liveries as records of their own (folder index 0).
std::list<LiveryData> gf_liveryList(const LiveryBlock& block);

// By airline code text, operator code text, model code text (byte order, an id beyond its pool
// as the empty text), then title. Registration, cargo and folder index take no part.
bool gf_liveryLess(const LiveryData& a, const LiveryData& b);
bool gf_liveryViewLess(const LiveryView& a, const LiveryView& b);

// Removes from the sorted ScannedLiveries every entry equal to its predecessor in title,
// airline, operator, model and registration; the number removed.
std::size_t gf_removeDuplicateLiveries();
