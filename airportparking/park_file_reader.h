// Reading the park airport's file with its learned file into the stand table.
#pragma once

#include "airportparking/park_file_state.h"

#include <string>

// Reads the airport file of that name (gf_findApf's): a local file ("airports/...") where it
// lies, any other from the download site into "airports/park_airport.xml". Its learned file
// is merged in (or the defaults follow from its quality factors), the stands are numbered and
// their overlaps found in a list of their own, which then replaces the stand table's under its
// mutex; the header, the park-airport state, the per-airport settings and the window's values
// are set. Empty on success; "no stands found" when the file holds none; else the error text
// (a failed download, a file that does not load or whose header is refused, anything raised).
// Raises vel::UserErrorException 65 without "altitude", 93 and 94 for bad or repeated stand ids.
std::string gf_readApf(const std::string& name, ParkFileHeader& header);
