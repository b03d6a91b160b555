// IPv4 endpoint texts and the passive address look-up.
#include "platform/net/endpoint.h"

#include "platform/net/wsa_error.h"

#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <charconv>

namespace net {

namespace {

// Callers work with Winsock codes, so the look-up's own results are translated; whatever has no
// counterpart here becomes WSAEINVAL.
int lf_lookupError(int result) {
    switch (result) {
        case EAI_NONAME:
            return WSAHOST_NOT_FOUND;
        case EAI_SERVICE:
            return WSATYPE_NOT_FOUND;
        case EAI_AGAIN:
            return WSATRY_AGAIN;
        case EAI_FAIL:
            return WSANO_RECOVERY;
        case EAI_FAMILY:
            return WSAEAFNOSUPPORT;
        case EAI_SOCKTYPE:
            return WSAESOCKTNOSUPPORT;
        case EAI_MEMORY:
            return WSAENOBUFS;
        default:
            return WSAEINVAL;
    }
}

}  // namespace

std::optional<std::uint32_t> gf_parseIPv4(std::string_view text) {
    std::uint32_t address = 0;
    const char* at = text.data();
    const char* end = text.data() + text.size();
    for (int part = 0; part < 4; ++part) {
        if (part > 0) {
            if (at == end || *at != '.') {
                return std::nullopt;
            }
            ++at;
        }
        // Each part must start with a digit, which refuses empty parts as in "1..2.3" and texts
        // that end after a dot.
        if (at == end || *at < '0' || *at > '9') {
            return std::nullopt;
        }
        unsigned value = 0;
        auto [next, ec] = std::from_chars(at, end, value);
        // The length limit refuses "0001" although its value would fit. Up to three digits are
        // read as decimal even with leading zeros, so "010" is 10.
        if (ec != std::errc{} || value > 255 || next - at > 3) {
            return std::nullopt;
        }
        address = (address << 8) | value;
        at = next;
    }
    // Refuses anything after the fourth part, such as a blank or a fifth part.
    if (at != end) {
        return std::nullopt;
    }
    return address;
}

std::string gf_addressText(std::uint32_t address) {
    return std::to_string(address >> 24) + '.' + std::to_string((address >> 16) & 0xFF) + '.' +
           std::to_string((address >> 8) & 0xFF) + '.' + std::to_string(address & 0xFF);
}

std::string gf_endpointText(const Endpoint& endpoint) {
    return gf_addressText(endpoint.address) + ':' + std::to_string(endpoint.port);
}

std::optional<std::uint16_t> gf_parsePort(std::string_view text) {
    // Five characters suffice for 65535 and keep the number far below overflow. Leading zeros
    // count too: "00080" is 80, "000080" is refused.
    if (text.empty() || text.size() > 5) {
        return std::nullopt;
    }
    unsigned value = 0;
    auto [next, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be used up, so "80a" fails. Port 0 passes, and a caller that cannot use
    // it has to refuse it itself.
    if (ec != std::errc{} || next != text.data() + text.size() || value > 65535) {
        return std::nullopt;
    }
    return static_cast<std::uint16_t>(value);
}

PassiveAddress gf_resolvePassive(const std::string& portText) {
    // glibc takes a numeric port modulo 65536 ("75535" would listen on 9999); Winsock refuses it.
    const std::size_t digitsAt = std::min(portText.find_first_not_of(" \t\n\r\f\v"), portText.size());
    unsigned long number = 0;
    const auto [next, ec] = std::from_chars(portText.data() + digitsAt, portText.data() + portText.size(), number);
    // An unmoved `next` means no digits were found, and such a text is left to getaddrinfo to
    // judge. On overflow from_chars still moves past the digits, so huge numbers are refused here
    // as well.
    if (next != portText.data() + digitsAt && (ec == std::errc::result_out_of_range || number > 65535)) {
        return {WSATYPE_NOT_FOUND, {}};
    }
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    // With a null host name, AI_PASSIVE yields the wildcard address. AI_NUMERICSERV prevents a
    // look-up of service names such as "http".
    hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
    addrinfo* list = nullptr;
    const int result = getaddrinfo(nullptr, portText.c_str(), &hints, &list);
    if (result != 0) {
        return {lf_lookupError(result), {}};
    }
    // This error stands when the list holds no usable IPv4 entry; the first usable one replaces
    // it.
    PassiveAddress found{WSANO_DATA, {}};
    for (addrinfo* entry = list; entry != nullptr; entry = entry->ai_next) {
        if (entry->ai_family == AF_INET && entry->ai_addrlen >= sizeof(sockaddr_in)) {
            const auto* in = reinterpret_cast<const sockaddr_in*>(entry->ai_addr);
            // The values are copied in host byte order, so nothing refers to the list once it is
            // freed.
            found = {0, {ntohl(in->sin_addr.s_addr), ntohs(in->sin_port)}};
            break;
        }
    }
    freeaddrinfo(list);
    return found;
}

int gf_wsaStartup(int majorVersion, int /*minorVersion*/) { return majorVersion >= 2 ? 0 : WSAVERNOTSUPPORTED; }

int gf_wsaCleanup() { return 0; }

}  // namespace net
