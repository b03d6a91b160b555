// The registry file behind the read-only registry.
#include "platform/registry/registry.h"

#include "platform/text/utf16.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>

namespace registry {

namespace {

// Looks up one key in a text file and hands back a copy of its values. Opening a key reads the
// file again from the start, line by line, and collects entries only while the latest section
// header names the wanted key. Paths and value names go through the same normalizing helpers when
// stored and when looked up, which is what makes the comparisons ignore case. Reading a string
// then works on the copy alone and converts it from UTF-8 to wide text.
constexpr std::string_view utf8Bom = "\xEF\xBB\xBF";

// The lambda takes unsigned char because toupper is undefined for negative values, which bytes
// above 127 are where char is signed.
std::string lf_upper(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return out;
}

// The file is opened in binary mode, so a CRLF line still ends in '\r' here; it is dropped along
// with the blanks.
std::string_view lf_trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.remove_suffix(1);
    return text;
}

std::string_view lf_rootName(Root root) {
    switch (root) {
        case Root::LocalMachine:
            return "HKEY_LOCAL_MACHINE";
    }
    return "";
}

// "A\\B\" and "a\b" name the same key.
std::string lf_keyName(std::string_view path) {
    std::string out;
    for (const char c : lf_upper(lf_trim(path))) {
        if (c == '/') continue;
        // Skips leading and doubled separators.
        if (c == '\\' && (out.empty() || out.back() == '\\')) continue;
        out.push_back(c);
    }
    while (!out.empty() && out.back() == '\\') out.pop_back();
    return out;
}

}  // namespace

std::optional<Key> gf_openKey(Root root, std::string_view subKey) {
    const char* file = std::getenv("TARNWICK_REGISTRY");
    if (file == nullptr || *file == '\0') return std::nullopt;
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    // An empty subKey leaves only the root's name, as the trailing backslash is stripped.
    const std::string wanted = lf_keyName(std::string(lf_rootName(root)) + "\\" + std::string(subKey));
    std::optional<Key> found;
    bool inWanted = false;
    bool firstLine = true;
    for (std::string raw; std::getline(in, raw);) {
        // Editors on Windows often save UTF-8 with a byte-order mark; it is no part of the key.
        if (firstLine && raw.starts_with(utf8Bom)) raw.erase(0, utf8Bom.size());
        firstLine = false;
        const std::string_view line = lf_trim(raw);
        if (line.empty() || line.front() == ';' || line.front() == '#') continue;
        // A lone "[" fails the second test, so size() - 2 below cannot wrap.
        if (line.front() == '[' && line.back() == ']') {
            inWanted = lf_keyName(line.substr(1, line.size() - 2)) == wanted;
            // When a key has several sections, the first gives the path and later ones add their
            // entries to the same Key.
            if (inWanted && !found) found = Key{std::string(line.substr(1, line.size() - 2)), {}};
            continue;
        }
        if (!inWanted) continue;
        const auto equals = line.find('=');
        if (equals == std::string_view::npos) continue;
        const std::string name = lf_upper(lf_trim(line.substr(0, equals)));
        // The first entry of a name counts, as a key holds each value once.
        found->values.emplace(name, std::string(line.substr(equals + 1)));
    }
    return found;
}

std::optional<std::wstring> gf_readString(const Key& key, std::string_view valueName) {
    const auto it = key.values.find(lf_upper(lf_trim(valueName)));
    if (it == key.values.end()) return std::nullopt;
    // Checked on reading rather than on opening, so one malformed value leaves the rest of the key
    // usable.
    if (!text::gf_isValidUtf8(it->second)) return std::nullopt;
    return text::gf_utf8ToWide(it->second);
}

}  // namespace registry
