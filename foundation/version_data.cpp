// Reading version numbers from "1.2.3" texts and JSON objects.
#include "foundation/version_data.h"

#include "foundation/log.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <charconv>
#include <regex>

namespace {

const std::regex& lf_versionPattern() {
    static const std::regex pattern(R"((\d+)\.(\d+)\.(\d+))", std::regex::ECMAScript);
    return pattern;
}

std::int32_t lf_decimal(const std::string& digits) {
    std::int32_t value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (error != std::errc() || end != digits.data() + digits.size())
        throw std::runtime_error("parse error in version string");
    return value;
}

// A missing key or a value that is no JSON integer gives 0.
std::int32_t lf_jsonMember(const nlohmann::json& object, const char* key) {
    const auto found = object.find(key);
    if (found == object.end() || !found->is_number_integer()) return 0;
    // Converting an integer beyond 32 bits would wrap silently into another version.
    if (found->is_number_unsigned()) {
        const auto value = found->get<std::uint64_t>();
        if (value > static_cast<std::uint64_t>(INT32_MAX)) throw std::runtime_error("parse error in version string");
        return static_cast<std::int32_t>(value);
    }
    const auto value = found->get<std::int64_t>();
    if (value < INT32_MIN || value > INT32_MAX) throw std::runtime_error("parse error in version string");
    return static_cast<std::int32_t>(value);
}

std::string_view lf_trim(std::string_view text) {
    constexpr std::string_view blanks = " \t\n\r\f\v";
    const auto first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(blanks);
    return text.substr(first, last - first + 1);
}

// The regex engine recurses once per character, so a long text from outside would overflow the
// stack; three 32-bit numbers with their dots are far shorter than this.
constexpr std::size_t longestDottedText = 64;

VersionData lf_parse(std::string_view text) {
    const std::string owned(text);
    std::smatch match;
    if (owned.size() <= longestDottedText && std::regex_match(owned, match, lf_versionPattern()))
        return {lf_decimal(match[1].str()), lf_decimal(match[2].str()), lf_decimal(match[3].str())};
    const std::string_view trimmed = lf_trim(text);
    if (!trimmed.empty() && trimmed.front() == '{') {
        const auto json = nlohmann::json::parse(trimmed);
        if (json.is_object())
            return {lf_jsonMember(json, "major"), lf_jsonMember(json, "minor"), lf_jsonMember(json, "patch")};
    }
    throw std::runtime_error("invalid version format");
}

}  // namespace

VersionData VersionData::parse(std::string_view text) {
    if (text.empty()) return {};
    try {
        return lf_parse(text);
    } catch (const std::exception& error) {
        gf_logLine(fmt::format("{} exception: {}", "VersionData", error.what()));
        return {};
    }
}

std::string VersionData::toString() const { return fmt::format("{}.{}.{}", major, minor, patch); }
