// Reading "dbase.xml": the sections in their fixed order, each into its table.
#include "aircraftdata/dbase_reader.h"

#include "aircraftdata/category_sets.h"
#include "aircraftdata/code_pools.h"
#include "aircraftdata/data_file_decrypt.h"
#include "aircraftdata/dbase.h"
#include "aircraftdata/wingspan_table.h"
#include "foundation/log.h"
#include "foundation/text_conversion.h"
#include "foundation/text_helpers.h"
#include "foundation/user_error.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>

namespace {

constexpr std::size_t recordReserve = 65536;
constexpr double metersPerNauticalMile = 1852.0;

pugi::xml_node lf_root(const pugi::xml_document& document) {
    const pugi::xml_node root = document.child("root");
    if (!root) throw vel::gf_userError(vel::user_error::xmlRootMissing, "root");
    return root;
}

// A required section: every non-empty, trimmed part of the comma lists of the attribute.
CodeSet lf_readStringSet(const pugi::xml_document& document, const char* section, const char* element,
                         const char* attribute) {
    const pugi::xml_node node = lf_root(document).child(section);
    if (!node) throw vel::gf_userError(vel::user_error::missingSection, section);
    CodeSet codes;
    for (const pugi::xml_node item : node.children(element)) {
        const std::string_view text = item.attribute(attribute).value();
        if (text.empty()) continue;
        for (std::string& part : gf_splitComma(text))
            if (!part.empty()) codes.insert(std::move(part));
    }
    if (codes.empty()) throw vel::gf_userError(vel::user_error::emptyXmlAttribute, section, element, attribute);
    return codes;
}

std::set<std::uint16_t> lf_modelIds(const CodeSet& codes) {
    std::set<std::uint16_t> ids;
    for (const std::string& code : codes) ids.insert(gf_internModel(code));
    return ids;
}

// One sorted group per element of an optional group section. A stray comma would leave an
// empty code, which stands for every aircraft and livery without a model.
CodeGroups lf_readGroups(pugi::xml_node section, const char* element) {
    CodeGroups groups;
    groups.reserve(64);
    for (const pugi::xml_node item : section.children(element)) {
        const std::string_view text = item.attribute("types").value();
        std::vector<std::string> group = gf_splitComma(text);
        if (std::erase(group, std::string()) > 0)
            gf_logError(fmt::format("{} types '{}' hold an empty code, dropped", section.name(), text));
        std::sort(group.begin(), group.end());
        groups.push_back(std::move(group));
    }
    return groups;
}

std::string lf_joinComma(const std::vector<std::string>& codes) {
    std::string joined;
    for (const std::string& code : codes) {
        if (!joined.empty()) joined += ',';
        joined += code;
    }
    return joined;
}

// A code in several groups keeps the group whose other codes, joined with commas, sort first,
// so the choice does not depend on the order of the file's elements.
void lf_buildSimilarPrefixes(Dbase& dbase) {
    std::unordered_map<std::string, std::string> chosenKey;
    for (const std::vector<std::string>& group : dbase.prefixGroups) {
        if (group.size() < 2) continue;
        for (std::size_t i = 0; i < group.size(); ++i) {
            std::vector<std::string> others;
            others.reserve(group.size() - 1);
            for (std::size_t j = 0; j < group.size(); ++j)
                if (j != i) others.push_back(group[j]);
            std::string key = lf_joinComma(others);
            const auto known = chosenKey.find(group[i]);
            if (known != chosenKey.end() && known->second <= key) continue;
            chosenKey[group[i]] = std::move(key);
            dbase.similarPrefixes[group[i]] = std::move(others);
        }
    }
}

// A stray comma would leave an empty name, which every path contains.
CodeGroups lf_readPublishers(pugi::xml_node section) {
    CodeSet texts;
    for (const pugi::xml_node item : section.children("pub")) texts.insert(item.attribute("names").value());
    CodeGroups groups;
    groups.reserve(640);
    for (const std::string& text : texts) {
        std::vector<std::string> names;
        bool emptyName = false;
        for (std::string& name : gf_splitComma(text)) {
            if (name.empty())
                emptyName = true;
            else
                names.push_back(std::move(name));
        }
        if (emptyName) gf_logError(fmt::format("publisher names '{}' hold an empty name, skipped", text));
        if (!names.empty()) groups.push_back(std::move(names));
    }
    return groups;
}

void lf_fillHalfWingspan(const std::string& modelCode, double halfSpanNm) {
    gf_setHalfWingspan(gf_internModel(modelCode), halfSpanNm);
}

void lf_readWingspans(pugi::xml_node section, const Dbase& dbase) {
    // One look-up per element: a hash of the known codes is quicker than the ordered set.
    std::unordered_set<std::string_view> known;
    known.reserve(dbase.knownModelCodes.size());
    for (const std::string& code : dbase.knownModelCodes) known.insert(code);
    for (const pugi::xml_node item : section.children("wingspan")) {
        const std::string_view type = item.attribute("type").value();
        if (!known.contains(type)) {
            gf_logError(fmt::format("wingspan model {} is not valid, skipped", type));
            continue;
        }
        // An infinite span would become the largest half span that the user aircraft's checks use.
        const double meters = item.attribute("meters").as_double();
        if (!std::isfinite(meters)) {
            gf_logError(fmt::format("wingspan of model {} is {}, skipped", type, meters));
            continue;
        }
        gf_addWingspan(type, meters * 0.5 / metersPerNauticalMile);
    }
    for (const auto& [code, halfSpan] : gf_wingspanTable().byCode) lf_fillHalfWingspan(code, halfSpan);
}

void lf_readFixes(pugi::xml_node section, Dbase& dbase) {
    for (const pugi::xml_node item : section.children("fx")) {
        const std::string_view wrong = item.attribute("wro").value();
        const std::string_view correct = item.attribute("cor").value();
        if (correct.empty() || !dbase.knownModelCodes.contains(correct)) {
            gf_logError(fmt::format("wrong fix {} -> {}, the latter is not valid", wrong, correct));
            continue;
        }
        if (!dbase.modelFixMap.emplace(std::string(wrong), std::string(correct)).second)
            gf_logError(fmt::format("wrong part of fix: '{}', already exists, skipped", wrong));
    }
    gf_logLine(fmt::format("{:5} fixes", dbase.modelFixMap.size()));
}

std::vector<ThirdPartyEntry> lf_readThirdParties(pugi::xml_node section) {
    std::vector<ThirdPartyEntry> entries;
    entries.reserve(200);
    for (const pugi::xml_node item : section.children("thirdpartieP3D"))
        entries.push_back({item.attribute("pub").value(), gf_splitComma(item.attribute("arpts").value())});
    return entries;
}

constexpr std::size_t packedBytes = 8;

// A text of the document with its first eight bytes packed big-endian, so that packed heads
// compare as the texts' beginnings do; found in one pass over the bytes.
struct PackedText {
    std::uint64_t head = 0;
    const char* text = "";
    std::uint32_t length = 0;

    std::string_view view() const { return {text, length}; }
};

PackedText lf_packText(const char* text) {
    PackedText packed;
    packed.text = text;
    std::size_t length = 0;
    for (; length < packedBytes && text[length] != 0; ++length)
        packed.head |= std::uint64_t{static_cast<unsigned char>(text[length])} << (8 * (packedBytes - 1 - length));
    while (text[length] != 0) ++length;
    packed.length = static_cast<std::uint32_t>(length);
    return packed;
}

// As the XML library reads a boolean: true when the text starts with 1, t, T, y or Y.
bool lf_xmlTrue(const char* text) {
    const char first = text[0];
    return first == '1' || first == 't' || first == 'T' || first == 'y' || first == 'Y';
}

// A record while the section is read: its registration still in the document.
struct RawRecord {
    PackedText registration;
    AircraftIdentity identity;
};

// What the sort moves: the packed head, the identity and the length travel with the key, so
// that registrations of up to eight bytes (nearly all) are built again from the key alone
// instead of from the document, whose texts lie in file order, not in sorted order.
struct SortKey {
    std::uint64_t head;
    AircraftIdentity identity;
    std::uint32_t index;
    std::uint32_t length;
};

// Least significant digit first, one stable counting pass per 16 bits of the heads; a digit
// that is the same in every head (the unused tail of short registrations) costs no pass.
void lf_radixSortHeads(std::vector<SortKey>& keys) {
    constexpr int digitBits = 16;
    constexpr std::uint64_t digitMask = (std::uint64_t{1} << digitBits) - 1;
    std::vector<SortKey> buffer(keys.size());
    std::vector<std::uint32_t> starts(digitMask + 2);
    for (int shift = 0; shift < 64; shift += digitBits) {
        std::fill(starts.begin(), starts.end(), 0);
        for (const SortKey& key : keys) ++starts[((key.head >> shift) & digitMask) + 1];
        if (std::find(starts.begin(), starts.end(), keys.size()) != starts.end()) continue;
        for (std::size_t i = 1; i < starts.size(); ++i) starts[i] += starts[i - 1];
        for (const SortKey& key : keys) buffer[starts[(key.head >> shift) & digitMask]++] = key;
        keys.swap(buffer);
    }
}

std::string lf_unpackHead(std::uint64_t head, std::uint32_t length) {
    std::array<char, packedBytes> bytes;
    for (std::size_t i = 0; i < packedBytes; ++i) bytes[i] = static_cast<char>(head >> (8 * (packedBytes - 1 - i)));
    return std::string(bytes.data(), length);
}

// Sorts by registration (byte order) and keeps one record of each registration. Packed heads
// compare as the first eight bytes do; only runs of equal heads need the rest of the texts.
std::vector<DbaseRecord> lf_sortDbaseRecords(const std::vector<RawRecord>& raw) {
    std::vector<SortKey> keys;
    keys.reserve(raw.size());
    for (std::size_t i = 0; i < raw.size(); ++i)
        keys.push_back(
            {raw[i].registration.head, raw[i].identity, static_cast<std::uint32_t>(i), raw[i].registration.length});
    lf_radixSortHeads(keys);
    const auto textOf = [&raw](const SortKey& key) { return raw[key.index].registration.view(); };
    for (auto run = keys.begin(); run != keys.end();) {
        const auto runEnd = std::find_if(run, keys.end(), [&](const SortKey& key) { return key.head != run->head; });
        // Equal heads: a shorter text of at most eight bytes is a prefix of the others.
        if (runEnd - run > 1)
            std::sort(run, runEnd, [&](const SortKey& a, const SortKey& b) {
                if (a.length <= packedBytes || b.length <= packedBytes) return a.length < b.length;
                return textOf(a) < textOf(b);
            });
        run = runEnd;
    }

    std::vector<DbaseRecord> records;
    records.reserve(std::max(raw.size(), recordReserve));
    const SortKey* previous = nullptr;
    for (const SortKey& key : keys) {
        const bool packed = key.length <= packedBytes;
        if (previous && previous->head == key.head && previous->length == key.length &&
            (packed || textOf(*previous) == textOf(key)))
            continue;
        records.push_back({packed ? lf_unpackHead(key.head, key.length) : std::string(textOf(key)), key.identity});
        previous = &key;
    }
    return records;
}

// The section repeats a few hundred codes tens of thousands of times; a lock-free cache in
// front of the pool keeps that cheap. Codes of up to eight bytes are keyed by their packed bytes.
class InternCache {
public:
    explicit InternCache(std::uint16_t (*intern)(std::string_view)) : intern_(intern), slots_(1024) {}

    std::uint16_t operator()(const PackedText& code) {
        if (code.length > packedBytes) return intern_(code.view());
        const std::uint64_t key = code.head;
        Slot& slot = find(key);
        if (!slot.used) {
            slot = {key, intern_(code.view()), true};
            if (++used_ * 2 > slots_.size()) grow();
            return find(key).id;
        }
        return slot.id;
    }

private:
    // Open addressing with linear probing: at most half full, so a probe ends quickly.
    struct Slot {
        std::uint64_t key = 0;
        std::uint16_t id = 0;
        bool used = false;
    };

    Slot& find(std::uint64_t key) {
        // The product's top bits depend on every byte of the key; its low bits would not.
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t i = (key * 0x9E3779B97F4A7C15ull) >> (64 - std::bit_width(mask));; i = (i + 1) & mask)
            if (!slots_[i].used || slots_[i].key == key) return slots_[i];
    }

    void grow() {
        std::vector<Slot> old(slots_.size() * 2);
        old.swap(slots_);
        for (const Slot& slot : old)
            if (slot.used) find(slot.key) = slot;
    }

    std::uint16_t (*intern_)(std::string_view);
    std::vector<Slot> slots_;
    std::size_t used_ = 0;
};

// An empty registration would sort first and stand for every aircraft without one.
std::vector<DbaseRecord> lf_readRecords(pugi::xml_node section) {
    std::vector<RawRecord> raw;
    raw.reserve(recordReserve);
    InternCache airline(gf_internAirline);
    InternCache model(gf_internModel);
    std::size_t withoutRegistration = 0;
    // The section is the bulk of the file: one pass over its elements and their attributes,
    // names compared by their single letter.
    for (pugi::xml_node item = section.first_child(); item; item = item.next_sibling()) {
        const char* element = item.name();
        if (element[0] != 'd' || element[1] != 0) continue;
        const char* registration = nullptr;
        const char* airlineCode = nullptr;
        const char* operatorCode = nullptr;
        const char* modelCode = nullptr;
        const char* cargo = nullptr;
        for (pugi::xml_attribute attribute = item.first_attribute(); attribute;
             attribute = attribute.next_attribute()) {
            const char* name = attribute.name();
            if (name[0] == 0 || name[1] != 0) continue;
            const char** slot = nullptr;
            switch (name[0]) {
                case 'r':
                    slot = &registration;
                    break;
                case 'a':
                    slot = &airlineCode;
                    break;
                case 'o':
                    slot = &operatorCode;
                    break;
                case 'm':
                    slot = &modelCode;
                    break;
                case 'c':
                    slot = &cargo;
                    break;
                default:
                    break;
            }
            // The first of a repeated attribute counts, as a search by name finds it.
            if (slot && *slot == nullptr) *slot = attribute.value();
        }
        if (registration == nullptr || registration[0] == 0) {
            ++withoutRegistration;
            continue;
        }
        AircraftIdentity identity;
        identity.airlineId = airline(lf_packText(airlineCode ? airlineCode : ""));
        identity.operatorId = airline(lf_packText(operatorCode ? operatorCode : ""));
        identity.modelId = model(lf_packText(modelCode ? modelCode : ""));
        identity.cargo = cargo && lf_xmlTrue(cargo) ? 1 : 0;
        identity.fromDbase = 1;
        raw.push_back({lf_packText(registration), identity});
    }
    if (withoutRegistration > 0)
        gf_logError(fmt::format("{} dbase record{} without registration skipped", withoutRegistration,
                                gf_plural(static_cast<std::int64_t>(withoutRegistration))));
    return lf_sortDbaseRecords(raw);
}

}  // namespace

void gf_readDbaseDocument(const pugi::xml_document& document) {
    Dbase dbase;
    const pugi::xml_node root = lf_root(document);

    dbase.knownModelCodes = lf_readStringSet(document, "aircrafts", "aircraft", "types");
    gf_logLine(fmt::format("\n{:5} ICAO model codes", dbase.knownModelCodes.size()));
    const CodeSet cargoTypes = lf_readStringSet(document, "cargo_types", "cargo_type", "types");

    // The dbase's own codes take the first ids, in the same order in every run.
    gf_internModel("");
    for (const std::string& code : dbase.knownModelCodes) gf_internModel(code);
    gf_enableModelFixes();
    for (const std::string& code : cargoTypes) gf_internModel(code);

    const CodeSet heavy = lf_readStringSet(document, "heavy", "hvy", "types");
    const CodeSet large = lf_readStringSet(document, "large", "lar", "types");
    const CodeSet buzjets = lf_readStringSet(document, "buzjet", "bzj", "types");
    const CodeSet highPerf = lf_readStringSet(document, "high_performance", "hpf", "types");
    const CodeSet rotorcraft = lf_readStringSet(document, "rotorcraft", "rot", "types");
    CategorySets categories;
    categories.heavy = lf_modelIds(heavy);
    categories.large = lf_modelIds(large);
    categories.buzjets = lf_modelIds(buzjets);
    categories.highPerf = lf_modelIds(highPerf);
    categories.rotorcraft = lf_modelIds(rotorcraft);

    if (const pugi::xml_node section = root.child("similar_types"))
        dbase.similarTypeGroups = lf_readGroups(section, "similar");
    if (const pugi::xml_node section = root.child("prefixes")) dbase.prefixGroups = lf_readGroups(section, "similar");
    gf_logLineFlush(fmt::format("{:5} prefixes", dbase.prefixGroups.size()));
    lf_buildSimilarPrefixes(dbase);

    dbase.knownAirlineCodes = lf_readStringSet(document, "ICAO_airlines", "ICAO", "codes");
    gf_logLine(fmt::format("{:5} ICAO airline codes", dbase.knownAirlineCodes.size()));
    const CodeSet cargoOperators = lf_readStringSet(document, "cargo_operators", "ICAO", "codes");
    gf_logLine(fmt::format("{:5} cargo operators", cargoOperators.size()));
    gf_internAirline("");
    for (const std::string& code : dbase.knownAirlineCodes) gf_internAirline(code);
    for (const std::string& code : cargoOperators) gf_internAirline(code);

    if (const pugi::xml_node section = root.child("publishers")) dbase.publisherGroups = lf_readPublishers(section);
    gf_logLine(fmt::format("{:5} publishers", dbase.publisherGroups.size()));

    gf_resetWingspanTable();
    if (const pugi::xml_node section = root.child("wingspans")) lf_readWingspans(section, dbase);

    if (const pugi::xml_node section = root.child("fixes")) {
        lf_readFixes(section, dbase);
        gf_setModelFixes(dbase.modelFixMap);
    }

    dbase.simaddonAirports = lf_readStringSet(document, "simaddonsP3D", "simaddonP3D", "arpts");
    if (const pugi::xml_node section = root.child("thirdpartiesP3D"))
        dbase.thirdPartyAirports = lf_readThirdParties(section);
    if (const pugi::xml_node section = root.child("dbase")) dbase.records = lf_readRecords(section);

    gf_logLineFlush(fmt::format("{:5} dbase records read", dbase.records.size()));
    gf_setCategorySets(std::move(categories));
    gf_setDbase(std::move(dbase));
}

bool gf_readDbase() {
    const DataFilePaths& paths = gf_dataFilePaths();
    return gf_readDbaseFrom(paths.dbaseEnc, paths.dbaseXml);
}

bool gf_readDbaseFrom(const std::filesystem::path& encrypted, const std::filesystem::path& plain) {
    if (!std::filesystem::exists(encrypted))
        throw std::runtime_error(fmt::format("{} not available", path_to_utf8(encrypted)));
    if (!gf_streamDecrypt(encrypted, plain))
        throw std::runtime_error(fmt::format("{} stream decrypt failed", path_to_utf8(encrypted)));

    pugi::xml_document document;
    const pugi::xml_parse_result parsed = document.load_file(plain.c_str());
    if (!parsed) {
        gf_logError(fmt::format("'{}' not read because of {}", path_to_utf8(plain), parsed.description()));
        gf_removeIfExists(plain);
        return false;
    }
    // A user error leaves the plain file for the clean-up at closing or at the next start.
    gf_readDbaseDocument(document);
    gf_removeIfExists(plain);
    return true;
}
