// Endpoint texts, the passive address look-up, the session calls and port overrides.
#include "platform/net/endpoint.h"
#include "platform/net/port_override.h"
#include "platform/net/wsa_error.h"
#include "support/scoped_env.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

TEST(NetEndpoint, ParsesDottedQuadsOnly) {
    EXPECT_EQ(net::gf_parseIPv4("127.0.0.1"), std::optional<std::uint32_t>(0x7F000001));
    EXPECT_EQ(net::gf_parseIPv4("127.0.0.2"), std::optional<std::uint32_t>(0x7F000002));
    EXPECT_EQ(net::gf_parseIPv4("0.0.0.0"), std::optional<std::uint32_t>(0));
    EXPECT_EQ(net::gf_parseIPv4("255.255.255.255"), std::optional<std::uint32_t>(0xFFFFFFFF));
    for (const char* bad : {"", "127.0.0", "127.0.0.1.", "127.0.0.256", "localhost", "1.2.3.4x", " 1.2.3.4", "1..2.3",
                            "-1.2.3.4", "0001.2.3.4"}) {
        EXPECT_EQ(net::gf_parseIPv4(bad), std::nullopt) << bad;
    }
    EXPECT_EQ(net::gf_endpointText({0x7F000002, 49005}), "127.0.0.2:49005");
}

TEST(NetEndpoint, ParsesPortNumbers) {
    // Zero parses like other ports, so success must be read from the optional and not from the
    // number.
    EXPECT_EQ(net::gf_parsePort("0"), std::optional<std::uint16_t>(0));
    EXPECT_EQ(net::gf_parsePort("10747"), std::optional<std::uint16_t>(10747));
    EXPECT_EQ(net::gf_parsePort("65535"), std::optional<std::uint16_t>(65535));
    for (const char* bad : {"", "65536", "-1", "12ab", " 80", "100000"}) {
        EXPECT_EQ(net::gf_parsePort(bad), std::nullopt) << bad;
    }
}

TEST(NetEndpoint, PassiveAddressIsAllInterfacesOnThePort) {
    const net::PassiveAddress found = net::gf_resolvePassive("10747");
    EXPECT_EQ(found.error, 0);
    EXPECT_EQ(found.endpoint, (net::Endpoint{net::anyAddress, 10747}));
    EXPECT_NE(net::gf_resolvePassive("not-a-port").error, 0);
    // A number beyond the port range must not wrap around to another port.
    for (const char* tooLarge : {"65536", "75535", "99999999999999999999999"}) {
        // Cut to 16 bits, 65536 would become 0 and 75535 would become 9999; the last text does not
        // fit even 64 bits.
        EXPECT_EQ(net::gf_resolvePassive(tooLarge).error, net::WSATYPE_NOT_FOUND) << tooLarge;
    }
    EXPECT_EQ(net::gf_resolvePassive("65535").endpoint.port, 65535);
}

TEST(NetEndpoint, SessionStartupAcceptsVersionTwoOnly) {
    EXPECT_EQ(net::gf_wsaStartup(2, 2), 0);
    EXPECT_EQ(net::gf_wsaStartup(1, 1), net::WSAVERNOTSUPPORTED);
    EXPECT_EQ(net::gf_wsaCleanup(), 0);
}

TEST(NetPortOverride, VariableReplacesTheFixedPortOnlyWhenValid) {
    const char* name = "TARNWICK_PORT_TEST_ONLY";
    std::optional<testing_support::ScopedEnv> variable;
    // nullopt unsets the variable, so a value in the environment of the test run cannot leak into
    // the first case.
    variable.emplace(name, std::nullopt);
    net::PortChoice choice = net::gf_portWithOverride(name, 49005);
    EXPECT_EQ(choice.port, 49005);
    EXPECT_FALSE(choice.overridden);
    EXPECT_TRUE(choice.problem.empty());

    variable.emplace(name, "50123");
    choice = net::gf_portWithOverride(name, 49005);
    EXPECT_EQ(choice.port, 50123);
    EXPECT_TRUE(choice.overridden);

    // gf_parsePort takes "0", but as an override it is refused like 70000: the fixed port stays
    // and the problem text names the variable.
    for (const char* bad : {"0", "70000", "abc"}) {
        variable.emplace(name, bad);
        choice = net::gf_portWithOverride(name, 49004);
        EXPECT_EQ(choice.port, 49004) << bad;
        EXPECT_FALSE(choice.overridden);
        EXPECT_NE(choice.problem.find(name), std::string::npos) << choice.problem;
    }
}

}  // namespace
