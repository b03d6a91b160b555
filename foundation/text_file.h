// Text files as lines: splitting a text into lines, reading UTF-8 and UTF-16 streams,
// writing text files.
#pragma once

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <istream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Opens a file for binary reading; false when it cannot be opened. A folder counts as a file
// that cannot be opened: the system hands out a stream for it that reads nothing.
bool gf_openForReading(std::ifstream& in, const std::filesystem::path& path);

// Lines end at a line feed; a carriage return before the line feed (or at the very end) is
// dropped; a final line feed starts no empty line; a leading UTF-8 byte-order mark is dropped.
void gf_splitLines(std::string_view text, std::vector<std::string>& lines);

// Reads the open stream whole and appends its lines (no conversion).
void gf_readStreamLines(std::istream& stream, std::vector<std::string>& lines);

enum class Utf16Order { littleEndian, bigEndian };

// Reads the open stream whole as UTF-16 and appends its lines as UTF-8. A leading FF FE or
// FE FF mark decides the byte order and is dropped; without a mark the stream is read in
// `orderWithoutMark`. Raises std::runtime_error for an odd number of bytes and for invalid
// UTF-16.
void gf_readUtf16Lines(std::istream& stream, std::vector<std::string>& lines, Utf16Order orderWithoutMark);

// The result of TextFile::readAll: the lines, or the error text "open_failed".
struct TextFileLines {
    std::span<const std::string> lines;
    std::string_view error;
    bool ok() const { return error.empty(); }
};

// A text file read whole as UTF-8 lines.
struct TextFile {
    std::filesystem::path path;
    std::vector<std::string> lines;

    TextFileLines readAll(std::size_t capacityHint);
};

// Writes the text and one line feed, replacing the file; false when it cannot be opened or
// written whole (a full disk).
bool gf_writeTextFile(std::string_view text, const std::filesystem::path& path);
// Writes each line and a line feed, replacing the file; false when it cannot be opened or
// written whole.
bool gf_writeLines(const std::vector<std::string>& lines, const std::filesystem::path& path);
