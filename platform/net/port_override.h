// The fixed RealTraffic ports and the environment overrides that let tests use other
// (ephemeral) ports. The TCP server's port stays the PORT_NUMBER setting.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace net {

inline constexpr std::uint16_t defaultTrafficPort = 49005;
inline constexpr std::uint16_t defaultWeatherPort = 49004;
inline constexpr std::string_view trafficPortEnvVariable = "TARNWICK_PORT_TRAFFIC";
inline constexpr std::string_view weatherPortEnvVariable = "TARNWICK_PORT_WEATHER";

struct PortChoice {
    std::uint16_t port = 0;
    bool overridden = false;
    // Set when the variable holds no port 1..65535; the fixed port is used then.
    std::string problem;
};

// The port named by the environment variable when it is set, else the fixed port.
PortChoice gf_portWithOverride(std::string_view variable, std::uint16_t fixedPort);

}  // namespace net
