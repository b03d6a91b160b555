// Writing and reading the <meta> header.
#include "foundation/meta_info.h"

#include "foundation/log.h"
#include "foundation/time_texts.h"
#include "foundation/xml_helpers.h"

#include <string>

namespace {

bool lf_appendInfo(pugi::xml_node meta, std::string_view name, std::string_view value) {
    pugi::xml_node info = meta.append_child("info");
    return info && gf_appendAttribute(info, "name", name) && gf_appendAttribute(info, "value", value);
}

}  // namespace

// Each call appends another meta element, and gf_readMeta looks only at the first. After a false
// result, entries already added stay in the node.
bool gf_writeMeta(pugi::xml_node node, const MetaInfo& meta) {
    pugi::xml_node root = node.child("root");
    if (!root) root = node.append_child("root");
    if (!root) return false;
    pugi::xml_node header = root.append_child("meta");
    if (!header) return false;
    bool written = lf_appendInfo(header, "author", metaAuthor);
    // The append stands before "&& written" so that it still runs when an earlier entry has
    // failed.
    written = lf_appendInfo(header, "version", meta.version) && written;
    written = lf_appendInfo(header, "date", gf_dateText()) && written;
    written = lf_appendInfo(header, "copyright", metaCopyrightLine) && written;
    if (!lf_appendInfo(header, "sim", std::to_string(meta.sim))) return false;
    return written;
}

std::optional<MetaInfo> gf_readMeta(const pugi::xml_node& document, bool acceptWithoutSim) {
    const pugi::xml_node root = document.child("root");
    // When a root exists, a header directly under the document is not looked for.
    const pugi::xml_node header = (root ? root : document).child("meta");
    if (!header) return std::nullopt;

    MetaInfo meta;
    bool seenAuthor = false, seenVersion = false, seenDate = false, seenCopyright = false;
    bool seenP3d = false, seenMsfs = false, seenSim = false;
    // Only the first entry of a name counts.
    const auto take = [](bool& seen, std::string& into, const pugi::xml_node& info) {
        // The flag decides, not the text, so a first entry with an empty value still blocks later
        // ones of the same name.
        if (seen) return;
        seen = true;
        into = gf_attributeString(info, "value");
    };
    for (const pugi::xml_node info : header.children("info")) {
        const std::string name = gf_attributeString(info, "name");
        if (name == "copyright") {
            if (seenCopyright) continue;
            seenCopyright = true;
            meta.copyright = gf_attributeString(info, "value");
            if (meta.copyright.empty()) {
                gf_logError("no copyright info in the file?");
                return std::nullopt;
            }
        } else if (name == "author") {
            take(seenAuthor, meta.author, info);
        } else if (name == "version") {
            take(seenVersion, meta.version, info);
        } else if (name == "date") {
            take(seenDate, meta.date, info);
        } else if (name == "P3D") {
            take(seenP3d, meta.P3D, info);
        } else if (name == "MSFS") {
            take(seenMsfs, meta.MSFS, info);
        } else if (name == "sim" && !seenSim) {
            seenSim = true;
            meta.sim = info.attribute("value").as_int(0);
        }
    }
    if (!seenCopyright) return std::nullopt;
    // Presence is what counts: a sim entry whose value is no number still passes.
    if (!acceptWithoutSim && !seenP3d && !seenMsfs && !seenSim) return std::nullopt;
    return meta;
}
