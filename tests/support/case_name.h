// Test names for table cases written as sentences: "id 10001 is live" becomes Id10001IsLive,
// which GoogleTest accepts and a ctest line shows in full.
#pragma once

#include <cctype>
#include <string>
#include <string_view>

namespace testing_support {

inline std::string caseName(std::string_view sentence) {
    std::string name;
    bool wordStart = true;
    for (const char c : sentence) {
        const auto byte = static_cast<unsigned char>(c);
        if (!std::isalnum(byte)) {
            wordStart = true;
            continue;
        }
        name += wordStart ? static_cast<char>(std::toupper(byte)) : c;
        wordStart = false;
    }
    return name.empty() ? std::string("Unnamed") : name;
}

}  // namespace testing_support
