// Look-ups on the dbase tables: registrations, categories and known codes, similar prefixes,
// scenery publishers and the airports of outside publishers. None of them throws.
#pragma once

#include "aircraftdata/aircraft_category.h"
#include "aircraftdata/aircraft_identity.h"
#include "foundation/fixed_code.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The forms under which a registration may stand in the dbase, in the order tried: longer than
// four characters, not beginning with N and without a hyphen gives "PH-BXA", "P-HBXA", "PHBXA"
// for "PHBXA"; any other registration only itself.
std::vector<std::string> gf_registrationVariants(std::string_view registration);

// The identity of the first variant the dbase lists; nothing for an empty registration.
std::optional<AircraftIdentity> gf_findRegistration(std::string_view registration);

// The first dbase registration (byte order) of at most five characters that the text contains.
std::optional<std::string> gf_registrationInText(std::string_view text);

// The category of a model code; an unseen code is interned.
AircraftCategory gf_modelCodeCategory(std::string_view modelCode);

// Known to the dbase's aircraft / airline sections; the empty code never is, cargo operators
// do not count as airlines.
bool gf_isKnownModel(std::string_view modelCode);
bool gf_isKnownAirline(std::string_view airlineCode);

// The other codes of the code's prefix group; a shared empty list when there are none. With
// RANDOM on, the stored list is shuffled first, so callers see a new order each time. Worker
// thread only.
const std::vector<std::string>& gf_similarPrefixes(std::string_view code);

// The canonical name of the first publisher group one of whose names the path contains
// (exactly, else ignoring case).
std::optional<std::string> gf_publisherOfPath(const std::filesystem::path& path);

// "simaddon" for a path that contains "ORBX" in any case, with the scan log line that says so
// handed to scanLogLine; otherwise gf_publisherOfPath or the empty text.
std::string gf_publisherFromFilename(const std::filesystem::path& path,
                                     const std::function<void(std::string_view)>& scanLogLine);

// The test of one airport text of an outside publisher's entry against an ICAO code: true when
// the text begins with the code; the number after the code (the archived file's stand count)
// then goes to stands. A missing number is logged and leaves stands alone; the text still matches.
struct ThirdPartyAirportTest {
    std::string_view publisher;
    FixedCode<4> icao;
    int* stands;
    bool operator()(std::string_view airportText) const;
};

ThirdPartyAirportTest matchThirdPartyAirport(std::string_view publisher, FixedCode<4> icao, int& stands);
