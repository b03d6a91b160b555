// The livery index: the installed titles by airline, operator, model and registration that the
// livery matching looks up, built once at start-up from the scanned liveries.
#pragma once

// Builds the tables from "LiveriesScanned.xml" once per process; later runs keep them.
void gf_processScannedLiveries();

// Empties every table that views the livery index and clears the built mark, so that the next
// gf_processScannedLiveries builds them again (a rescan asked for in the window).
void gf_clearLiveryTables();

// Room in the tables the start of a run fills, once per process.
void gf_reserveLiveryTables();
