// Texts of an aircraft's identity for the log, and the callsign tests.
#include "aircraftdata/aircraft_identity.h"

#include "aircraftdata/code_pools.h"

#include <fmt/format.h>

namespace {

// Builds the log texts by nesting: the longer ones join callsignText, routeText and identityText
// with single blanks, so the padding chosen in those three decides how the columns line up. The
// widths are minimums, so a longer code is written in full and shifts what follows. Airline and
// model texts come from the code pools by id. The letter tests compare plain ASCII ranges and so
// do not depend on the locale.
bool lf_isAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

char lf_upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace

std::string identityText(const AircraftIdentity& ids) {
    // The comma and a three-letter code fill the four columns; id 0 leaves them blank. Airline
    // ABC, operator DEF, model B738 from the dbase with cargo gives "ABC,DEF B738.(C)".
    const std::string operatorPart =
        ids.operatorId != 0 ? fmt::format(",{}", gf_airlineCode(ids.operatorId)) : std::string();
    return fmt::format("{:3}{:4} {:4}{}{:3}", gf_airlineCode(ids.airlineId), operatorPart, gf_modelCode(ids.modelId),
                       ids.fromDbase == 1 ? "." : " ", ids.cargo == 1 ? "(C)" : "");
}

std::string routeText(const FlightIdentity& flight) {
    // Eight blanks are as wide as 3 + 2 + 3 of the other form, so the text after the route keeps
    // its column.
    if (flight.origin.isEmpty() && flight.destination.isEmpty()) return std::string(8, ' ');
    return fmt::format("{:3}->{:3}", flight.origin.toString(), flight.destination.toString());
}

std::string callsignText(const FlightIdentity& flight) { return fmt::format("{:8}", flight.callsign); }

std::string flightText(const FlightIdentity& flight) {
    return fmt::format("{} {:12} {}", callsignText(flight), flight.registration, routeText(flight));
}

std::string flightIdentityText(const FlightIdentity& flight) {
    return fmt::format("{} {}", flightText(flight), identityText(flight.ids));
}

std::string registrationIdentityText(const FlightIdentity& flight) {
    return fmt::format("{} {} {}", callsignText(flight), flight.registration, identityText(flight.ids));
}

std::string identityRegistrationText(const FlightIdentity& flight) {
    return fmt::format("{} {}", identityText(flight.ids), flight.registration);
}

bool hasValidCallsign(const FlightIdentity& flight) {
    return !flight.callsign.empty() && flight.callsign != "@@@@@@@@" && flight.callsign.size() <= 8;
}

std::optional<std::string> gf_airlineFromCallsign(std::string_view callsign) {
    // This test comes first because the lines below read callsign[3]; "ABC" alone therefore gives
    // nothing.
    if (callsign.size() <= 3) return std::nullopt;
    if (!lf_isAsciiLetter(callsign[0]) || !lf_isAsciiLetter(callsign[1]) || !lf_isAsciiLetter(callsign[2]))
        return std::nullopt;
    if (callsign[3] < '0' || callsign[3] > '9') return std::nullopt;
    return std::string{lf_upper(callsign[0]), lf_upper(callsign[1]), lf_upper(callsign[2])};
}
