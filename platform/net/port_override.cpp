// Reading a port override from the environment.
#include "platform/net/port_override.h"

#include "platform/net/endpoint.h"

#include <cstdlib>

namespace net {

PortChoice gf_portWithOverride(std::string_view variable, std::uint16_t fixedPort) {
    const std::string name(variable);
    const char* value = std::getenv(name.c_str());
    // An empty variable counts as unset and reports no problem.
    if (value == nullptr || *value == '\0') {
        return {fixedPort, false, {}};
    }
    const std::optional<std::uint16_t> port = gf_parsePort(value);
    // gf_parsePort accepts 0, so it is refused here. With "70000" and the fixed port 49005, the
    // result is 49005 plus the problem text.
    if (!port || *port == 0) {
        return {fixedPort, false,
                name + " is \"" + value + "\", not a port 1..65535; using " + std::to_string(fixedPort)};
    }
    return {*port, true, {}};
}

}  // namespace net
