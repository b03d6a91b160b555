// The read-only registry: keys and their string values, read from the text file that
// $TARNWICK_REGISTRY names (an empty registry when it is unset or unreadable).
//
// File format (UTF-8, a leading byte-order mark skipped): a line "[ROOT\sub\key]" opens a key, e.g.
// "[HKEY_LOCAL_MACHINE\SOFTWARE\Lockheed Martin\Prepar3D v5]"; the lines "Name=Value" below it
// are its string values (the text after the first '=' as it stands). Blank lines and lines
// starting with ';' or '#' are ignored. Key paths and value names compare without regard to
// case, as on Windows.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace registry {

enum class Root { LocalMachine };

// An opened key: a copy of its values taken when it was opened.
struct Key {
    std::string path;
    std::map<std::string, std::string> values;  // by upper-case name, UTF-8
};

// The key under `root`; nullopt when the registry has no such key or cannot be read.
std::optional<Key> gf_openKey(Root root, std::string_view subKey);

// A string value of an opened key as wide text; nullopt when the value is missing or its text
// is no valid UTF-8.
std::optional<std::wstring> gf_readString(const Key& key, std::string_view valueName);

}  // namespace registry
