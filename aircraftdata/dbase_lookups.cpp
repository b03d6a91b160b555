// Look-ups on the dbase tables.
#include "aircraftdata/dbase_lookups.h"

#include "aircraftdata/category_sets.h"
#include "aircraftdata/code_pools.h"
#include "aircraftdata/dbase.h"
#include "foundation/log.h"
#include "foundation/random.h"
#include "foundation/text_conversion.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <numeric>
#include <stdexcept>

namespace {

// Answers questions about registrations, codes, publishers and airports from the process-wide
// dbase tables. The functions take no lock and rely on the tables having been installed
// beforehand; until then the searches find nothing. Registration searches depend on the records'
// byte order, and path searches compare text that lf_pathText has made from the path.
// gf_similarPrefixes is the exception among the readers, as it rewrites a stored list.
char lf_lowerByte(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool lf_containsNoCase(std::string_view path, std::string_view text) {
    if (text.empty()) return true;
    // Only the letters A to Z are folded, so the bytes of other UTF-8 characters must match
    // exactly.
    const auto found = std::search(path.begin(), path.end(), text.begin(), text.end(),
                                   [](char a, char b) { return lf_lowerByte(a) == lf_lowerByte(b); });
    return found != path.end();
}

bool lf_contains(std::string_view path, std::string_view text) {
    // The exact search is a quick first try; the second search alone would give the same answer.
    return path.find(text) != std::string_view::npos || lf_containsNoCase(path, text);
}

// Paths from a scan may hold bytes that are no valid text; they are then compared as they are.
std::string lf_pathText(const std::filesystem::path& path) {
    try {
        return path_to_utf8(path);
    } catch (const std::exception&) {
        return path.string();
    }
}

// Static, so that the reference gf_similarPrefixes returns stays valid.
const std::vector<std::string>& lf_noPrefixes() {
    static const std::vector<std::string> none;
    return none;
}

}  // namespace

std::vector<std::string> gf_registrationVariants(std::string_view registration) {
    std::vector<std::string> variants;
    // The order matters to gf_findRegistration, which stops at the first hit: for "DABYT" it tries
    // "DA-BYT", then "D-ABYT", then "DABYT".
    if (registration.size() > 4 && registration.front() != 'N' && registration.find('-') == std::string_view::npos) {
        variants.push_back(fmt::format("{}-{}", registration.substr(0, 2), registration.substr(2)));
        variants.push_back(fmt::format("{}-{}", registration.substr(0, 1), registration.substr(1)));
    }
    variants.emplace_back(registration);
    return variants;
}

std::optional<AircraftIdentity> gf_findRegistration(std::string_view registration) {
    if (registration.empty()) return std::nullopt;
    const std::vector<DbaseRecord>& records = gf_dbase().records;
    for (const std::string& variant : gf_registrationVariants(registration)) {
        // The binary search needs the records sorted by the same byte order as this comparison. It
        // returns the first record not below the variant, which may be a different registration,
        // hence the equality test after it.
        const auto found = std::lower_bound(
            records.begin(), records.end(), variant,
            [](const DbaseRecord& record, const std::string& key) { return record.registration < key; });
        if (found != records.end() && found->registration == variant) return found->identity;
    }
    return std::nullopt;
}

std::optional<std::string> gf_registrationInText(std::string_view text) {
    const Dbase& dbase = gf_dbase();
    // Every part of the text of one to five characters is a candidate; the records are sorted,
    // so the lowest record index among the hits is the first registration in their order.
    std::optional<std::size_t> first;
    for (std::size_t start = 0; start < text.size(); ++start) {
        // The limit of five must match the one used when shortRegistrations is built. For "ABC"
        // the parts are A, AB, ABC, B, BC and C, so the cost grows with the text and not with the
        // number of records.
        for (std::size_t length = 1; length <= 5 && start + length <= text.size(); ++length) {
            const auto found = dbase.shortRegistrations.find(text.substr(start, length));
            // Hits come in text order, not record order: after a hit on record 7, one on record 3
            // replaces it.
            if (found != dbase.shortRegistrations.end() && (!first || found->second < *first)) first = found->second;
        }
    }
    if (!first) return std::nullopt;
    return dbase.records[*first].registration;
}

AircraftCategory gf_modelCodeCategory(std::string_view modelCode) {
    return gf_modelCategory(gf_internModel(modelCode));
}

bool gf_isKnownModel(std::string_view modelCode) {
    return !modelCode.empty() && gf_dbase().knownModelCodes.contains(modelCode);
}

bool gf_isKnownAirline(std::string_view airlineCode) {
    return !airlineCode.empty() && gf_dbase().knownAirlineCodes.contains(airlineCode);
}

const std::vector<std::string>& gf_similarPrefixes(std::string_view code) {
    auto& prefixes = gf_mutableDbase().similarPrefixes;
    // The map hashes std::string only, so the view has to be copied for the look-up.
    const auto found = prefixes.find(std::string(code));
    if (found == prefixes.end()) return lf_noPrefixes();
    std::vector<std::string>& list = found->second;
    if (list.size() >= 2) {
        // The shared random helper orders ids; the list follows the order it draws.
        std::vector<std::uint16_t> order(list.size());
        std::iota(order.begin(), order.end(), std::uint16_t{0});
        gf_shuffle(order);
        std::vector<std::string> shuffled;
        shuffled.reserve(list.size());
        // Moving empties the old entries, so each index may occur only once in the order. With the
        // order 2, 0, 1 the list A, B, C becomes C, A, B.
        for (const std::uint16_t index : order) shuffled.push_back(std::move(list[index]));
        // The vector stays in the map, so a reference to it from an earlier call remains valid but
        // shows the new order; references and iterators to its elements do not survive.
        list = std::move(shuffled);
    }
    return list;
}

std::optional<std::string> gf_publisherOfPath(const std::filesystem::path& path) {
    const std::string text = lf_pathText(path);
    // Group order decides when a path contains names of several publishers; a longer or later
    // match in the path has no precedence.
    for (const std::vector<std::string>& group : gf_dbase().publisherGroups) {
        for (const std::string& name : group) {
            // Empty names are dropped when the dbase is read; a stray one must not match all.
            if (!name.empty() && lf_contains(text, name)) return group.front();
        }
    }
    return std::nullopt;
}

std::string gf_publisherFromFilename(const std::filesystem::path& path,
                                     const std::function<void(std::string_view)>& scanLogLine) {
    // Tested before the publisher groups, so this result wins even if the path also contains a
    // listed publisher's name.
    if (lf_contains(lf_pathText(path), "ORBX")) {
        // Calling an empty std::function would throw, so the log line is optional.
        if (scanLogLine) scanLogLine(fmt::format("from filename => publisher {}", "simaddon"));
        return "simaddon";
    }
    return gf_publisherOfPath(path).value_or(std::string());
}

bool ThirdPartyAirportTest::operator()(std::string_view airportText) const {
    // The length is checked first because std::equal would otherwise read past a shorter text.
    if (airportText.size() < icao.bytes.size() ||
        !std::equal(icao.bytes.begin(), icao.bytes.end(), airportText.begin()))
        return false;
    const std::string_view rest = airportText.substr(icao.bytes.size());
    int number = 0;
    // For the code EGLL, "EGLL12" leaves "12" and stores 12. "EGLL" leaves nothing to parse, and a
    // number too large for an int fails as well; both go to the log branch.
    const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), number);
    if (error == std::errc{}) {
        *stands = number;
    } else {
        gf_logError(fmt::format("{} {} {} {}", publisher, icao.isEmpty() ? std::string("    ") : icao.toString(),
                                airportText, "invalid number"));
    }
    return true;
}

// The test keeps a view of the publisher and a pointer to stands, so both must outlive it.
ThirdPartyAirportTest matchThirdPartyAirport(std::string_view publisher, FixedCode<4> icao, int& stands) {
    return {publisher, icao, &stands};
}
