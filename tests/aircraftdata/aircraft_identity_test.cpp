// Texts under which the log names an aircraft, and the callsign tests.
#include "aircraftdata/aircraft_identity.h"

#include "aircraftdata/code_pools.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

// Checks the fixed-column texts that describe an aircraft and the two callsign rules. The fixture
// empties the code pools, interns two airlines and one model, and keeps their ids; flight() then
// builds identities from those ids, so the texts can be looked up again. The pools are shared, so
// they are emptied again after each test.
class AircraftIdentityTest : public ::testing::Test {
protected:
    void SetUp() override {
        gf_resetCodePools();
        klm = gf_internAirline("KLM");
        tra = gf_internAirline("TRA");
        b738 = gf_internModel("B738");
    }
    void TearDown() override { gf_resetCodePools(); }

    FlightIdentity flight(std::string callsign, std::string registration, std::string origin, std::string destination) {
        FlightIdentity f;
        f.ids = AircraftIdentity{klm, 0, b738, 0, 1};
        // An empty argument leaves the code at its default instead of building one from an empty
        // text; the route test relies on this for its blanks.
        if (!origin.empty()) f.origin = FixedCode<3>(origin);
        if (!destination.empty()) f.destination = FixedCode<3>(destination);
        f.callsign = std::move(callsign);
        f.registration = std::move(registration);
        return f;
    }

    std::uint16_t klm = 0, tra = 0, b738 = 0;
};

TEST_F(AircraftIdentityTest, IdentityTextIsSixteenColumnsByteForByte) {
    struct Case {
        AircraftIdentity ids;
        const char* expected;
    };
    // The columns are three for the airline, four for a comma and second airline, a blank, four
    // for the model, one for the dot and three for "(C)", 16 in all. The fourth id field switches
    // "(C)" on, the fifth the dot.
    const Case cases[] = {
        {{klm, 0, b738, 0, 1}, "KLM     B738.   "},
        {{klm, tra, b738, 1, 1}, "KLM,TRA B738.(C)"},
        {{klm, 0, b738, 1, 0}, "KLM     B738 (C)"},
        {{0, 0, 0, 0, 0}, "                "},
        // Ids never handed out print blanks, never foreign bytes.
        {{900, 0, 900, 0, 0}, "                "},
    };
    for (const Case& c : cases) EXPECT_EQ(identityText(c.ids), c.expected);
}

TEST_F(AircraftIdentityTest, LongCodesAreNeverCut) {
    const std::uint16_t longAirline = gf_internAirline("KLMTRA");
    // The six-letter airline pushes the rest along: the text grows from 16 to 19 characters, and
    // the blank columns of the second airline remain.
    EXPECT_EQ(identityText({longAirline, 0, b738, 0, 0}), "KLMTRA     B738    ");
}

TEST_F(AircraftIdentityTest, RouteTextWritesUnsetCodesAsBlanks) {
    EXPECT_EQ(routeText(flight("A", "", "AMS", "JFK")), "AMS->JFK");
    EXPECT_EQ(routeText(flight("A", "", "", "JFK")), "   ->JFK");
    EXPECT_EQ(routeText(flight("A", "", "AMS", "")), "AMS->   ");
    EXPECT_EQ(routeText(flight("A", "", "", "")), "        ");
}

TEST_F(AircraftIdentityTest, FlightTextsCombineCallsignRegistrationRouteAndIdentity) {
    const FlightIdentity f = flight("KLM1234", "PH-BXA", "AMS", "JFK");
    // Padded with blanks to eight characters; the separator in the texts below comes on top, hence
    // two blanks after KLM1234.
    EXPECT_EQ(callsignText(f), "KLM1234 ");
    EXPECT_EQ(flightText(f), "KLM1234  PH-BXA       AMS->JFK");
    EXPECT_EQ(flightIdentityText(f), "KLM1234  PH-BXA       AMS->JFK KLM     B738.   ");
    // Here the registration is not padded to its 12 columns, unlike in the two texts above.
    EXPECT_EQ(registrationIdentityText(f), "KLM1234  PH-BXA KLM     B738.   ");
    EXPECT_EQ(identityRegistrationText(f), "KLM     B738.    PH-BXA");

    const FlightIdentity bare = flight("LONGCALLSIGN", "", "", "");
    // A callsign over eight characters is kept whole. The blanks are a separator, 12 columns of
    // registration, another separator and 8 columns of empty route.
    EXPECT_EQ(flightText(bare), "LONGCALLSIGN" + std::string(1 + 12 + 1 + 8, ' '));
}

TEST_F(AircraftIdentityTest, ValidCallsignIsSetNotPlaceholderAndAtMostEightCharacters) {
    // The row of eight @ signs has a permitted length and is refused only as the placeholder; nine
    // characters are one too many.
    const std::pair<const char*, bool> cases[] = {
        {"", false}, {"@@@@@@@@", false}, {"KLM12345X", false}, {"KLM12345", true}, {"K", true},
    };
    for (const auto& [callsign, valid] : cases) {
        EXPECT_EQ(hasValidCallsign(flight(callsign, "", "", "")), valid) << callsign;
    }
}

TEST_F(AircraftIdentityTest, AirlineFromCallsignNeedsThreeLettersAndADigit) {
    const std::pair<const char*, std::optional<std::string>> cases[] = {
        {"klm1234", "KLM"},       {"KLM1", "KLM"},       {"KL123", std::nullopt},
        {"KLMX12", std::nullopt}, {"KLM", std::nullopt}, {"KL1A2", std::nullopt},
        {"1LM123", std::nullopt}, {"", std::nullopt},    {"\xC3\x84LM1", std::nullopt},
    };
    // Lower case is accepted and raised to upper case. The digit must come directly after three
    // letters, so KLMX12 and KL1A2 give nothing, and bytes outside ASCII do not count as letters.
    for (const auto& [callsign, airline] : cases) EXPECT_EQ(gf_airlineFromCallsign(callsign), airline) << callsign;
}

}  // namespace
