// IPv4 endpoints (address and port), their texts, and the passive address look-up the
// TCP server resolves its port text with.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace net {

// Address in host byte order: 127.0.0.1 is 0x7F000001.
struct Endpoint {
    std::uint32_t address = 0;
    std::uint16_t port = 0;

    friend bool operator==(const Endpoint&, const Endpoint&) = default;
};

inline constexpr std::uint32_t anyAddress = 0;
inline constexpr std::uint32_t loopbackAddress = 0x7F000001;

// Dotted quad only ("127.0.0.2"); no name look-up.
std::optional<std::uint32_t> gf_parseIPv4(std::string_view text);
std::string gf_addressText(std::uint32_t address);
std::string gf_endpointText(const Endpoint& endpoint);  // "127.0.0.1:49005"

// A decimal port 0..65535, nothing else.
std::optional<std::uint16_t> gf_parsePort(std::string_view text);

struct PassiveAddress {
    int error = 0;  // 0 or a Winsock code of the look-up
    Endpoint endpoint;
};

// The local passive IPv4 stream address for a numeric port text (the server's listening
// address on all interfaces).
PassiveAddress gf_resolvePassive(const std::string& portText);

// Socket sessions: Linux needs none, but callers keep the Winsock start-up discipline.
// Returns 0 for version 2.x and above, WSAVERNOTSUPPORTED below.
int gf_wsaStartup(int majorVersion, int minorVersion);
int gf_wsaCleanup();

}  // namespace net
