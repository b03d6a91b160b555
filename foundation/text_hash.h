// Hashing for text-keyed hash containers that are searched with a std::string_view, so that a
// look-up builds no std::string.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const noexcept { return std::hash<std::string_view>{}(text); }
};

// For std::unordered_map<std::string, V, TextHash, TextEqual> and the matching set.
using TextEqual = std::equal_to<>;
