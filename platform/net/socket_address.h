// Conversions between endpoints and the system's IPv4 socket addresses; included only by
// the socket sources of this folder.
#pragma once

#include "platform/net/endpoint.h"

#include <netinet/in.h>

namespace net {

inline sockaddr_in gf_socketAddress(const Endpoint& endpoint) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(endpoint.address);
    address.sin_port = htons(endpoint.port);
    return address;
}

inline Endpoint gf_endpointOf(const sockaddr_in& address) {
    return Endpoint{ntohl(address.sin_addr.s_addr), ntohs(address.sin_port)};
}

}  // namespace net
