// The AI flight-plan files in the folder "orig_dest" of the data folder: one per simulator
// object of a live aircraft whose origin and destination are known, named by the object id.
#pragma once

#include "traffic/live_aircraft.h"

#include <cstdint>
#include <filesystem>

// The folder "orig_dest" of the data folder.
std::filesystem::path gf_flightPlanFolder();
// Creates the folder (and missing parents); a failure is logged. Whether the folder exists;
// throws std::filesystem::filesystem_error ("exists") when even that cannot be told.
bool gf_createFlightPlanFolder();
// Removes the folder with everything in it; a failure is logged and otherwise ignored.
void gf_removeFlightPlanFolder();

// "<folder>/<object id>.pln".
std::filesystem::path gf_flightPlanPath(std::uint32_t objectId);
// Writes the plan of the aircraft to the path, replacing an older file; false when the file
// cannot be opened or written.
bool gf_writeFlightPlan(const std::filesystem::path& path, const AiAircraft& ac);
// At the aircraft's creation report: writes its plan and hands it to the simulator when both
// route codes are known; sets flightPlanSet on success, else logs the failure.
void gf_createFlightPlan(LiveAircraft& ac);
// Deletes the object's file; a missing file is no failure, any other is logged.
void gf_removeFlightPlan(std::uint32_t objectId);
