// The simulator's stock airports folder (the "Scenery" folder of its install path), which the
// add-on airport scan must leave alone.
#pragma once

#include <filesystem>

// Set by the start-up worker when it checks the install path, emptied (the empty path) when the
// run is reset. Any thread may read it.
void gf_setStockAirportsPath(const std::filesystem::path& path);
std::filesystem::path gf_stockAirportsPath();

// Whether the path is the stock airports folder or lies below it. Paths are compared part by part
// after making them absolute, by Windows name rules ("\" and "/" separate, case and trailing dots
// and blanks do not count), so "...\SceneryAddons" is not inside "...\Scenery". False while no
// stock folder is set.
bool gf_isInSimFolder(const std::filesystem::path& path);
