// The start-up processing of the scan result: "LiveriesScanned.xml" read into the livery index,
// the registration tables and the similar models, the summaries of what is installed per
// category, and the live-traffic categories switched off that have no livery. Runs on the
// start-up worker before the run threads start.
#pragma once

#include "aircraftdata/livery_data.h"

#include <list>

// Builds every livery table once per process; a later call logs "Processing scanned liveries
// skipped; already done in previous start-up" unless gf_clearLiveryTables ran in between.
// Throws vel::UserErrorException 51, 52, 533 or 999 when the scan result cannot be read (the
// tables then stay empty); a report that cannot be written raises its filesystem error.
void gf_processScannedLiveries();

// For a rescan: empties the livery index and every table that views its titles (the
// registration tables, the similar models, the livery cache) and clears the built mark, so that
// the next processing builds everything from the new scan. Also the reset for tests.
void gf_clearLiveryTables();

bool gf_liveryTablesBuilt();

// The tables built from these liveries without any file: the index, its title lists, the
// liveries' own registrations and the similar models. Empties the tables first; the built mark
// stays clear. For tests and benchmarks that stand for a start-up with a scan result.
void gf_indexLiveries(std::list<LiveryData> liveries);
