// Decoding BGL airport records.
#include "airportparking/bgl_airport.h"

#include "airportparking/addon_airport_files.h"
#include "airportparking/airport_scan_log.h"
#include "airportparking/bgl_parking.h"
#include "foundation/log.h"
#include "foundation/text_conversion.h"
#include "foundation/text_helpers.h"
#include "platform/text/utf16.h"

#include <fmt/format.h>
#include <gsl/narrow>

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace {

// Turns one airport record into a link to an archived file or into a generated airport file. An
// airport that can be linked is finished at once. For others the subrecords are walked twice:
// first for the name, along with the altitude from the record's fixed part, then for helipads and
// parking spots, which the decoders append to the same AirportFile. Both walks step by each
// subrecord's own length and stop at a length of zero, at the end of the data or at the walk
// limit.
constexpr double feetPerMillimetre = 3.2808399 / 1000.0;
constexpr std::int32_t lowestAltitude = -20;     // feet
constexpr std::int32_t highestAltitude = 10000;  // feet
constexpr std::size_t longestName = 45;          // bytes
constexpr std::size_t olderFirstSubrecord = 14;  // words: byte 56
constexpr std::size_t newerFirstSubrecord = 15;  // words: byte 60

std::size_t lf_firstSubrecord(std::size_t index, bool newerLayout) {
    return index + (newerLayout ? newerFirstSubrecord : olderFirstSubrecord);
}

std::string lf_sizeWarning(const BglRecordHeader& header, std::size_t index) {
    return fmt::format("   Warning: decodeSizeAtBoundary returned {} at o3 = {}", header.size, index);
}

// Byte n of the file.
unsigned char lf_byte(const BglWords& words, std::size_t byte) {
    // The lowest byte of a word comes first: byte 6 is word 1 shifted right by 16 bits. There is
    // no bounds check, so callers must keep the byte inside the file.
    return static_cast<unsigned char>(words[byte / 4] >> (8 * (byte % 4)));
}

// Names come from any add-on: they reach files and log lines only as UTF-8 without controls.
std::string lf_nameText(std::string bytes) {
    // The conversion comes first because gf_printableText is to work on UTF-8, not on raw ANSI
    // bytes.
    if (!text::gf_isValidUtf8(bytes)) bytes = gf_ansiToUtf8(bytes);
    return gf_printableText(bytes);
}

}  // namespace

std::string gf_decodeAirportNAME(const BglWords& words, std::size_t index) {
    std::string name;
    try {
        const std::optional<BglRecordHeader> header = gf_bglRecordHeader(words, index);
        if (!header) return name;
        // The stated size includes the 6 bytes before the text: size 10 gives 4 bytes, size 100
        // gives 94, cut to 45. The signed type lets a size below 6 go negative and clamp to 0
        // instead of wrapping to a huge length.
        const auto stated = static_cast<std::int64_t>(header->size & 0xFFFFu) - 6;
        const auto length = static_cast<std::size_t>(std::clamp<std::int64_t>(stated, 0, longestName));
        if (length == 0) return name;
        // The text starts in the middle of a word: for index 10 it begins at byte 46, the third
        // byte of word 11.
        const std::size_t first = index * 4 + 6;
        // Compared before subtracting, since an unsigned difference would wrap when the text
        // starts beyond the end of the file.
        const std::size_t available = words.size() * 4 > first ? words.size() * 4 - first : 0;
        std::size_t taken = length;
        if (available < length) {
            gf_logLineFlush(fmt::format("! name blocks truncated at o3={}, available={}", index,
                                        words.size() > index + 1 ? words.size() - index - 1 : 0));
            taken = available;
        }
        name.reserve(taken);
        for (std::size_t i = 0; i < taken; ++i) name += static_cast<char>(lf_byte(words, first + i));
        while (!name.empty() && name.back() == '\0') name.pop_back();
        return lf_nameText(std::move(name));
    } catch (const std::exception&) {
        // A failure while reading the name is not passed on, so the airport's stands can still be
        // decoded.
        gf_logLine(std::string("lf_decodeAirportNAME") + " EXCEPTION");
        return name;
    }
}

AirportFile gf_decodeAirportBasics(std::size_t index, const BglWords& words, bool newerLayout,
                                   std::size_t lengthWords) {
    AirportFile airport;
    // Signed: airports below sea level have negative millimetres.
    const auto millimetres = static_cast<std::int32_t>(gf_bglWord(words, index + 5));
    // -3000 mm is -9.84 ft and gives -10, which is kept; 4000000 mm is about 13123 ft, which the
    // range check turns into 0. The limits themselves are kept.
    const auto feet = gsl::narrow<std::int32_t>(std::round(millimetres * feetPerMillimetre));
    airport.altitude = feet < lowestAltitude || feet > highestAltitude ? 0 : feet;

    const std::size_t end = index + lengthWords;
    std::size_t position = lf_firstSubrecord(index, newerLayout);
    for (std::size_t walked = 0; position < end; ++walked) {
        if (walked == bglWalkLimit) {
            gf_logError(
                "Error: Maximum loop iterations reached (3) \u2014 possible corrupt Airport Basic data or malformed "
                "input.");
            break;
        }
        const std::optional<BglRecordHeader> header = gf_bglRecordHeader(words, position);
        if (!header) break;
        // A length of zero would leave position where it is and repeat the same subrecord until
        // the walk limit.
        if (header->words() == 0) {
            gf_logError(lf_sizeWarning(*header, position));
            break;
        }
        if (header->id == bglNameId) {
            std::string text = gf_decodeAirportNAME(words, position);
            if (airport.airportName.empty())
                airport.airportName = std::move(text);
            else if (text != airport.airportName)
                airport.airportName.clear();
        }
        position += header->words();
    }
    return airport;
}

void gf_processAirportRecord(std::size_t index, const BglWords& words, bool newerLayout, std::size_t lengthWords,
                             const FixedCode<4>& icao, const std::filesystem::path& bglPath) {
    AirportFile airport;
    airport.icao = icao;
    std::int32_t archivedStands = 0;
    // Comes before any decoding, so a linked airport costs no walk. Nothing else in this function
    // sets airport.bglPath or airport.publisher, so the uses further down see what this call left
    // in them.
    if (gf_linkArchivedAirport(airport, archivedStands, bglPath)) return;
    AirportFile basics = gf_decodeAirportBasics(index, words, newerLayout, lengthWords);
    // Just these two fields are taken over; assigning the whole of basics would wipe the ICAO code
    // set above. The name must be in place before the walk, because the log line for a double
    // helipad shows it.
    airport.altitude = basics.altitude;
    airport.airportName = std::move(basics.airportName);

    std::vector<LatLon> helipadPositions;
    std::int32_t helipads = 0;
    // Lives as long as this one airport, so the same stand name may occur again at another
    // airport.
    StandNames usedNames;
    const std::uint16_t parkingId = newerLayout ? bglNewerTaxiwayParkingId : bglTaxiwayParkingId;
    const std::size_t end = index + lengthWords;
    std::size_t position = lf_firstSubrecord(index, newerLayout);
    for (std::size_t walked = 0; position < end; ++walked) {
        if (walked == bglWalkLimit) {
            gf_logError("Error: Maximum loop iterations reached (1) \u2014 possible corrupt SIA or malformed input");
            break;
        }
        const std::optional<BglRecordHeader> header = gf_bglRecordHeader(words, position);
        if (!header) {
            gf_logLineFlush(
                fmt::format("   Error: o3={} exceeded data buffer size ({}), aborting.", position, words.size()));
            break;
        }
        if (header->words() == 0) {
            if (header->id == bglNameId || header->id == bglHelipadId)
                gf_logError(lf_sizeWarning(*header, position));
            else
                gf_logLineFlush(lf_sizeWarning(*header, position));
            break;
        }
        if (header->id == bglHelipadId) {
            gf_decodeHelipad(position, words, airport, helipadPositions, helipads);
        } else if (header->id == parkingId) {
            gf_decodeTaxiwayParking(position, words, airport, usedNames, newerLayout, airport.bglPath);
            // The walk ends with the first parking subrecord of this layout, so helipads are
            // collected from the subrecords before it.
            break;
        }
        position += header->words();
    }

    // The count includes helipads as well as parking spots. With 12 archived stands and 15 found,
    // a line is logged; with equal counts there is none.
    const auto found = static_cast<std::int64_t>(airport.stands.size());
    if (airport.publisher != "simaddon" && archivedStands < found)
        gf_addScanLogLine(
            fmt::format("{} has {} parkpos while archived one has {}", icao.toString(), found, archivedStands));
    // Also reached when the walk broke off early: the stands decoded up to that point are still
    // handed on. An exception from a decoder skips it.
    gf_generateApf(airport, helipads);
}
