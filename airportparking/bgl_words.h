// A BGL file as the scan reads it: an array of 32-bit little-endian words ("word n" is bytes
// 4n to 4n+3), with the bounded reads every decoder goes through (a word, a float, a record's id
// and size) and the format's packed positions. BGL files come from any add-on, so nothing read
// from one is used as an index before it has been checked against the file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

using BglWords = std::vector<std::uint32_t>;

// The whole file; a trailing part of less than 4 bytes is ignored. Nothing when the file cannot
// be opened or read.
std::optional<BglWords> gf_readBglWords(const std::filesystem::path& path);
// The same from bytes in memory.
BglWords gf_bglWordsOf(std::string_view bytes);

// Word n. Throws std::out_of_range when it lies outside the file.
std::uint32_t gf_bglWord(const BglWords& words, std::size_t index);
// Word n as a float. Throws like gf_bglWord.
float gf_bglFloat(const BglWords& words, std::size_t index);

// Bytes 0-1 (the id) and 2-5 (the size in bytes, across a word boundary) of a record or
// subrecord that starts at word n.
struct BglRecordHeader {
    std::uint16_t id = 0;
    std::uint32_t size = 0;
    // The length in whole words, dropping a remainder.
    std::size_t words() const { return size / 4; }
};
// Nothing when those six bytes do not lie inside the file.
std::optional<BglRecordHeader> gf_bglRecordHeader(const BglWords& words, std::size_t index);

// Packed positions, in degrees.
double gf_bglLatitude(std::uint32_t value);
double gf_bglLongitude(std::uint32_t value);
