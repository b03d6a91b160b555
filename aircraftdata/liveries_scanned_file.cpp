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

#include <string>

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
    if (const pugi::xml_node root = document.child("root")) {
        const pugi::xml_node list = root.child("liveries");
        if (!list) throw vel::gf_userError(vel::user_error::noLiveriesSection, pathText);
        for (const pugi::xml_node element : list.children()) {
            if (element.type() != pugi::node_element) continue;
            for (const char* required : {"a", "m", "t"})
                if (!element.attribute(required))
                    throw vel::gf_userError(vel::user_error::missingRequiredAttribute, required, element.name());
            AircraftIdentity ids;
            ids.airlineId = gf_internAirline(element.attribute("a").value());
            ids.operatorId = gf_internAirline(element.attribute("o").value());
            ids.modelId = gf_internModel(element.attribute("m").value());
            ids.cargo = element.attribute("c").as_bool(false) ? 1 : 0;
            liveries.push_back({element.attribute("t").value(), element.attribute("r").value(), ids, 0});
        }
    }
    if (liveries.empty()) throw vel::gf_userError(vel::user_error::noLiveriesInPath, pathText);
    return liveries;
}

void gf_readLiveriesScanned() {
    ScannedLiveries.clear();
    const fs::path& path = gf_liveryReportPaths().liveriesScanned;
    ScannedLiveries = gf_readLiveriesScannedFile(path);
    ScannedLiveries.sort(gf_liveryLess);
    gf_logLine(fmt::format("{:5} liveries read from {}", ScannedLiveries.size(), gf_logPathText(path)));
}
