// One aircraft in the stand-in's world: the user aircraft or an AI object a client created.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace simhost {

// Bits of "LIGHT STATES".
enum LightBit : std::int64_t {
    lightNav = 0x1,
    lightBeacon = 0x2,
    lightLanding = 0x4,
    lightTaxi = 0x8,
    lightStrobe = 0x10,
    lightPanel = 0x20,
    lightRecognition = 0x40,
    lightWing = 0x80,
    lightLogo = 0x100,
    lightCabin = 0x200,
    lightsAll = 0x3FF,
};

struct SimObject {
    std::uint32_t id = 0;
    bool isUser = false;
    std::uint32_t ownerSession = 0;  // the client that created it; 0 for the user aircraft

    std::string title;
    std::string atcModel;
    std::string atcId;

    // Pose: degrees and feet.
    double latitude = 0.0;
    double longitude = 0.0;
    double altitudeFt = 0.0;
    double pitchDeg = 0.0;
    double bankDeg = 0.0;
    double headingDeg = 0.0;
    double verticalSpeedFps = 0.0;
    double airspeedKt = 0.0;
    double groundSpeedKt = 0.0;
    bool userOnGround = false;  // the user aircraft's own flag; AI objects derive theirs

    double staticCgFt = 0.0;
    double staticPitchRad = 0.0;

    std::int64_t lights = 0;
    bool gearDown = true;
    double flapsPercent = 0.0;
    double spoilersPercent = 0.0;
    std::array<double, 4> throttlePercent{};
    bool enginesRunning = false;

    bool released = false;  // AI control given up
    bool freezeLatLon = false;
    bool freezeAltitude = false;
    bool freezeAttitude = false;

    std::string flightPlanPath;
    std::string departure;
    std::string destination;
};

// On the ground: the user's flag, or for an AI object its centre of gravity within 1 ft of its
// resting height above the ground.
bool gf_onGround(const SimObject& object, double groundAltitudeFt);

// Names of variables and events compare in upper case.
std::string gf_upperAscii(std::string_view text);

}  // namespace simhost
