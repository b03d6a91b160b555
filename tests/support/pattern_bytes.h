// Test bytes that are not all alike, so that a shifted, dropped or repeated piece shows.
#pragma once

#include <cstddef>
#include <string>

namespace testing_support {

inline std::string patternBytes(std::size_t size) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 131 + 7) % 251);
    return bytes;
}

}  // namespace testing_support
