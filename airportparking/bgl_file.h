// BGL files as the add-on airport scan reads them: the header and section table, the cheap test
// for an airport section, and the walk over the airport records of a file, which is the body of
// one scan task.
#pragma once

#include "airportparking/bgl_words.h"

#include <filesystem>
#include <istream>

// Whether the file's section table names an airport section (type 3). False for a file that
// cannot be read, is not longer than its 56-byte header, or is too short for its section table.
bool gf_hasAirportSection(const std::filesystem::path& path);
// The same for an open stream of that many bytes.
bool gf_hasAirportSection(std::istream& in, std::uintmax_t size);

// One scan task: every airport of the file that the airports database supports is linked or
// written as a generated file. A file that cannot be read or is no BGL file is passed over
// silently. A failure is logged and raised again for the task's owner.
void gf_processBGLfile(const std::filesystem::path& path);

// The same for the file's words. Malformed records end their walk (logged); a field of a helipad
// or parking spot outside the file raises std::out_of_range.
void gf_processBglWords(const BglWords& words, const std::filesystem::path& path);
