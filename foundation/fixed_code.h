// Codes of exactly N characters A-Z / 0-9: airport ICAO (4) and IATA (3) codes, airline codes (3).
#pragma once

#include <array>
#include <compare>
#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>

template <std::size_t N>
struct FixedCode {
    // All zero bytes: no code.
    std::array<char, N> bytes{};

    FixedCode() = default;

    // Lower-case letters are raised; any other text than N letters or digits throws
    // std::invalid_argument "FixedCode: invalid string (length/charset)".
    explicit FixedCode(std::string_view text) {
        if (text.size() != N) raiseInvalid();
        for (std::size_t i = 0; i < N; ++i) {
            char c = text[i];
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
            if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) raiseInvalid();
            bytes[i] = c;
        }
    }

    bool isEmpty() const { return bytes == std::array<char, N>{}; }

    // The N characters; the empty code gives the empty text rather than N zero bytes.
    std::string toString() const { return isEmpty() ? std::string() : std::string(bytes.data(), N); }

    friend auto operator<=>(const FixedCode&, const FixedCode&) = default;

private:
    [[noreturn]] static void raiseInvalid() {
        throw std::invalid_argument("FixedCode: invalid string (length/charset)");
    }
};
