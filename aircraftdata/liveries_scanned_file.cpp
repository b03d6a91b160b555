// Writing and reading "LiveriesScanned.xml".
#include "aircraftdata/liveries_scanned_file.h"

#include "aircraftdata/code_pools.h"
#include "aircraftdata/scan_reports.h"
#include "foundation/log.h"
#include "foundation/meta_info.h"
#include "foundation/shell_state/run_flags.h"
#include "foundation/user_error.h"
#include "foundation/version_data.h"
#include "foundation/xml_helpers.h"

#include <fmt/format.h>
#include <pugixml.hpp>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Carries liveries between memory and an XML file with one short element per livery. Writing
// replaces the numeric ids with their codes and reading interns the codes again, so the file does
// not depend on the ids of one run. The reader works on views into the parsed document, with
// CodeIds saving most trips to the code pools, and has the block take over the texts before the
// document goes. gf_writeLiveriesScanned and gf_readLiveriesScanned tie this to the shared
// ScannedLiveries, whose sorted order the reading side checks and restores if needed.
bool lf_appendLivery(pugi::xml_node liveries, const LiveryData& livery) {
    pugi::xml_node l = liveries.append_child("l");
    if (!l) return false;
    bool ok = gf_appendAttribute(l, "a", gf_airlineCode(livery.ids.airlineId));
    // Operator 0, cargo 0 and an empty registration are left out, and the reader takes their
    // absence as empty or false. The append stands before "&& ok" so that an earlier failure does
    // not skip it.
    if (livery.ids.operatorId != 0) ok = gf_appendAttribute(l, "o", gf_airlineCode(livery.ids.operatorId)) && ok;
    ok = gf_appendAttribute(l, "m", gf_modelCode(livery.ids.modelId)) && ok;
    if (livery.ids.cargo != 0) ok = l.append_attribute("c").set_value(true) && ok;
    ok = gf_appendAttribute(l, "t", livery.title) && ok;
    if (!livery.registration.empty()) ok = gf_appendAttribute(l, "r", livery.registration) && ok;
    return ok;
}

// The file holds the liveries sorted, so neighbours mostly share their codes, and it holds a
// few thousand distinct codes at most: each code of up to eight bytes is packed into a number
// and kept with its id, so that the pool (and its lock) is asked once per code.
class CodeIds {
public:
    explicit CodeIds(std::uint16_t (*intern)(std::string_view)) : intern_(intern) {}

    // The id of an attribute's text; null for an attribute that is absent (the empty code).
    // Inlined: three calls a livery, and mostly the code of the livery before.
    [[gnu::always_inline]] std::uint16_t of(const char* text) {
        if (text == nullptr) text = "";
        std::uint64_t packed = 0;
        // The first character lands in the lowest byte: "BAW" (0x42, 0x41, 0x57) packs to
        // 0x574142. Different texts of up to eight bytes give different numbers, so comparing the
        // numbers is enough.
        for (std::size_t i = 0; text[i] != '\0'; ++i) {
            // A ninth byte does not fit. Such a code goes straight to the pool each time and
            // leaves the remembered code as it was.
            if (i == sizeof packed) return intern_(text);
            packed |= std::uint64_t{static_cast<unsigned char>(text[i])} << (8 * i);
        }
        // The empty code packs to 0, the initial value of lastPacked_. Without known_, a first
        // empty code would get id 0 without the pool being asked.
        if (known_ && packed == lastPacked_) return lastId_;
        return remember(packed, text);
    }

private:
    // Makes the code the last one even when the table already knew it, so a run of equal codes
    // costs one table lookup.
    [[gnu::noinline]] std::uint16_t remember(std::uint64_t packed, const char* text) {
        known_ = true;
        lastPacked_ = packed;
        lastId_ = idOf(packed, text);
        return lastId_;
    }

    struct Slot {
        std::uint64_t packed = 0;
        std::uint16_t id = 0;
        // Packed 0 is a real key, the empty code, so a free slot needs its own mark.
        bool used = false;
    };

    // Probed linearly from a multiplicative hash; never fuller than half.
    std::uint16_t idOf(std::uint64_t packed, const char* text) {
        // The table starts without slots, so the first call grows it. With 1,024 slots the 512th
        // code still fits (2 * 512 = 1,024), and the next call grows to 2,048. The free half also
        // guarantees that the probe below ends.
        if (2 * (count_ + 1) > slots_.size()) grow();
        // The mask wraps the probe from the last slot to the first, which works only while the
        // size is a power of two.
        for (std::size_t slot = slotOf(packed);; slot = (slot + 1) & (slots_.size() - 1)) {
            Slot& entry = slots_[slot];
            if (!entry.used) {
                entry = {packed, intern_(text), true};
                ++count_;
                return entry.id;
            }
            if (entry.packed == packed) return entry.id;
        }
    }
    std::size_t slotOf(std::uint64_t packed) const {
        // Takes the top bits_ bits of the wrapped product: with 10 bits the shift is 54 and the
        // slot lies in 0 to 1,023. bits_ must therefore match the size of slots_.
        return static_cast<std::size_t>((packed * 0x9e3779b97f4a7c15u) >> (64 - bits_));
    }
    // A slot's place depends on bits_, so it is raised first and the used entries are placed anew.
    // Their codes are distinct, so a free slot is all the search needs. The pool is not asked
    // again, and count_ stays.
    void grow() {
        std::vector<Slot> old = std::move(slots_);
        ++bits_;
        slots_.assign(std::size_t{1} << bits_, Slot{});
        for (const Slot& entry : old) {
            if (!entry.used) continue;
            std::size_t slot = slotOf(entry.packed);
            while (slots_[slot].used) slot = (slot + 1) & (slots_.size() - 1);
            slots_[slot] = entry;
        }
    }

    std::uint16_t (*intern_)(std::string_view);
    std::vector<Slot> slots_;  // by packed code: no text holds a zero byte
    unsigned bits_ = 9;        // the first growth makes 1,024 slots
    std::size_t count_ = 0;
    std::uint64_t lastPacked_ = 0;
    std::uint16_t lastId_ = 0;
    bool known_ = false;
};

// The values of the first attribute of each name, found in one walk over the element's
// attributes; null for an attribute that is absent.
struct LiveryAttributes {
    const char* airline = nullptr;
    const char* operatorCode = nullptr;
    const char* model = nullptr;
    // Kept as a handle so that the reader can convert it with as_bool, which gives the default for
    // an absent attribute.
    pugi::xml_attribute cargo;
    const char* title = nullptr;
    const char* registration = nullptr;
};

// The pointers lead into the document's own memory and are valid only while it lives.
LiveryAttributes lf_liveryAttributes(pugi::xml_node element) {
    LiveryAttributes found;
    for (pugi::xml_attribute attribute = element.first_attribute(); attribute; attribute = attribute.next_attribute()) {
        const char* name = attribute.name();
        // Only names of exactly one character count. The empty name is tested first, since name[1]
        // would lie behind its terminator.
        if (name[0] == '\0' || name[1] != '\0') continue;
        const char** slot = nullptr;
        switch (name[0]) {
            case 'c':
                if (!found.cargo) found.cargo = attribute;
                break;
            case 'a':
                slot = &found.airline;
                break;
            case 'o':
                slot = &found.operatorCode;
                break;
            case 'm':
                slot = &found.model;
                break;
            case 't':
                slot = &found.title;
                break;
            case 'r':
                slot = &found.registration;
                break;
            default:
                break;
        }
        // A repeated attribute keeps its first value. One that is present but empty yields an
        // empty string, not null, so it passes the reader's check for required attributes.
        if (slot != nullptr && *slot == nullptr) *slot = attribute.value();
    }
    return found;
}

// A string_view must not be built from a null pointer.
std::string_view lf_text(const char* value) { return value == nullptr ? std::string_view() : value; }

}  // namespace

bool gf_writeLiveriesScanned() {
    return gf_writeLiveriesScannedTo(ScannedLiveries, gf_liveryReportPaths().liveriesScanned);
}

bool gf_writeLiveriesScannedTo(const std::list<LiveryData>& liveries, const fs::path& path) {
    // Nothing to write counts as success; a file already at the path is left untouched.
    if (liveries.empty()) return true;
    pugi::xml_document document;
    MetaInfo meta;
    meta.version = g_programVersion.toString();
    meta.sim = metaSimNumber.load();
    bool built = gf_writeMeta(document, meta);
    // A missing root gives a null list, which turns built false here instead of failing at the
    // first livery.
    pugi::xml_node root = document.child("root");
    pugi::xml_node list = root ? root.append_child("liveries") : pugi::xml_node();
    built = built && list;
    for (const LiveryData& livery : liveries) {
        if (!built) break;
        built = lf_appendLivery(list, livery);
    }
    // A document that was not fully built is never saved, because the test stops at !built.
    if (!built || !gf_saveXml(document, path)) {
        gf_logError(fmt::format("Failed to write file {}", gf_logPathText(path)));
        return false;
    }
    gf_logLine(fmt::format("{} liveries in {}", liveries.size(), gf_logPathText(path)));
    return true;
}

LiveryBlock gf_readLiveriesScannedFile(const fs::path& path) {
    const std::string pathText = gf_logPathText(path);
    pugi::xml_document document;
    // The load result is false for malformed XML as well as for a file that cannot be opened, so
    // both raise this error.
    if (!document.load_file(path.c_str())) throw vel::gf_userError(vel::user_error::fileNotFound, pathText);
    gf_readMeta(document, true);
    LiveryBlock block;
    // Airlines and operators use the same pool but separate tables, so each column keeps its own
    // last code and the two do not displace each other.
    CodeIds airlines(gf_internAirline);
    CodeIds operators(gf_internAirline);
    CodeIds models(gf_internModel);
    // A document without a root skips the block and ends in the error for no liveries below.
    if (const pugi::xml_node root = document.child("root")) {
        const pugi::xml_node list = root.child("liveries");
        if (!list) throw vel::gf_userError(vel::user_error::noLiveriesSection, pathText);
        // Room for 40,000 liveries up front spares regrowth while reading; it is no limit.
        block.liveries.reserve(40000);
        for (pugi::xml_node element = list.first_child(); element; element = element.next_sibling()) {
            if (element.type() != pugi::node_element) continue;
            const LiveryAttributes found = lf_liveryAttributes(element);
            // Checked before any code is interned, so an incomplete livery adds nothing to the
            // pools. After this, the title can be used without a null test.
            for (const auto& [required, name] :
                 {std::pair{found.airline, "a"}, std::pair{found.model, "m"}, std::pair{found.title, "t"}})
                if (required == nullptr)
                    throw vel::gf_userError(vel::user_error::missingRequiredAttribute, name, element.name());
            AircraftIdentity ids;
            ids.airlineId = airlines.of(found.airline);
            ids.operatorId = operators.of(found.operatorCode);
            ids.modelId = models.of(found.model);
            ids.cargo = found.cargo.as_bool(false) ? 1 : 0;
            // Views of the document's texts until the block copies them.
            block.liveries.push_back({found.title, lf_text(found.registration), ids});
        }
    }
    if (block.liveries.empty()) throw vel::gf_userError(vel::user_error::noLiveriesInPath, pathText);
    // Has to happen before the return: the document is local, and the views would point to freed
    // memory once it is gone.
    gf_ownTexts(block);
    return block;
}

LiveryBlock gf_readLiveriesScannedBlock() {
    const fs::path& path = gf_liveryReportPaths().liveriesScanned;
    LiveryBlock block = gf_readLiveriesScannedFile(path);
    // The check is a single pass. The stable sort keeps liveries that compare equal in their file
    // order.
    std::vector<LiveryView>& liveries = block.liveries;
    // The scan writes the file sorted; only a file written otherwise pays for the sort.
    if (!std::is_sorted(liveries.begin(), liveries.end(), gf_liveryViewLess))
        std::stable_sort(liveries.begin(), liveries.end(), gf_liveryViewLess);
    gf_logLine(fmt::format("{:5} liveries read from {}", liveries.size(), gf_logPathText(path)));
    return block;
}

void gf_readLiveriesScanned() {
    // Emptied first, so a read that throws leaves an empty list and not the earlier liveries.
    ScannedLiveries.clear();
    ScannedLiveries = gf_liveryList(gf_readLiveriesScannedBlock());
}
