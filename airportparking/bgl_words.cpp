// Reading BGL files as words, and the bounded reads of the decoders.
#include "airportparking/bgl_words.h"

#include <fmt/format.h>

#include <bit>
#include <cstring>
#include <fstream>
#include <stdexcept>

namespace {

// Turns a file or a block of memory into 32-bit words in host order, from which the decoders then
// read by index. Word and float reads throw on an index past the end, while the header read
// returns nothing, so a caller can probe for a record without catching an exception.
constexpr double latitudePerUnit = 3.3527612686157227e-07;
constexpr double longitudePerUnit = 4.470348358154297e-07;

std::uint32_t lf_fromLittleEndian(std::uint32_t word) {
    if constexpr (std::endian::native == std::endian::little) {
        return word;
    } else {
        return (word >> 24) | ((word >> 8) & 0xFF00u) | ((word << 8) & 0xFF0000u) | (word << 24);
    }
}

void lf_toHostOrder(BglWords& words) {
    if constexpr (std::endian::native != std::endian::little)
        for (std::uint32_t& word : words) word = lf_fromLittleEndian(word);
}

}  // namespace

std::optional<BglWords> gf_readBglWords(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) return std::nullopt;
    // The stream was opened at its end, so the position is the file size.
    const std::streamoff size = in.tellg();
    if (size < 0) return std::nullopt;
    in.seekg(0);
    BglWords words(static_cast<std::size_t>(size) / 4);
    const auto bytes = static_cast<std::streamsize>(words.size() * 4);
    if (bytes > 0 && !in.read(reinterpret_cast<char*>(words.data()), bytes)) return std::nullopt;
    lf_toHostOrder(words);
    return words;
}

BglWords gf_bglWordsOf(std::string_view bytes) {
    BglWords words(bytes.size() / 4);
    if (!words.empty()) std::memcpy(words.data(), bytes.data(), words.size() * 4);
    lf_toHostOrder(words);
    return words;
}

std::uint32_t gf_bglWord(const BglWords& words, std::size_t index) {
    if (index >= words.size())
        throw std::out_of_range(fmt::format("BGL word {} lies outside the file of {} words", index, words.size()));
    return words[index];
}

float gf_bglFloat(const BglWords& words, std::size_t index) { return std::bit_cast<float>(gf_bglWord(words, index)); }

std::optional<BglRecordHeader> gf_bglRecordHeader(const BglWords& words, std::size_t index) {
    // The index is tested first because the unsigned subtraction would wrap for an index past the
    // end.
    if (index >= words.size() || words.size() - index < 2) return std::nullopt;
    const std::uint32_t first = words[index];
    const std::uint32_t second = words[index + 1];
    // The size straddles two words: 0x12340003 followed by 0xABCD0001 gives id 3 and size
    // 0x00011234, and the upper half of the second word is ignored.
    return BglRecordHeader{static_cast<std::uint16_t>(first & 0xFFFFu), (first >> 16) | ((second & 0xFFFFu) << 16)};
}

// Counts down from the north pole: 0 gives 90 and 268435456 gives 0.
double gf_bglLatitude(std::uint32_t value) { return 90.0 - value * latitudePerUnit; }

double gf_bglLongitude(std::uint32_t value) { return value * longitudePerUnit - 180.0; }
