// The lines of aircraft.cfg and sim.cfg files that the liveries scan reads: "key = value" lines
// of eight keys, [fltsim.N] section headers and the check of their numbers.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

enum class LiveryKey { title, sim, model, texture, atcModel, atcId, atcParkingTypes, atcParkingCodes };

// "title", "sim", "model", "texture", "atc_model", "atc_id", "atc_parking_types", "atc_parking_codes".
std::string_view gf_liveryKeyName(LiveryKey key);

// The value of a line of the key: optional blanks, the key in any case, optional blanks, "=",
// and a value, which runs from its first to its last non-blank character (a comment after ";"
// stays in it) and may not hold a line break. Nothing when the line is no line of that key or
// its value is empty; a longer key ("title2") is another key.
std::optional<std::string_view> gf_keyValue(std::string_view line, LiveryKey key);

// True, and the value stored, only for a line of the key with a value; `value` is otherwise left.
bool gf_readKeyLine(std::string_view line, LiveryKey key, std::string& value);

// The number text of a section header line: the digits of "[fltsim.N]" (any case, blanks
// around); "10000" for a line that holds "[fltsim." or "[FLTSIM." in another form; empty for a
// line behind "//" and for any other line.
std::string gf_fltSimNumber(std::string_view line);

// False (logged) when a header number does not fit 32 bits, and false (listed as an invalid
// file) when one is above 10000. A file without headers is listed among them and passes.
bool gf_checkFltSimNumbers(const std::vector<std::string>& lines, const std::filesystem::path& file);
