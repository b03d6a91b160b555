// "LiveriesScanned.xml" in "output": the scan's liveries, written at the end of a scan and read
// back at start-up, so that a start need not scan the livery folders again.
#pragma once

#include "aircraftdata/livery_data.h"

#include <filesystem>
#include <list>

// Writes ScannedLiveries in its order with the <meta> header; nothing (and true) when it is
// empty. False when the file could not be saved (logged as an error line).
bool gf_writeLiveriesScanned();
bool gf_writeLiveriesScannedTo(const std::list<LiveryData>& liveries, const std::filesystem::path& path);

// The liveries of a file in the order it holds them, with the dbase flag clear; codes unseen so
// far are interned. Throws vel::UserErrorException 51 when the file is missing or no well-formed
// XML, 52 when its <root> has no <liveries>, 999 when an element lacks "a", "m" or "t", and 533
// when it holds no livery (also without <root>).
LiveryBlock gf_readLiveriesScannedFile(const std::filesystem::path& path);

// The liveries of output/"LiveriesScanned.xml", sorted, with the count logged; throws as
// gf_readLiveriesScannedFile.
LiveryBlock gf_readLiveriesScannedBlock();
// The same into ScannedLiveries (folder index 0), which a failure leaves empty.
void gf_readLiveriesScanned();
