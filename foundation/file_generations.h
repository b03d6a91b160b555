// Older generations of a file: name0.ext, name00.ext and name000.ext beside name.ext.
#pragma once

#include <filesystem>

// Copies the file to its "0" generation, overwriting it; nothing to do when the file is
// missing. False when something failed (logged as an error line).
bool gf_save1GenerationOf(const std::filesystem::path& path);

// Shifts "00" to "000", "0" to "00" and the file to "0", each only when its source exists.
// A failed step is logged and the later steps still run; false when any step failed.
bool gf_saveUpto3GenerationsOf(const std::filesystem::path& path);
