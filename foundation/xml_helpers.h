// What the program builds on pugixml: saving a document with its declaration, attribute access,
// and the <parameter name value> entries that "parameters.xml" and the airport files share.
#pragma once

#include <pugixml.hpp>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// Saves as UTF-8 with the declaration version "1.0", encoding "UTF-8" (inserted or completed
// when missing) and two blanks of indent per level, replacing the file whole or not at all.
// True when the file was written; logs nothing (callers say what failed).
bool gf_saveXml(pugi::xml_document& document, const std::filesystem::path& path);
// The text gf_saveXml writes, for callers that compare it with a file before they save it.
// Nothing when the document cannot be written.
std::optional<std::string> gf_xmlText(pugi::xml_document& document);

// Keeps the first `levels` levels of nodes below the document and drops what is nested deeper;
// true when something was dropped. Safe for any depth (no recursion over the deep part).
bool gf_cutDeeperThan(pugi::xml_document& document, int levels);

// The named attribute's text, "" when the node has no such attribute.
std::string gf_attributeString(const pugi::xml_node& node, std::string_view name);

// Sets the attribute's text, appending the attribute when the node lacks it.
bool gf_setStringAttribute(pugi::xml_node node, std::string_view name, std::string_view text);

// Appends an attribute; false when it cannot be appended.
bool gf_appendAttribute(pugi::xml_node node, std::string_view name, std::string_view value);
bool gf_appendStringAttribute(pugi::xml_node node, std::string_view name, const std::string& value);

// Look-ups of <parameter name="key" value="..."/> among the <parameters> under <root> (or
// directly under the document when it has no <root>). The first entry of the key counts;
// nothing when there is no such entry.
// Switches: true when the value starts with 1, t, T, y or Y; a missing value is false.
std::optional<bool> gf_findBoolParameter(const pugi::xml_node& document, std::string_view key);
// Numbers: a missing value or one that is no number gives 0.
std::optional<std::int32_t> gf_findIntParameter(const pugi::xml_node& document, std::string_view key);
// Texts: unchanged; a missing value is "".
std::optional<std::string> gf_findStringParameter(const pugi::xml_node& document, std::string_view key);

// Append a <parameter> with name first and value second ("true"/"false", decimal, the text).
// False when the entry cannot be appended whole; nothing half-made is left.
bool gf_appendBoolParameter(pugi::xml_node node, std::string_view key, bool value);
bool gf_appendIntParameter(pugi::xml_node node, std::string_view key, std::int32_t value);
bool gf_appendStringParameter(pugi::xml_node node, std::string_view key, std::string_view text);
