// One aircraft.cfg or sim.cfg file of the liveries scan: reading it in its own encoding, its
// model code, its [fltsim.N] sections and the livery titles the scan gives out.
#pragma once

#include "aircraftdata/aircraft_identity.h"
#include "aircraftdata/livery_data.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <list>
#include <string>
#include <string_view>
#include <vector>

// A section's lines; the first is its header line, unchanged, as messages quote it.
using SectionLines = std::vector<std::string>;

// The scan task of an ordinary file: its liveries in file order. A missing or unreadable file,
// a section number out of range or no usable model code give none (logged or reported).
// Exceptions are logged and raised again, so that they reach the scan through the task.
std::list<LiveryData> gf_searchLiveriesinFile(std::uint16_t folderIndex, const std::filesystem::path& file);

// The file's lines as UTF-8 in its own encoding (room for 4096). False when the encoding is not
// found ("! No text encoding detected for {}", an error line when asked) or the reading fails
// ("! Failed reading {}").
bool gf_readLiveryFileLines(const std::filesystem::path& file, std::vector<std::string>& lines, bool noEncodingIsError);

// A model code as the dbase takes it: known as it is, or corrected by the model fixes (reported
// in the fixes list); empty, and reported as invalid, otherwise.
std::string gf_usableModelCode(const std::string& code, const std::filesystem::path& file);

// The first non-empty "atc_model" value of the file as a usable model code; empty (reported)
// when there is none.
std::string gf_atcModel(const std::filesystem::path& file, const std::vector<std::string>& lines);

// Cuts the file's lines into sections: a header starts one; an empty line belongs to the open
// section; a line with "[" among its first six characters (anywhere, with bracketAnywhere)
// starts some other section, which ends the open one and is dropped.
void gf_forEachFltSimSection(const std::vector<std::string>& lines, bool bracketAnywhere,
                             const std::function<void(SectionLines&)>& process);

// The livery of every section, in file order.
std::list<LiveryData> gf_splitFltSimSections(std::uint16_t folderIndex, const std::vector<std::string>& lines,
                                             const std::string& modelCode, const std::filesystem::path& file,
                                             const std::filesystem::path& folder);

// Gives the title out for this scan: the livery, or an empty LiveryData when another section
// has taken the title already. Callers test the identity first.
LiveryData gf_makeLiveryData(std::uint16_t folderIndex, const AircraftIdentity& identity, std::string title,
                             std::string registration);
