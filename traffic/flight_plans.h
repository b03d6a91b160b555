// The AI flight-plan files in the folder "orig_dest" of the data folder.
#pragma once

#include <filesystem>

// The folder "orig_dest" of the data folder.
std::filesystem::path gf_flightPlanFolder();
// Removes the folder with everything in it; a failure is logged and otherwise ignored.
void gf_removeFlightPlanFolder();
