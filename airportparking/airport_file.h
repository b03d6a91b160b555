// The airport parking file: the record the writer takes (AirportFile), the names of an
// airport's file and link file, and the writer of learned and generated files.
#pragma once

#include "airportparking/stand_table.h"
#include "foundation/fixed_code.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

struct AirportFile {
    FixedCode<4> icao;
    std::string airportName;
    std::string bglPath;        // the BGL file the stands came from (generated files)
    std::string publisher;      // "simaddon", a scenery publisher, or empty when none is known
    std::int32_t qfReal = 0;    // percent
    std::int32_t qfSoft = 0;    // percent
    std::int32_t altitude = 0;  // feet
    StandList stands;           // in the order they are written
};

enum class ApfWriteMode {
    learned,    // stand uses, changes and per-airport settings (the learned files)
    generated,  // full positions without uses (the add-on scenery scan)
};

// "EHAM.xml", the same as a path, and "EHAM.txt" (the link file).
std::string gf_apfFileName(const FixedCode<4>& icao);
std::filesystem::path gf_apfFilePath(const FixedCode<4>& icao);
std::filesystem::path gf_apfLinkFilePath(const FixedCode<4>& icao);

// Writes the file, creating its folder when missing, and replaces an older one whole or not at
// all. A learned file carries the current per-airport settings and, while the park airport's
// file is hand-made, the hand-made mark, the altitude and the quality factors; every stand is
// written so that the readers get back what it holds. Entries without registration, dropped
// entries and entries without half hours (logged) are left out. False when the header, the
// root or the parameters cannot be made or the save fails; raises gsl::narrowing_error when
// MAX_FIT_FL gives no 32-bit MAX_FIT.
bool gf_writeApf(const AirportFile& file, const std::filesystem::path& path, ApfWriteMode mode, std::int32_t simNumber);
// The text gf_writeApf would save; nothing when it would return false before saving.
std::optional<std::string> gf_apfText(const AirportFile& file, ApfWriteMode mode, std::int32_t simNumber);
