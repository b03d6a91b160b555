// The header, the section table and the walk over the airport records of a BGL file.
#include "airportparking/bgl_file.h"

#include "aircraftdata/scan_reports.h"
#include "airportparking/bgl_airport.h"
#include "airportparking/bgl_ident.h"
#include "foundation/log.h"

#include <fmt/format.h>

#include <array>
#include <cstdint>
#include <fstream>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr std::size_t headerWords = 14;  // 56 bytes
constexpr std::uint32_t headerBytes = 56;
constexpr std::size_t sectionWords = 5;
constexpr std::size_t smallestFileWords = 15;  // a file of 59 bytes or fewer holds nothing
constexpr std::uint32_t airportSection = 3;
// Sections whose subsection headers are 20 bytes long hold no airports the scan reads.
constexpr std::uint32_t longSubsectionHeaders = 0x10000;
constexpr std::size_t identWord = 10;
constexpr std::size_t sectionsPerRead = 1024;

std::uint32_t lf_littleEndian(const unsigned char* bytes) {
    return bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) | (static_cast<std::uint32_t>(bytes[3]) << 24);
}

bool lf_isAirportRecord(std::uint16_t id) { return id == bglAirportId || id == bglNewerAirportId; }

// The records from word `index` on through the file, until a size of 0, the end of the file or
// the walk limit.
void lf_walkRecords(std::size_t index, const BglWords& words, const fs::path& path) {
    for (std::size_t walked = 0;; ++walked) {
        if (walked == bglWalkLimit) {
            gf_logError("Error: Maximum loop iterations reached (2) \u2014 possible corrupt BGL or malformed input.");
            return;
        }
        const std::optional<BglRecordHeader> header = gf_bglRecordHeader(words, index);
        if (!header) return;
        // A record shorter than a word would keep the walk in place.
        if (header->words() == 0) {
            if (lf_isAirportRecord(header->id))
                gf_logError(
                    fmt::format("   Warning: decodeSizeAtBoundary returned {} at o2 = {}", header->size, index));
            return;
        }
        if (lf_isAirportRecord(header->id) && index + identWord < words.size()) {
            const IcaoIdent ident = gf_decodeIcaoIdent(words[index + identWord]);
            if (ident.supported)
                gf_processAirportRecord(index, words, header->id == bglNewerAirportId, header->words(),
                                        FixedCode<4>(ident.text), path);
        }
        index += header->words();
    }
}

}  // namespace

bool gf_hasAirportSection(std::istream& in, std::uintmax_t size) {
    if (size <= headerBytes) return false;
    std::array<unsigned char, headerBytes> header{};
    if (!in.read(reinterpret_cast<char*>(header.data()), header.size())) return false;
    const std::uint32_t count = lf_littleEndian(header.data() + 20);
    if ((size - headerBytes) / (sectionWords * 4) < count) return false;
    std::vector<unsigned char> table;
    for (std::uint32_t done = 0; done < count;) {
        const auto batch = static_cast<std::uint32_t>(std::min<std::uintmax_t>(count - done, sectionsPerRead));
        table.resize(std::size_t{batch} * sectionWords * 4);
        if (!in.read(reinterpret_cast<char*>(table.data()), static_cast<std::streamsize>(table.size()))) return false;
        for (std::uint32_t i = 0; i < batch; ++i)
            if (lf_littleEndian(table.data() + std::size_t{i} * sectionWords * 4) == airportSection) return true;
        done += batch;
    }
    return false;
}

bool gf_hasAirportSection(const fs::path& path) {
    // The size from the open file: the scan tests every BGL file, so no second look-up of the path.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) return false;
    const std::streamoff size = in.tellg();
    if (size < 0 || !in.seekg(0)) return false;
    return gf_hasAirportSection(in, static_cast<std::uintmax_t>(size));
}

void gf_processBglWords(const BglWords& words, const fs::path& path) {
    if (words.size() < smallestFileWords || words[1] != headerBytes) return;
    const std::uint32_t sections = words[5];
    if (sections == 0 || (words.size() - headerWords) / sectionWords < sections) return;
    for (std::uint32_t i = 0; i < sections; ++i) {
        const std::size_t section = headerWords + std::size_t{i} * sectionWords;
        if (words[section] != airportSection || (words[section + 1] & longSubsectionHeaders) != 0 ||
            words[section + 2] == 0)
            continue;
        // Only the first subsection is read: its header's word 2 is where its records begin.
        const std::size_t recordsWord = words[section + 3] / 4 + 2;
        if (recordsWord >= words.size()) continue;
        const std::size_t firstRecord = words[recordsWord] / 4;
        if (firstRecord < words.size()) lf_walkRecords(firstRecord, words, path);
    }
}

void gf_processBGLfile(const fs::path& path) {
    try {
        const std::optional<BglWords> words = gf_readBglWords(path);
        if (words) gf_processBglWords(*words, path);
    } catch (const std::exception& exception) {
        gf_logError(fmt::format("Exception in lf_processBGLfile (std::ex): {} \u2014 {}", gf_logPathText(path),
                                exception.what()));
        throw;
    } catch (...) {
        gf_logError(fmt::format("Exception in lf_processBGLfile: {}", gf_logPathText(path)));
        throw;
    }
}
