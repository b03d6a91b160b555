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

namespace fs = std::filesystem;

namespace {

bool lf_appendLivery(pugi::xml_node liveries, const LiveryData& livery) {
    pugi::xml_node l = liveries.append_child("l");
    if (!l) return false;
    bool ok = gf_appendAttribute(l, "a", gf_airlineCode(livery.ids.airlineId));
    if (livery.ids.operatorId != 0) ok = gf_appendAttribute(l, "o", gf_airlineCode(livery.ids.operatorId)) && ok;
    ok = gf_appendAttribute(l, "m", gf_modelCode(livery.ids.modelId)) && ok;
    if (livery.ids.cargo != 0) ok = l.append_attribute("c").set_value(true) && ok;
    ok = gf_appendAttribute(l, "t", livery.title) && ok;
    if (!livery.registration.empty()) ok = gf_appendAttribute(l, "r", livery.registration) && ok;
    return ok;
}

// The file holds the liveries sorted, so neighbours mostly share their codes: the last code's
// id is kept, and the pool (and its lock) is asked only when the code changes.
struct LastCode {
    std::uint16_t (*internCode)(std::string_view);
    std::string code;
    std::uint16_t id = 0;
    bool known = false;

    std::uint16_t intern(std::string_view text) {
        if (!known || text != code) {
            id = internCode(text);
            code = text;
            known = true;
        }
        return id;
    }
};

// The first attribute of each name, found in one walk over the element's attributes.
struct LiveryAttributes {
    pugi::xml_attribute airline, operatorCode, model, cargo, title, registration;
};

LiveryAttributes lf_liveryAttributes(pugi::xml_node element) {
    LiveryAttributes found;
    for (const pugi::xml_attribute attribute : element.attributes()) {
        const char* name = attribute.name();
        if (name[0] == '\0' || name[1] != '\0') continue;
        pugi::xml_attribute* slot = nullptr;
        switch (name[0]) {
            case 'a':
                slot = &found.airline;
                break;
            case 'o':
                slot = &found.operatorCode;
                break;
            case 'm':
                slot = &found.model;
                break;
            case 'c':
                slot = &found.cargo;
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
        if (slot != nullptr && !*slot) *slot = attribute;
    }
    return found;
}

}  // namespace

bool gf_writeLiveriesScanned() {
    return gf_writeLiveriesScannedTo(ScannedLiveries, gf_liveryReportPaths().liveriesScanned);
}

bool gf_writeLiveriesScannedTo(const std::list<LiveryData>& liveries, const fs::path& path) {
    if (liveries.empty()) return true;
    pugi::xml_document document;
    MetaInfo meta;
    meta.version = g_programVersion.toString();
    meta.sim = metaSimNumber.load();
    bool built = gf_writeMeta(document, meta);
    pugi::xml_node root = document.child("root");
    pugi::xml_node list = root ? root.append_child("liveries") : pugi::xml_node();
    built = built && list;
    for (const LiveryData& livery : liveries) {
        if (!built) break;
        built = lf_appendLivery(list, livery);
    }
    if (!built || !gf_saveXml(document, path)) {
        gf_logError(fmt::format("Failed to write file {}", gf_logPathText(path)));
        return false;
    }
    gf_logLine(fmt::format("{} liveries in {}", liveries.size(), gf_logPathText(path)));
    return true;
}

std::list<LiveryData> gf_readLiveriesScannedFile(const fs::path& path) {
    const std::string pathText = gf_logPathText(path);
    pugi::xml_document document;
    if (!document.load_file(path.c_str())) throw vel::gf_userError(vel::user_error::fileNotFound, pathText);
    gf_readMeta(document, true);
    std::list<LiveryData> liveries;
    LastCode airlines{gf_internAirline};
    LastCode operators{gf_internAirline};
    LastCode models{gf_internModel};
    if (const pugi::xml_node root = document.child("root")) {
        const pugi::xml_node list = root.child("liveries");
        if (!list) throw vel::gf_userError(vel::user_error::noLiveriesSection, pathText);
        for (const pugi::xml_node element : list.children()) {
            if (element.type() != pugi::node_element) continue;
            const LiveryAttributes found = lf_liveryAttributes(element);
            for (const auto& [required, name] :
                 {std::pair{found.airline, "a"}, std::pair{found.model, "m"}, std::pair{found.title, "t"}})
                if (!required) throw vel::gf_userError(vel::user_error::missingRequiredAttribute, name, element.name());
            AircraftIdentity ids;
            ids.airlineId = airlines.intern(found.airline.value());
            ids.operatorId = operators.intern(found.operatorCode.value());
            ids.modelId = models.intern(found.model.value());
            ids.cargo = found.cargo.as_bool(false) ? 1 : 0;
            liveries.push_back({found.title.value(), found.registration.value(), ids, 0});
        }
    }
    if (liveries.empty()) throw vel::gf_userError(vel::user_error::noLiveriesInPath, pathText);
    return liveries;
}

void gf_readLiveriesScanned() {
    ScannedLiveries.clear();
    const fs::path& path = gf_liveryReportPaths().liveriesScanned;
    ScannedLiveries = gf_readLiveriesScannedFile(path);
    // The scan writes the file sorted; only a file written otherwise pays for the sort.
    if (!std::is_sorted(ScannedLiveries.begin(), ScannedLiveries.end(), gf_liveryLess))
        ScannedLiveries.sort(gf_liveryLess);
    gf_logLine(fmt::format("{:5} liveries read from {}", ScannedLiveries.size(), gf_logPathText(path)));
}
