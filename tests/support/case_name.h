// Printable names for the cases of a parameterised table: a case described in words becomes a
// test name GoogleTest accepts, "a notice stamped 1 goes" -> "ANoticeStamped1Goes".
#pragma once

#include <cctype>
#include <string>
#include <string_view>

namespace testing_support {

inline std::string caseName(std::string_view words) {
    std::string name;
    bool upper = true;
    for (const char c : words) {
        if (std::isalnum(static_cast<unsigned char>(c)) == 0) {
            upper = true;
            continue;
        }
        name.push_back(upper ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c);
        upper = false;
    }
    return name.empty() ? std::string("Unnamed") : name;
}

// For INSTANTIATE_TEST_SUITE_P over cases with a `name` in words.
struct CaseNameOf {
    template <typename Info>
    std::string operator()(const Info& info) const {
        return caseName(info.param.name);
    }
};

}  // namespace testing_support
