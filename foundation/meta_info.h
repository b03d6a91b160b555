// The <meta> header under <root> of the program's own data files: one <info name value> per entry.
#pragma once

#include <pugixml.hpp>

#include <optional>
#include <string>
#include <string_view>

inline constexpr std::string_view metaAuthor = "Tarnwick_P3D";
inline constexpr std::string_view metaCopyrightLine = "Copyright (c) Tarnwick_P3D. All rights reserved.";

// The header as read. Texts are empty when their entry is absent; sim is -1 when absent and 0
// when its value is missing or no number.
struct MetaInfo {
    std::string author;
    std::string version;
    std::string date;
    std::string copyright;
    std::string P3D;
    std::string MSFS;
    int sim = -1;
};

// Appends <meta> (and <root> when missing) with author, the given version, today's date, the
// copyright line and the given sim number. False when an entry cannot be written.
bool gf_writeMeta(pugi::xml_node node, const MetaInfo& meta);

// The header of a document. Nothing without <meta>, without a non-empty "copyright" (an empty one
// is logged as an error), or, unless acceptWithoutSim, without any "P3D", "MSFS" or "sim" entry.
std::optional<MetaInfo> gf_readMeta(const pugi::xml_node& document, bool acceptWithoutSim);
