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
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <set>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

constexpr std::size_t recordReserve = 65536;
constexpr double metersPerNauticalMile = 1852.0;
constexpr std::size_t packedBytes = 8;

// A text of the document with its first eight bytes packed big-endian, so that packed heads
// compare as the texts' beginnings do. Texts of the document hold no NUL byte, so head and
// length tell every text of up to eight bytes from every other.
struct PackedText {
    std::uint64_t head = 0;
    const char* text = "";
    std::uint32_t length = 0;

    std::string_view view() const { return {text, length}; }
    // What the head leaves out.
    std::string_view rest() const { return view().substr(std::min<std::size_t>(length, packedBytes)); }
};

bool operator<(const PackedText& a, const PackedText& b) {
    return a.head != b.head ? a.head < b.head : a.rest() < b.rest();
}

bool operator==(const PackedText& a, const PackedText& b) {
    return a.head == b.head && a.length == b.length && (a.length <= packedBytes || a.rest() == b.rest());
}

// The head of a text of the given length, read in a few loads that never leave the text and
// branch only on the length's class (one to three bytes, four to seven, eight or more).
inline std::uint64_t lf_headOf(const char* text, std::size_t length) {
    const auto byte = [text](std::size_t i) { return std::uint64_t{static_cast<unsigned char>(text[i])}; };
    const auto bigEndian32 = [&byte](std::size_t at) {
        return byte(at) << 24 | byte(at + 1) << 16 | byte(at + 2) << 8 | byte(at + 3);
    };
    if (length >= packedBytes) return bigEndian32(0) << 32 | bigEndian32(4);
    if (length >= 4) return bigEndian32(0) << 32 | bigEndian32(length - 4) << (64 - 8 * length);
    if (length == 0) return 0;
    // The first, the middle and the last byte cover every text of one to three bytes.
    const std::size_t middle = length / 2;
    return byte(0) << 56 | byte(middle) << (56 - 8 * middle) | byte(length - 1) << (64 - 8 * length);
}

// A NUL-terminated text of the document, a byte at a time up to the NUL: the cheapest way for
// codes, whose lengths mostly repeat from one to the next, so that the loop's end is foreseen.
inline PackedText lf_packCode(const char* text) {
    const auto byte = [text](std::size_t i) { return std::uint64_t{static_cast<unsigned char>(text[i])}; };
    std::uint64_t head = 0;
    std::uint32_t length = 0;
    for (; length < packedBytes && byte(length) != 0; ++length) head |= byte(length) << (56 - 8 * length);
    if (length == packedBytes) length += static_cast<std::uint32_t>(std::strlen(text + packedBytes));
    return {head, text, length};
}

// The same for texts whose lengths vary from one to the next, as registrations do: their
// length first, then the head by its class, so that no loop end is mispredicted.
inline PackedText lf_packText(const char* text) {
    const std::size_t length = std::strlen(text);
    return {lf_headOf(text, length), text, static_cast<std::uint32_t>(length)};
}

PackedText lf_packView(std::string_view text) {
    return {lf_headOf(text.data(), text.size()), text.data(), static_cast<std::uint32_t>(text.size())};
}

// Code texts -> pool ids, for the codes this reading has interned or looked up. The dbase
// section repeats a few thousand codes tens of thousands of times; the pools' own look-up
// takes a lock and hashes a text each time, this flat table does neither.
class CodeIds {
public:
    CodeIds() : slots_(4096), texts_(4096) {}

    // The id of the code; nothing when this reading has not met it.
    std::optional<std::uint16_t> find(const PackedText& code) const {
        const std::size_t slot = slotOf(code);
        if (!slots_[slot].used) return std::nullopt;
        return slots_[slot].id;
    }

    // The code's place among the known model codes, -1 for other codes and for unmet ones.
    std::int32_t knownRank(const PackedText& code) const {
        const std::size_t slot = slotOf(code);
        return slots_[slot].used ? texts_[slot].knownRank : -1;
    }

    // For a code not in the table yet.
    void insert(const PackedText& code, std::uint16_t id, std::int32_t knownRank = -1) {
        fill(slotOf(code), code, id, knownRank);
    }

    // The code's id; a code not seen before is interned (the model pool applies its fixes)
    // and remembered under the text it was given.
    std::uint16_t intern(const PackedText& code, std::uint16_t (*internInPool)(std::string_view)) {
        // Most codes are found at the first probe; this part is small enough to be inlined.
        if (code.length <= packedBytes) {
            const Slot& first = slots_[firstSlot(code.head)];
            if (first.used && first.head == code.head && first.length == code.length) return first.id;
        }
        return internAfterProbes(code, internInPool);
    }

private:
    // Cold, so that the hot part above stays small enough to be inlined where it is called.
    [[gnu::cold]] std::uint16_t internAfterProbes(const PackedText& code,
                                                  std::uint16_t (*internInPool)(std::string_view)) {
        const std::size_t slot = slotOf(code);
        if (slots_[slot].used) return slots_[slot].id;
        const std::uint16_t id = internInPool(code.view());
        fill(slot, code, id, -1);
        return id;
    }

    // What a probe compares, kept small so that the table stays in the cache; a text of up to
    // eight bytes is whole in its head.
    struct Slot {
        std::uint64_t head = 0;
        std::uint32_t length = 0;
        std::uint16_t id = 0;
        bool used = false;
    };
    struct SlotText {
        const char* text = nullptr;
        std::int32_t knownRank = -1;
    };

    // Open addressing with linear probing, at most half full.
    std::size_t slotOf(const PackedText& code) const {
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t i = firstSlot(code.length <= packedBytes ? code.head : hashLongText(code));;
             i = (i + 1) & mask) {
            const Slot& slot = slots_[i];
            if (!slot.used) return i;
            if (slot.head == code.head && slot.length == code.length &&
                (code.length <= packedBytes || restMatches(i, code)))
                return i;
        }
    }

    // The product's top bits depend on every byte of the key; its low bits would not.
    std::size_t firstSlot(std::uint64_t hash) const { return (hash * 0x9E3779B97F4A7C15ull) >> shift_; }

    bool restMatches(std::size_t slot, const PackedText& code) const {
        return PackedText{slots_[slot].head, texts_[slot].text, slots_[slot].length}.rest() == code.rest();
    }

    void fill(std::size_t slot, const PackedText& code, std::uint16_t id, std::int32_t knownRank) {
        slots_[slot] = {code.head, code.length, id, true};
        texts_[slot] = {code.text, knownRank};
        if (++used_ * 2 > slots_.size()) grow();
    }

    void grow() {
        std::vector<Slot> oldSlots(slots_.size() * 2);
        std::vector<SlotText> oldTexts(texts_.size() * 2);
        oldSlots.swap(slots_);
        oldTexts.swap(texts_);
        --shift_;
        for (std::size_t i = 0; i < oldSlots.size(); ++i) {
            if (!oldSlots[i].used) continue;
            const std::size_t slot = slotOf({oldSlots[i].head, oldTexts[i].text, oldSlots[i].length});
            slots_[slot] = oldSlots[i];
            texts_[slot] = oldTexts[i];
        }
    }

    // The hash of a text longer than a head takes every byte, so that codes which share their
    // first eight bytes do not pile up in one run of slots.
    static std::uint64_t hashLongText(const PackedText& code) {
        std::uint64_t hash = code.head ^ code.length;
        for (const char byte : code.rest()) hash = (hash ^ static_cast<unsigned char>(byte)) * 0x100000001B3ull;
        return hash;
    }

    std::vector<Slot> slots_;
    std::vector<SlotText> texts_;
    int shift_ = 64 - 12;  // 64 less the bits of a slot's index
    std::size_t used_ = 0;
};

// Codes of a section in ascending byte order, each once; they view the document's texts.
using CodeList = std::vector<PackedText>;

pugi::xml_node lf_root(const pugi::xml_document& document) {
    const pugi::xml_node root = document.child("root");
    if (!root) throw vel::gf_userError(vel::user_error::xmlRootMissing, "root");
    return root;
}

bool lf_isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// A required section: every non-empty part of the comma lists of the attribute, trimmed of
// blanks, tabs, carriage returns and line feeds.
CodeList lf_readStringSet(const pugi::xml_document& document, const char* section, const char* element,
                          const char* attribute) {
    const pugi::xml_node node = lf_root(document).child(section);
    if (!node) throw vel::gf_userError(vel::user_error::missingSection, section);
    CodeList codes;
    for (const pugi::xml_node item : node.children(element)) {
        const char* text = item.attribute(attribute).value();
        for (const char* part = text;;) {
            const char* end = part;
            while (*end != 0 && *end != ',') ++end;
            const char* first = part;
            const char* last = end;
            while (first < last && lf_isBlank(*first)) ++first;
            while (last > first && lf_isBlank(last[-1])) --last;
            if (first < last) codes.push_back(lf_packView({first, static_cast<std::size_t>(last - first)}));
            if (*end == 0) break;
            part = end + 1;
        }
    }
    if (codes.empty()) throw vel::gf_userError(vel::user_error::emptyXmlAttribute, section, element, attribute);
    std::sort(codes.begin(), codes.end());
    codes.erase(std::unique(codes.begin(), codes.end()), codes.end());
    return codes;
}

// The empty code, then the codes, as the pools take them.
std::vector<std::string_view> lf_withEmptyCode(const CodeList& codes) {
    std::vector<std::string_view> views;
    views.reserve(codes.size() + 1);
    views.emplace_back();
    for (const PackedText& code : codes) views.push_back(code.view());
    return views;
}

// Interns, in their order, the codes that this reading has not met yet.
void lf_internNew(const CodeList& codes, CodeIds& known,
                  std::vector<std::uint16_t> (*internInPool)(std::span<const std::string_view>)) {
    CodeList unmet;
    std::vector<std::string_view> views;
    for (const PackedText& code : codes) {
        if (known.find(code)) continue;
        unmet.push_back(code);
        views.push_back(code.view());
    }
    const std::vector<std::uint16_t> ids = internInPool(views);
    for (std::size_t i = 0; i < unmet.size(); ++i) known.insert(unmet[i], ids[i]);
}

CodeSet lf_codeSet(const CodeList& codes) {
    CodeSet set;
    for (const PackedText& code : codes) set.emplace_hint(set.end(), code.view());
    return set;
}

std::set<std::uint16_t> lf_modelIds(const CodeList& codes, CodeIds& modelIds) {
    std::set<std::uint16_t> ids;
    for (const PackedText& code : codes) ids.insert(modelIds.intern(code, gf_internModel));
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

// A number as the XML library reads it (strtod in the C locale, which the program keeps): a
// plain decimal number is read without the library's detour, anything else (blanks, a plus
// sign, hexadecimal, out of range, no number) by the library itself.
double lf_xmlDouble(pugi::xml_attribute attribute) {
    const char* text = attribute.value();
    const char* end = text + std::strlen(text);
    double value = 0.0;
    const auto [last, error] = std::from_chars(text, end, value);
    if (error == std::errc() && last == end && last != text) return value;
    return attribute.as_double();
}

// Every element's half span is checked; the first of each known code is kept, and every
// value raises the largest half span.
void lf_readWingspans(pugi::xml_node section, const CodeList& knownCodes, const CodeIds& modelIds) {
    struct FirstSpan {
        bool read = false;
        double halfSpan = 0.0;  // nautical miles
        double largest = 0.0;   // of all the code's values
    };
    std::vector<FirstSpan> spans(knownCodes.size());
    for (const pugi::xml_node item : section.children("wingspan")) {
        const char* type = item.attribute("type").value();
        const std::int32_t rank = modelIds.knownRank(lf_packText(type));
        if (rank < 0) {
            gf_logError(fmt::format("wingspan model {} is not valid, skipped", type));
            continue;
        }
        // An infinite span would become the largest half span that the user aircraft's checks use.
        const double meters = lf_xmlDouble(item.attribute("meters"));
        if (!std::isfinite(meters)) {
            gf_logError(fmt::format("wingspan of model {} is {}, skipped", type, meters));
            continue;
        }
        const double halfSpan = meters * 0.5 / metersPerNauticalMile;
        FirstSpan& span = spans[static_cast<std::size_t>(rank)];
        if (!span.read) span = {true, halfSpan, halfSpan};
        span.largest = std::max(span.largest, halfSpan);
    }
    // In ascending order of the codes, so that each entry goes to the end of the table's map.
    for (std::size_t rank = 0; rank < spans.size(); ++rank) {
        const FirstSpan& span = spans[rank];
        if (!span.read) continue;
        gf_addWingspan(knownCodes[rank].view(), span.halfSpan);
        if (span.largest > span.halfSpan) gf_addWingspan(knownCodes[rank].view(), span.largest);
        gf_setHalfWingspan(*modelIds.find(knownCodes[rank]), span.halfSpan);
    }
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

// As the XML library reads a boolean: true when the text starts with 1, t, T, y or Y.
// One look-up in a table of the first bytes: every record asks.
bool lf_xmlTrue(const char* text) {
    static constexpr std::array<bool, 256> trueFirst = [] {
        std::array<bool, 256> table{};
        for (const char first : {'1', 't', 'T', 'y', 'Y'}) table[static_cast<unsigned char>(first)] = true;
        return table;
    }();
    return trueFirst[static_cast<unsigned char>(text[0])];
}

// A registration of up to eight bytes, whole in its packed head, with its identity: what the
// sort moves. Nearly all registrations are this short.
struct ShortRecord {
    std::uint64_t head;
    AircraftIdentity identity;
};

struct LongRecord {
    PackedText registration;
    AircraftIdentity identity;
};

// The registrations of a dbase section, in file order.
struct RawRecords {
    std::vector<ShortRecord> shortOnes;
    std::vector<LongRecord> longOnes;
};

constexpr int digitBits = 14;
constexpr std::size_t buckets = std::size_t{1} << digitBits;

// Least significant digit first over the bits in which the heads differ at all (the unused
// tail of short registrations and bits that every text shares cost nothing), in stable
// counting passes of 14 bits. Equal heads keep the order of the file.
void lf_radixSortHeads(std::vector<ShortRecord>& records) {
    if (records.size() < 2) return;
    const std::uint64_t first = records.front().head;
    std::uint64_t differing = 0;
    for (const ShortRecord& record : records) differing |= record.head ^ first;
    if (differing == 0) return;
    const int lowest = std::countr_zero(differing);
    const int bits = 64 - std::countl_zero(differing) - lowest;
    const std::uint64_t range = bits == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << bits) - 1;
    const std::uint64_t shared = first & ~(range << lowest);
    const int passes = (bits + digitBits - 1) / digitBits;
    std::vector<std::uint32_t> counts(buckets * passes);
    // The heads become their differing bits alone, and the digits of all passes are counted
    // in one go; the loop over the passes has a constant bound, so that it unrolls.
    constexpr int maxPasses = (64 + digitBits - 1) / digitBits;
    for (ShortRecord& record : records) {
        record.head = (record.head >> lowest) & range;
        for (int pass = 0; pass < maxPasses; ++pass)
            if (pass < passes) ++counts[pass * buckets + ((record.head >> (pass * digitBits)) & (buckets - 1))];
    }
    std::vector<ShortRecord> buffer = records;
    for (int pass = 0; pass < passes; ++pass) {
        std::uint32_t* starts = counts.data() + pass * buckets;
        std::uint32_t start = 0;
        for (std::size_t bucket = 0; bucket < buckets; ++bucket) start += std::exchange(starts[bucket], start);
        const int shift = pass * digitBits;
        for (const ShortRecord& record : records) buffer[starts[(record.head >> shift) & (buckets - 1)]++] = record;
        records.swap(buffer);
    }
    // The heads made whole again.
    for (ShortRecord& record : records) record.head = (record.head << lowest) | shared;
}

// Texts hold no NUL byte, so the zero bytes at the end of a head are not part of the text.
std::string lf_unpackHead(std::uint64_t head) {
    std::array<char, packedBytes> bytes;
    for (std::size_t i = 0; i < packedBytes; ++i) bytes[i] = static_cast<char>(head >> (8 * (packedBytes - 1 - i)));
    // All eight bytes at once, then cut: cheaper than a copy of a length known only at run time.
    std::string text(bytes.data(), packedBytes);
    text.resize(packedBytes - static_cast<std::size_t>(std::countr_zero(head)) / 8);
    return text;
}

// Sorts by registration (byte order) and keeps the first record of each registration in the
// file. A short registration sorts before a long one when its head is not above the long
// one's: with equal heads it is the long one's first eight bytes.
std::vector<DbaseRecord> lf_sortDbaseRecords(RawRecords& raw) {
    std::vector<ShortRecord>& shortOnes = raw.shortOnes;
    std::vector<LongRecord>& longOnes = raw.longOnes;
    lf_radixSortHeads(shortOnes);
    std::stable_sort(longOnes.begin(), longOnes.end(), [](const LongRecord& a, const LongRecord& b) {
        return a.registration.view() < b.registration.view();
    });

    std::vector<DbaseRecord> records;
    records.reserve(std::max(shortOnes.size() + longOnes.size(), recordReserve));
    auto shortOne = shortOnes.begin();
    auto longOne = longOnes.begin();
    while (shortOne != shortOnes.end() || longOne != longOnes.end()) {
        if (longOne == longOnes.end() ||
            (shortOne != shortOnes.end() && shortOne->head <= longOne->registration.head)) {
            records.emplace_back(lf_unpackHead(shortOne->head), shortOne->identity);
            const std::uint64_t head = shortOne->head;
            while (++shortOne != shortOnes.end() && shortOne->head == head) {}
        } else {
            records.emplace_back(std::string(longOne->registration.view()), longOne->identity);
            const std::string_view text = longOne->registration.view();
            while (++longOne != longOnes.end() && longOne->registration.view() == text) {}
        }
    }
    return records;
}

// The records' attributes by the single letter of their names; the rest are none of them.
enum RecordAttribute : std::uint8_t { registration, airline, operatorCode, model, cargo, otherAttribute };

constexpr std::array<char, otherAttribute> recordLetters = {'r', 'a', 'o', 'm', 'c'};
constexpr std::array<RecordAttribute, otherAttribute> recordOrder = {registration, airline, operatorCode, model, cargo};

constexpr std::array<RecordAttribute, 256> lf_recordAttributes() {
    std::array<RecordAttribute, 256> slots{};
    slots.fill(otherAttribute);
    for (const RecordAttribute slot : recordOrder) slots[static_cast<unsigned char>(recordLetters[slot])] = slot;
    return slots;
}

// An empty registration would sort first and stand for every aircraft without one.
RawRecords lf_readRecords(pugi::xml_node section, CodeIds& airlineIds, CodeIds& modelIds) {
    static constexpr std::array<RecordAttribute, 256> attributeOf = lf_recordAttributes();
    RawRecords raw;
    raw.shortOnes.reserve(recordReserve);
    std::size_t withoutRegistration = 0;
    // The section is the bulk of the file: one pass over its elements and their attributes,
    // names compared by their single letter. The walk goes by the library's iterators, which
    // advance in place (its next_sibling and next_attribute build a new handle each time, at
    // several times the cost): an iterator holds its node or attribute, so the reference
    // taken once follows every step. Names are never empty, so the empty name of the null
    // node or attribute past the last one ends each list.
    if (!section.first_child()) return raw;
    pugi::xml_node_iterator child = section.begin();
    const pugi::xml_node& item = *child;
    for (;; ++child) {
        const char* element = item.name();
        if (element[0] == 0 && !item) break;
        if (element[0] != 'd' || element[1] != 0) continue;
        std::array<const char*, otherAttribute + 1> values{};
        int found = 0;
        // Cheaper than attributes_begin(); without attributes it holds the null attribute.
        pugi::xml_attribute_iterator next(item.first_attribute(), item);
        const pugi::xml_attribute& attribute = *next;
        // Nearly every record names its attributes in the order r, a, o, m, c: these are taken
        // as they come, until one is not the one expected.
        const auto take = [&](RecordAttribute slot) {
            const char* name = attribute.name();
            if (name[0] != recordLetters[slot] || name[1] != 0) return false;
            values[slot] = attribute.value();
            ++found;
            return true;
        };
        const auto takeAndStep = [&](RecordAttribute slot) { return take(slot) && (++next, true); };
        if (takeAndStep(registration) && takeAndStep(airline) && takeAndStep(operatorCode) && takeAndStep(model))
            take(cargo);
        // The rest by their names, from the one that broke the order; those taken so far are
        // the first of their names. Once all five are found the rest need not be looked at.
        for (; found < otherAttribute; ++next) {
            const char* name = attribute.name();
            if (name[0] == 0) break;
            const RecordAttribute slot =
                name[1] == 0 ? attributeOf[static_cast<unsigned char>(name[0])] : otherAttribute;
            // The first of a repeated attribute counts, as a search by name finds it.
            if (slot != otherAttribute && values[slot] == nullptr) {
                values[slot] = attribute.value();
                ++found;
            }
        }
        if (values[registration] == nullptr || values[registration][0] == 0) {
            ++withoutRegistration;
            continue;
        }
        const auto codeOf = [&values](RecordAttribute slot) { return lf_packCode(values[slot] ? values[slot] : ""); };
        AircraftIdentity identity;
        identity.airlineId = airlineIds.intern(codeOf(airline), gf_internAirline);
        identity.operatorId = airlineIds.intern(codeOf(operatorCode), gf_internAirline);
        identity.modelId = modelIds.intern(codeOf(model), gf_internModel);
        identity.cargo = values[cargo] && lf_xmlTrue(values[cargo]) ? 1 : 0;
        identity.fromDbase = 1;
        const PackedText text = lf_packText(values[registration]);
        if (text.length <= packedBytes)
            raw.shortOnes.push_back({text.head, identity});
        else
            raw.longOnes.push_back({text, identity});
    }
    if (withoutRegistration > 0)
        gf_logError(fmt::format("{} dbase record{} without registration skipped", withoutRegistration,
                                gf_plural(static_cast<std::int64_t>(withoutRegistration))));
    return raw;
}

}  // namespace

void gf_readDbaseDocument(const pugi::xml_document& document) {
    Dbase dbase;
    const pugi::xml_node root = lf_root(document);
    CodeIds modelIds;
    CodeIds airlineIds;
    const PackedText empty;

    const CodeList knownModels = lf_readStringSet(document, "aircrafts", "aircraft", "types");
    dbase.knownModelCodes = lf_codeSet(knownModels);
    gf_logLine(fmt::format("\n{:5} ICAO model codes", dbase.knownModelCodes.size()));
    const CodeList cargoTypes = lf_readStringSet(document, "cargo_types", "cargo_type", "types");

    // The dbase's own codes take the first ids, in the same order in every run.
    const std::vector<std::uint16_t> knownIds = gf_internModels(lf_withEmptyCode(knownModels));
    modelIds.insert(empty, knownIds.front());
    for (std::size_t rank = 0; rank < knownModels.size(); ++rank)
        modelIds.insert(knownModels[rank], knownIds[rank + 1], static_cast<std::int32_t>(rank));
    gf_enableModelFixes();
    lf_internNew(cargoTypes, modelIds, gf_internModels);

    const CodeList heavy = lf_readStringSet(document, "heavy", "hvy", "types");
    const CodeList large = lf_readStringSet(document, "large", "lar", "types");
    const CodeList buzjets = lf_readStringSet(document, "buzjet", "bzj", "types");
    const CodeList highPerf = lf_readStringSet(document, "high_performance", "hpf", "types");
    const CodeList rotorcraft = lf_readStringSet(document, "rotorcraft", "rot", "types");
    CategorySets categories;
    categories.heavy = lf_modelIds(heavy, modelIds);
    categories.large = lf_modelIds(large, modelIds);
    categories.buzjets = lf_modelIds(buzjets, modelIds);
    categories.highPerf = lf_modelIds(highPerf, modelIds);
    categories.rotorcraft = lf_modelIds(rotorcraft, modelIds);

    if (const pugi::xml_node section = root.child("similar_types"))
        dbase.similarTypeGroups = lf_readGroups(section, "similar");
    if (const pugi::xml_node section = root.child("prefixes")) dbase.prefixGroups = lf_readGroups(section, "similar");
    gf_logLineFlush(fmt::format("{:5} prefixes", dbase.prefixGroups.size()));
    lf_buildSimilarPrefixes(dbase);

    const CodeList airlines = lf_readStringSet(document, "ICAO_airlines", "ICAO", "codes");
    dbase.knownAirlineCodes = lf_codeSet(airlines);
    gf_logLine(fmt::format("{:5} ICAO airline codes", dbase.knownAirlineCodes.size()));
    const CodeList cargoOperators = lf_readStringSet(document, "cargo_operators", "ICAO", "codes");
    gf_logLine(fmt::format("{:5} cargo operators", cargoOperators.size()));
    const std::vector<std::uint16_t> airlineIdList = gf_internAirlines(lf_withEmptyCode(airlines));
    airlineIds.insert(empty, airlineIdList.front());
    for (std::size_t i = 0; i < airlines.size(); ++i) airlineIds.insert(airlines[i], airlineIdList[i + 1]);
    lf_internNew(cargoOperators, airlineIds, gf_internAirlines);

    if (const pugi::xml_node section = root.child("publishers")) dbase.publisherGroups = lf_readPublishers(section);
    gf_logLine(fmt::format("{:5} publishers", dbase.publisherGroups.size()));

    gf_resetWingspanTable();
    if (const pugi::xml_node section = root.child("wingspans")) lf_readWingspans(section, knownModels, modelIds);

    if (const pugi::xml_node section = root.child("fixes")) {
        lf_readFixes(section, dbase);
        gf_setModelFixes(dbase.modelFixMap);
    }

    dbase.simaddonAirports = lf_codeSet(lf_readStringSet(document, "simaddonsP3D", "simaddonP3D", "arpts"));
    if (const pugi::xml_node section = root.child("thirdpartiesP3D"))
        dbase.thirdPartyAirports = lf_readThirdParties(section);
    if (const pugi::xml_node section = root.child("dbase")) {
        RawRecords raw = lf_readRecords(section, airlineIds, modelIds);
        dbase.records = lf_sortDbaseRecords(raw);
    }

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
