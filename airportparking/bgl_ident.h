// The ICAO idents of BGL airport records: base-38 packed codes, and whether the airports
// database supports the airport.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

struct IcaoIdent {
    std::string text;
    bool supported = false;
    friend bool operator==(const IcaoIdent&, const IcaoIdent&) = default;
};

// The value shifted right by 5 bits, read as base-38 digits, most significant first: 0 a blank,
// 1 an invalid digit, 2-11 "0" to "9", 12-37 "A" to "Z". An ident with a blank or invalid digit
// is not supported; any other goes through gf_checkIcaoIdent.
IcaoIdent gf_decodeIcaoIdent(std::uint32_t value);

// A text of 3 or 4 characters upper-cased; a 4-character text the airports database lists is
// supported, one it does not list is not (scan log "{} is not an airport supported by
// RealTraffic "). Throws the FixedCode error for a 4-character text with a character outside A-Z
// and 0-9.
IcaoIdent gf_checkIcaoIdent(std::string_view text);
