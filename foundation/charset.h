// The encoding of a text file: its detection, its name, and reading the file's lines by it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

// The names appear in log texts (gf_charsetName).
enum class Charset : std::int32_t {
    ansi = 0,              // "ANSI": the system's ANSI code page
    unicode = 1,           // "Unicode": UTF-16 little endian
    unicodeBigEndian = 2,  // "Unicode_big_endian"
    utf8WithBom = 3,       // "UTF8_with_BOM"
    utf8WithoutBom = 4,    // "UTF8_without_BOM"
    noneFound = 5,         // "none_found": the file cannot be opened
};

// Raises std::out_of_range "invalid map<K, T> key" for a value outside 0 to 5.
std::string_view gf_charsetName(Charset charset);

// By byte-order mark, by zero bytes in the first four, else by whether the first 4096 bytes
// are UTF-8.
Charset gf_detectCharset(const std::filesystem::path& path);

// Clears `lines` and fills them with the file's lines as UTF-8. False when the file cannot be
// opened (not reported) or cannot be read in that charset (shown and logged as a notice).
bool gf_readLinesByCharset(Charset charset, const std::filesystem::path& path, std::vector<std::string>& lines);
