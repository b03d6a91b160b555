// Learned files: merging an airport's learned file into the stands read from its airport file,
// and writing it back.
#pragma once

#include "airportparking/airport_file.h"
#include "airportparking/park_file_state.h"

#include <cstdint>
#include <filesystem>

// Learned files older than this keep their stand changes but not their stand uses.
inline constexpr std::string_view firstLearnedFileVersion = "11.10.0";

struct LearnedMerge {
    bool handmade = false;  // the file replaced the stands with its own
    bool complete = true;   // false when the merge broke off part way (logged)
    friend bool operator==(const LearnedMerge&, const LearnedMerge&) = default;
};

// Merges the learned file into the stands: its per-airport settings first, then either its own
// stands in place of all others (a hand-made file) or its stand changes, stand uses and manual
// stands. An unloadable file is copied aside as its "0" generation and merges nothing; every
// problem is logged (and the airport-name mismatch shown), nothing is raised.
LearnedMerge gf_readLearned(const std::filesystem::path& path, const ParkFileHeader& header, StandList& stands);

// Writes the park airport's learned file in learned mode after keeping the file it replaces as
// its "0" generation. Refused (false, logged) when the learned file that was read broke off part
// way, or when the older file cannot be kept.
bool gf_writeLearnedApf(const AirportFile& file, const std::filesystem::path& path, std::int32_t simNumber);
