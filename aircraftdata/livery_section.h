// The rules that make one [fltsim.N] section of an ordinary aircraft.cfg or sim.cfg file a
// livery: keys that do not repeat, a known airline, existing model and texture folders and
// flight model, and no heavy aircraft without an airline.
#pragma once

#include "aircraftdata/livery_data.h"
#include "aircraftdata/livery_file.h"

#include <cstdint>
#include <filesystem>
#include <list>
#include <optional>
#include <string>
#include <string_view>

// The section's livery, or none; every rejection the user can act on goes to a report list.
// A file-system error while the folders are tested is logged and raised again.
std::list<LiveryData> gf_procesFltSimSection(std::uint16_t folderIndex, SectionLines section,
                                             const std::string& modelCode, const std::filesystem::path& file,
                                             const std::filesystem::path& folder);

// Drops trailing lines that are empty or begin with "//".
void gf_dropTrailingComments(SectionLines& section);

// An "atc_id" value split at commas, each piece trimmed: the registration of a single piece,
// "" for several; nothing (invalid) when the value is empty or a piece is empty, longer than 12
// characters or holds "*".
std::optional<std::string> gf_registrationFromAtcId(std::string_view value);

// Tests, as Windows finds them under the file's folder, that "model." + model and "texture." +
// texture are folders and sim + ".air" is a file, in this order: nothing when they are, else
// the first that is not, as named in the section. Raises a filesystem error other than a
// missing path.
std::optional<std::filesystem::path> gf_missingLiveryPath(const std::filesystem::path& folder, const std::string& model,
                                                          const std::string& sim, const std::string& texture);
