// Declaration-completing save, attribute helpers and <parameter> entries over pugixml.
#include "foundation/xml_helpers.h"

#include "foundation/safe_save.h"

#include <exception>

namespace {

// pugixml of this release takes names as C strings.
std::string lf_name(std::string_view name) { return std::string(name); }

// Collects pugixml's output into the replacement file; a failed write is kept by the file.
class ReplacementWriter : public pugi::xml_writer {
public:
    explicit ReplacementWriter(FileReplacement& file) : file_(file) {}
    void write(const void* data, size_t size) override {
        file_.write(std::string_view(static_cast<const char*>(data), size));
    }

private:
    FileReplacement& file_;
};

void lf_completeDeclaration(pugi::xml_document& document) {
    pugi::xml_node declaration;
    for (pugi::xml_node child : document.children()) {
        if (child.type() == pugi::node_declaration) {
            declaration = child;
            break;
        }
    }
    if (!declaration) declaration = document.prepend_child(pugi::node_declaration);
    gf_setStringAttribute(declaration, "version", "1.0");
    gf_setStringAttribute(declaration, "encoding", "UTF-8");
}

pugi::xml_node lf_parametersElement(const pugi::xml_node& document) {
    const pugi::xml_node root = document.child("root");
    return (root ? root : document).child("parameters");
}

pugi::xml_node lf_findParameter(const pugi::xml_node& document, std::string_view key) {
    for (pugi::xml_node entry : lf_parametersElement(document).children("parameter")) {
        if (std::string_view(entry.attribute("name").value()) == key) return entry;
    }
    return {};
}

}  // namespace

bool gf_saveXml(pugi::xml_document& document, const std::filesystem::path& path) {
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

std::string gf_attributeString(const pugi::xml_node& node, std::string_view name) {
    return node.attribute(lf_name(name).c_str()).value();
}

bool gf_setStringAttribute(pugi::xml_node node, std::string_view name, std::string_view text) {
    const std::string attributeName = lf_name(name);
    pugi::xml_attribute attribute = node.attribute(attributeName.c_str());
    if (!attribute) attribute = node.append_attribute(attributeName.c_str());
    return attribute && attribute.set_value(std::string(text).c_str());
}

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

bool gf_appendStringParameter(pugi::xml_node node, std::string_view key, std::string_view text) {
    pugi::xml_node entry = node.append_child("parameter");
    if (!entry) return false;
    if (gf_appendAttribute(entry, "name", key) && gf_appendAttribute(entry, "value", text)) return true;
    node.remove_child(entry);
    return false;
}

bool gf_appendBoolParameter(pugi::xml_node node, std::string_view key, bool value) {
    return gf_appendStringParameter(node, key, value ? "true" : "false");
}

bool gf_appendIntParameter(pugi::xml_node node, std::string_view key, std::int32_t value) {
    return gf_appendStringParameter(node, key, std::to_string(value));
}
