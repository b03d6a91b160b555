// What an aircraft is (AircraftIdentity), the head of every traffic and aircraft record
// (FlightIdentity), the texts under which the log names an aircraft, and callsign tests.
#pragma once

#include "foundation/fixed_code.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Eight bytes, copied by value; the ids point into the airline and model code pools.
struct AircraftIdentity {
    std::uint16_t airlineId = 0;   // 0 = none
    std::uint16_t operatorId = 0;  // 0 = none
    std::uint16_t modelId = 0;     // 0 = none
    std::uint8_t cargo = 0;        // 1 for a cargo aircraft or livery
    std::uint8_t fromDbase = 0;    // 1 when taken from a registration record of the dbase

    friend bool operator==(const AircraftIdentity&, const AircraftIdentity&) = default;
};
static_assert(sizeof(AircraftIdentity) == 8);

struct FlightIdentity {
    AircraftIdentity ids;
    FixedCode<3> origin;       // empty when not given
    FixedCode<3> destination;  // empty when not given
    // Set once a live aircraft has taken over the callsigns of a learned stand use.
    std::uint8_t namesAdopted = 0;
    std::string callsign;   // shown, and given to the simulator as the tail number
    std::string callsign1;  // a live aircraft starts with its own callsign here
    std::string callsign2;
    std::string registration;
};

// "{:3}{:4} {:4}{}{:3}": airline, ",operator" or nothing, model, "." or blank, "(C)" or nothing.
std::string identityText(const AircraftIdentity& ids);

// "{:3}->{:3}" of origin and destination; eight blanks when neither is set.
std::string routeText(const FlightIdentity& flight);

std::string callsignText(const FlightIdentity& flight);              // "{:8}"
std::string flightText(const FlightIdentity& flight);                // callsign, registration, route
std::string flightIdentityText(const FlightIdentity& flight);        // flightText, identityText
std::string registrationIdentityText(const FlightIdentity& flight);  // callsign, registration, identity
std::string identityRegistrationText(const FlightIdentity& flight);  // identity, registration

// Not empty, not the "@@@@@@@@" placeholder of a missing callsign, at most 8 characters.
bool hasValidCallsign(const FlightIdentity& flight);

// The upper-cased first three letters when the callsign has more than three characters,
// three letters first and a digit fourth ("klm1234" gives "KLM"); otherwise nothing.
std::optional<std::string> gf_airlineFromCallsign(std::string_view callsign);
