// The start of every run's settings: "parameters.xml" read and reconciled with the running
// program's version. A new file switches both scans on; an update is logged, the data files
// and the installer an older version left are removed; a file too old to convert is replaced
// by the defaults.
#pragma once

#include "foundation/version_data.h"

// Older versions used other reference data files, whose ".enc" files are removed.
inline constexpr VersionData otherDataFilesBefore = gf_versionLiteral("12.0.0");
// Files of older versions cannot be converted; they are replaced by the defaults.
inline constexpr VersionData convertibleFrom = gf_versionLiteral("11.0.2");

// Reads the file (a damaged one is set aside first, as "parameters0.xml") and converts it.
// Throws std::runtime_error when a damaged file could not be set aside (it stays untouched),
// and the file-system error of a removal or status query that fails for another reason than a
// missing file.
void gf_convertParameters();

// Brings PROGRAM_VERSION to the running version, after removing what the stored version left
// behind; the version is saved last, so that a removal that fails is tried again at the next
// start. True when the stored version is older than 11.0.2 (the caller replaces the file).
// Throws the file-system errors of gf_convertParameters.
bool gf_updateProgramVersion();
