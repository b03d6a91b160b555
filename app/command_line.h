// What the command line switches for the whole process.
#pragma once

#include <atomic>

// "--production" / "/production": the run reads all its data, then the program ends on its own.
// Set before the first run starts; false by default.
inline std::atomic<bool> productionMode{false};
