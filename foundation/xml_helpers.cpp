// Declaration-completing save, attribute helpers and <parameter> entries over pugixml.
#include "foundation/xml_helpers.h"

#include "foundation/safe_save.h"

#include <exception>
#include <sstream>
#include <utility>

namespace {

// pugixml of this release takes names as C strings.
std::string lf_name(std::string_view name) { return std::string(name); }

// Collects pugixml's output into the replacement file; a failed write is kept by the file.
class ReplacementWriter : public pugi::xml_writer {
public:
    // Only a reference is kept, so the file has to outlive the writer; gf_saveXml meets this by
    // building the writer inside the save callback.
    explicit ReplacementWriter(FileReplacement& file) : file_(file) {}
    // pugixml calls this once per filled chunk and expects no result, so a failed write cannot
    // stop the save here. The callback in gf_saveXml asks the file afterwards.
    void write(const void* data, size_t size) override {
        file_.write(std::string_view(static_cast<const char*>(data), size));
    }

private:
    FileReplacement& file_;
};

// Both gf_saveXml and gf_xmlText run this first, so the caller's document itself changes and keeps
// the completed declaration after the call.
void lf_completeDeclaration(pugi::xml_document& document) {
    pugi::xml_node declaration;
    for (pugi::xml_node child : document.children()) {
        if (child.type() == pugi::node_declaration) {
            declaration = child;
            break;
        }
    }
    // XML wants the declaration before everything else, hence the prepend. An existing one is
    // reused where it stands.
    if (!declaration) declaration = document.prepend_child(pugi::node_declaration);
    // Other values of these two attributes are overwritten, while further ones such as standalone
    // stay. The encoding has to match the encoding_utf8 that the savers pass to pugixml.
    gf_setStringAttribute(declaration, "version", "1.0");
    gf_setStringAttribute(declaration, "encoding", "UTF-8");
}

pugi::xml_node lf_parametersElement(const pugi::xml_node& document) {
    // The document is searched directly only when it has no <root>. A <root> without <parameters>
    // gives a null node, whose child range is empty, so look-ups find nothing.
    const pugi::xml_node root = document.child("root");
    return (root ? root : document).child("parameters");
}

pugi::xml_node lf_findParameter(const pugi::xml_node& document, std::string_view key) {
    for (pugi::xml_node entry : lf_parametersElement(document).children("parameter")) {
        const pugi::xml_attribute name = entry.attribute("name");
        // The test for a missing name matters for an empty key: a null attribute also reads as ""
        // and would match it.
        if (name && std::string_view(name.value()) == key) return entry;
    }
    return {};
}

// Whether any node lies more than `levels` below the document. Walks by parent links, since
// the tree may be nested far deeper than the stack allows recursion.
bool lf_deeperThan(const pugi::xml_document& document, int levels) {
    pugi::xml_node node = document.first_child();
    // The depth of `node`, where the document's own children are at 1. For a/b/c and two levels, a
    // is 1, b is 2 and c is 3, which exceeds 2 and gives true.
    int depth = 1;
    while (node) {
        if (depth > levels) return true;
        if (node.first_child()) {
            node = node.first_child();
            ++depth;
            continue;
        }
        // A leaf was reached: climb until some ancestor has a next sibling. Climbing from a last
        // top-level node arrives at the document with depth 0, which ends the walk.
        while (depth > 0 && !node.next_sibling()) {
            node = node.parent();
            --depth;
        }
        if (depth == 0) break;
        node = node.next_sibling();
    }
    return false;
}

// Copies the children of source with their attributes, `levels` levels deep.
void lf_copyLevels(const pugi::xml_node& source, pugi::xml_node target, int levels) {
    // `levels` counts the level copied by this call, so 1 copies the nodes without their children.
    // The recursion goes no deeper than that number, however deep the source is.
    for (const pugi::xml_node child : source.children()) {
        pugi::xml_node copy = target.append_child(child.type());
        if (!copy) continue;
        // Which part exists depends on the node type: an element has a name, a text node has a
        // value. Only what is present is set on the copy.
        if (*child.name() != '\0') copy.set_name(child.name());
        if (*child.value() != '\0') copy.set_value(child.value());
        for (const pugi::xml_attribute attribute : child.attributes())
            copy.append_attribute(attribute.name()).set_value(attribute.value());
        if (levels > 1) lf_copyLevels(child, copy, levels - 1);
    }
}

}  // namespace

bool gf_cutDeeperThan(pugi::xml_document& document, int levels) {
    // A document that is shallow enough stays untouched, so node handles into it remain valid.
    if (!lf_deeperThan(document, levels)) return false;
    // pugixml removes a subtree recursively, which overflows the stack on deep content; a shallow
    // copy is built instead, and the old tree is freed whole by the document.
    pugi::xml_document kept;
    lf_copyLevels(document, kept, levels);
    // This replaces the whole tree, so handles the caller took from the document before the call
    // must not be used after a true result.
    document.reset(kept);
    return true;
}

bool gf_saveXml(pugi::xml_document& document, const std::filesystem::path& path) {
    // Exceptions, for example from a failed allocation, become false, so callers have a single way
    // to see a failure.
    try {
        lf_completeDeclaration(document);
        return gf_saveFileSafely(path, [&document](FileReplacement& file) {
            ReplacementWriter writer(file);
            document.save(writer, "  ", pugi::format_default, pugi::encoding_utf8);
            return !file.failed();
        });
    } catch (const std::exception&) {
        return false;
    }
}

std::optional<std::string> gf_xmlText(pugi::xml_document& document) {
    try {
        lf_completeDeclaration(document);
        std::ostringstream text;
        // Indent, format and encoding must stay the same as in gf_saveXml, otherwise a comparison
        // of this text with a saved file would always show a difference.
        document.save(text, "  ", pugi::format_default, pugi::encoding_utf8);
        if (!text) return std::nullopt;
        return std::move(text).str();
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::string gf_attributeString(const pugi::xml_node& node, std::string_view name) {
    // For a missing attribute pugixml returns a null handle whose value() is an empty string, not
    // a null pointer, so the result can be built without a check.
    return node.attribute(lf_name(name).c_str()).value();
}

bool gf_setStringAttribute(pugi::xml_node node, std::string_view name, std::string_view text) {
    const std::string attributeName = lf_name(name);
    pugi::xml_attribute attribute = node.attribute(attributeName.c_str());
    if (!attribute) attribute = node.append_attribute(attributeName.c_str());
    // A null node cannot take an attribute, so the handle is null here and the result is false.
    // pugixml copies the text, so the temporary string may end with the statement.
    return attribute && attribute.set_value(std::string(text).c_str());
}

// It does not look for an attribute of the same name, so a second call adds a duplicate. Where one
// may exist, gf_setStringAttribute is the right call.
bool gf_appendAttribute(pugi::xml_node node, std::string_view name, std::string_view value) {
    pugi::xml_attribute attribute = node.append_attribute(lf_name(name).c_str());
    return attribute && attribute.set_value(std::string(value).c_str());
}

bool gf_appendStringAttribute(pugi::xml_node node, std::string_view name, const std::string& value) {
    return gf_appendAttribute(node, name, value);
}

std::optional<bool> gf_findBoolParameter(const pugi::xml_node& document, std::string_view key) {
    const pugi::xml_node entry = lf_findParameter(document, key);
    if (!entry) return std::nullopt;
    // value() is at least an empty string, so the first character can be read even when the
    // attribute is missing. Only that character decides: "true" gives true, while "on" or " 1"
    // gives false.
    const char first = entry.attribute("value").value()[0];
    return first == '1' || first == 't' || first == 'T' || first == 'y' || first == 'Y';
}

std::optional<std::int32_t> gf_findIntParameter(const pugi::xml_node& document, std::string_view key) {
    const pugi::xml_node entry = lf_findParameter(document, key);
    if (!entry) return std::nullopt;
    // pugixml saturates numbers beyond the int range, which the settings then clamp.
    return entry.attribute("value").as_int(0);
}

std::optional<std::string> gf_findStringParameter(const pugi::xml_node& document, std::string_view key) {
    const pugi::xml_node entry = lf_findParameter(document, key);
    if (!entry) return std::nullopt;
    return std::string(entry.attribute("value").value());
}

// Existing entries of the key are not looked up. Since lf_findParameter returns the first match, a
// second entry of the same key would never be found.
bool gf_appendStringParameter(pugi::xml_node node, std::string_view key, std::string_view text) {
    pugi::xml_node entry = node.append_child("parameter");
    if (!entry) return false;
    // The order of the two calls puts the name first in the file. When either fails, control falls
    // through to the removal of the entry.
    if (gf_appendAttribute(entry, "name", key) && gf_appendAttribute(entry, "value", text)) return true;
    node.remove_child(entry);
    return false;
}

bool gf_appendBoolParameter(pugi::xml_node node, std::string_view key, bool value) {
    // Either word reads back as the same switch, because gf_findBoolParameter accepts a leading t
    // and not a leading f.
    return gf_appendStringParameter(node, key, value ? "true" : "false");
}

bool gf_appendIntParameter(pugi::xml_node node, std::string_view key, std::int32_t value) {
    return gf_appendStringParameter(node, key, std::to_string(value));
}
