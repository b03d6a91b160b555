// The dbase tables: known model and airline codes, similar types and prefixes, publishers,
// model fixes, the simulator's and other publishers' add-on airports and the registrations.
// Filled once by the dbase reading on the start-up worker, read-only afterwards (no lock).
#pragma once

#include "aircraftdata/aircraft_identity.h"
#include "aircraftdata/code_pools.h"

#include <functional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

struct DbaseRecord {
    std::string registration;
    AircraftIdentity identity;
};

// The airports of one outside scenery publisher; each text is an ICAO code, optionally
// followed by the stand count of its archived airport file.
struct ThirdPartyEntry {
    std::string publisher;
    std::vector<std::string> airports;
};

using CodeSet = std::set<std::string, std::less<>>;
using CodeGroups = std::vector<std::vector<std::string>>;

struct Dbase {
    CodeSet knownModelCodes;
    CodeGroups similarTypeGroups;  // each group sorted
    CodeGroups prefixGroups;       // each group sorted
    // Code -> the other codes of its prefix group, in the group's order.
    std::unordered_map<std::string, std::vector<std::string>> similarPrefixes;
    CodeSet knownAirlineCodes;
    // The first name of a group is the publisher's canonical name.
    CodeGroups publisherGroups;
    ModelFixes modelFixMap;  // wrong model code -> correct model code
    CodeSet simaddonAirports;
    std::vector<ThirdPartyEntry> thirdPartyAirports;
    // Sorted by registration (byte order), one record per registration, none empty.
    std::vector<DbaseRecord> records;
    // The records' registrations of at most five characters, each pointing to its record;
    // what gf_registrationInText searches.
    std::unordered_map<std::string_view, std::size_t> shortRegistrations;
};

const Dbase& gf_dbase();

// Replaces the tables; the dbase reading installs what it has read.
void gf_setDbase(Dbase dbase);

// Empty tables again. The dbase is read once per process; this is for tests.
void gf_resetDbase();

// Writable access for the look-ups that reorder a stored list in place (worker thread only).
Dbase& gf_mutableDbase();
