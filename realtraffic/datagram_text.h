// Texts taken from RealTraffic's datagrams, made safe to write into the log.
#pragma once

#include <string>
#include <string_view>

// The text with every control character (codes 0 to 31 and 127) replaced by '?', so that a
// datagram can neither break a log line nor smuggle terminal controls into it.
std::string gf_printableText(std::string_view text);

// Whether the text holds a control character at all (the common case needs no copy).
bool gf_hasControlCharacter(std::string_view text);
