// The aircraft.cfg files of IVAO model-matching sets (below "IVAO_MTL" or "ivao_x-csl"): the
// model code comes from the aircraft folder's name "IVAO_<model>", the airline from the title,
// which begins with the model code and the airline's three-character code.
#pragma once

#include "aircraftdata/livery_data.h"
#include "aircraftdata/livery_file.h"

#include <cstdint>
#include <filesystem>
#include <list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The scan task of an IVAO file; as gf_searchLiveriesinFile otherwise.
std::list<LiveryData> gf_searchLiveriesinIVAOFile(std::uint16_t folderIndex, const std::filesystem::path& file);

// The model code of a file "...\IVAO_MTL\IVAO_<name>\aircraft.cfg" (any case): the name with
// its variant suffix dropped (B738w, B744F, T154M, GLID_KA8), known or fixed. Empty, and
// reported, for any other path or an unknown name.
std::string gf_ivaoModelFromPath(const std::filesystem::path& file);

// The airline code of a title that begins with the model code (any case), optional blanks and
// three letters, digits or underscores; nothing otherwise.
std::optional<std::string> gf_ivaoAirlineFromTitle(std::string_view title, std::string_view modelCode);

// The liveries of the file's sections that have an airline and a model.
std::list<LiveryData> gf_splitIvaoFltSimSections(std::uint16_t folderIndex, const std::vector<std::string>& lines,
                                                 const std::string& modelCode, const std::filesystem::path& file,
                                                 const std::filesystem::path& folder);

// One section's livery; an empty LiveryData when it gives none (reported where the user can act).
LiveryData gf_procesIvaoFltSimSection(std::uint16_t folderIndex, SectionLines section, const std::string& modelCode,
                                      const std::filesystem::path& file, const std::filesystem::path& folder);
