// A route generator for traffic tests: an aircraft flies a polyline with speed and altitude
// profiles, and every few seconds a traffic line is sent as RealTraffic sends them, optionally
// with noise, gaps, position and speed jumps, repeated and out-of-order time stamps.
#pragma once

#include "foundation/geo.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace testing_support {

// One corner of the route: the speed and altitude there; between corners both change evenly
// with the distance flown.
struct RouteCorner {
    LatLon at;
    double groundSpeedKt = 0.0;
    double altitudeFt = 0.0;  // pressure altitude as the line reports it
    bool onGround = false;
    double waitSeconds = 0.0;  // stands still here this long before going on
    bool tailFirst = false;    // the leg from here is driven backwards (a pushback): the nose
                               // points against the track
};

struct RouteAircraft {
    std::uint32_t hexid = 4736262;
    std::string callsign = "KLM1234";
    std::string type = "B738";
    std::string registration = "PH-BXA";
    std::string origin = "LHR";  // "null" for none
    std::string destination = "AMS";
    std::string category = "A3";
    bool adsb = true;  // "adsb_icao": the true heading is reported
};

// A time span without lines, a displaced line and a line with a wrong speed.
struct RouteGap {
    double from = 0.0;  // seconds after the route's start
    double to = 0.0;
};
struct RouteJump {
    double at = 0.0;           // the first line at or after this second is displaced...
    double northMetres = 0.0;  // ...by this much
    double eastMetres = 0.0;
    bool persistent = false;   // every later line too (the aircraft "moved")
    double speedFactor = 1.0;  // the line's ground speed multiplied
};

struct RouteOptions {
    double intervalSeconds = 5.0;
    double startUnix = 1766318400.0;  // time stamp of the route's start
    double startOffset = 0.0;         // feed time of the first line, seconds
    double endSeconds = -1.0;         // stop here; -1: at the last corner
    double positionNoiseMetres = 0.0;
    double altitudeNoiseFt = 0.0;
    double speedNoiseKt = 0.0;
    std::uint32_t seed = 7;
    std::vector<RouteGap> gaps;
    std::vector<RouteJump> jumps;
    int repeatTimestampEvery = 0;  // every n-th line carries the previous line's time stamp
    int swapEvery = 0;             // every n-th line is sent before the one ahead of it
};

// Where the route's aircraft is at a time, flying its corners in order.
struct RoutePoint {
    LatLon at;
    double altitudeFt = 0.0;
    double groundSpeedKt = 0.0;
    double trackDeg = 0.0;
    double verticalSpeedFpm = 0.0;
    bool onGround = false;
    bool tailFirst = false;
    bool done = false;  // the route's last corner
};

// One line of the feed with the point it describes (noise and jumps included), for checks and plots.
struct RouteLine : RoutePoint {
    double offset = 0.0;  // seconds after the feed started
    double stamp = 0.0;   // the line's time stamp
    std::string text;
};

class RouteGenerator {
public:
    RouteGenerator(RouteAircraft aircraft, std::vector<RouteCorner> corners, RouteOptions options = {})
        : aircraft_(std::move(aircraft)), corners_(std::move(corners)), options_(std::move(options)) {}

    // The whole route's lines in the order they are sent.
    std::vector<RouteLine> lines() const {
        std::vector<RoutePoint> track = fly();
        std::mt19937 random(options_.seed);
        std::normal_distribution<double> unit(0.0, 1.0);
        std::vector<RouteLine> out;
        double north = 0.0;
        double east = 0.0;
        double previousStamp = 0.0;
        std::vector<bool> jumpUsed(options_.jumps.size(), false);
        const double step = options_.intervalSeconds;
        // A line every interval, and one at the route's end.
        std::vector<double> times;
        for (double t = 0.0; t <= lastSecond(track); t += step) times.push_back(t);
        if (lastSecond(track) - times.back() > 1.5) times.push_back(lastSecond(track));
        int count = 0;
        for (const double t : times) {
            const RoutePoint p = track.at(static_cast<std::size_t>(std::lround(t / samplingSeconds)));
            if (inGap(t)) continue;
            RouteLine line;
            line.offset = options_.startOffset + t;
            line.stamp = options_.startUnix + t;
            double jumpNorth = 0.0;
            double jumpEast = 0.0;
            double speedFactor = 1.0;
            for (std::size_t j = 0; j < options_.jumps.size(); ++j) {
                const RouteJump& jump = options_.jumps[j];
                if (jumpUsed[j] || t < jump.at) continue;
                jumpUsed[j] = true;
                if (jump.persistent) {
                    north += jump.northMetres;
                    east += jump.eastMetres;
                } else {
                    jumpNorth = jump.northMetres;
                    jumpEast = jump.eastMetres;
                }
                speedFactor = jump.speedFactor;
            }
            const double noise = options_.positionNoiseMetres;
            line.at = displaced(p.at, north + jumpNorth + noise * unit(random), east + jumpEast + noise * unit(random));
            line.altitudeFt = p.altitudeFt + (p.onGround ? 0.0 : options_.altitudeNoiseFt * unit(random));
            line.groundSpeedKt = std::max(0.0, p.groundSpeedKt * speedFactor + options_.speedNoiseKt * unit(random));
            if (p.groundSpeedKt == 0.0) line.groundSpeedKt = 0.0;
            line.trackDeg = p.trackDeg;
            line.verticalSpeedFpm = p.verticalSpeedFpm;
            line.onGround = p.onGround;
            line.tailFirst = p.tailFirst;
            ++count;
            if (options_.repeatTimestampEvery > 0 && count % options_.repeatTimestampEvery == 0 && count > 1)
                line.stamp = previousStamp;
            previousStamp = line.stamp;
            line.text = format(line);
            out.push_back(std::move(line));
            if (options_.swapEvery > 0 && count % options_.swapEvery == 0 && out.size() >= 2) {
                std::swap(out[out.size() - 1].text, out[out.size() - 2].text);
                std::swap(out[out.size() - 1].stamp, out[out.size() - 2].stamp);
            }
        }
        return out;
    }

    // The aircraft's true path, one point every `samplingSeconds`.
    std::vector<RoutePoint> fly() const {
        std::vector<RoutePoint> track;
        if (corners_.empty()) return track;
        std::size_t leg = 0;
        double along = 0.0;   // nautical miles flown on the current leg
        double waited = 0.0;  // seconds stood at the leg's first corner
        double t = 0.0;
        const double end = options_.endSeconds;
        while (true) {
            RoutePoint p = pointOn(leg, along, waited);
            track.push_back(p);
            if (p.done || (end >= 0.0 && t >= end)) break;
            if (waited < corners_[leg].waitSeconds) {
                waited += samplingSeconds;
            } else {
                along += std::max(p.groundSpeedKt, 0.5) / 3600.0 * samplingSeconds;
                const double legLength = length(leg);
                if (along >= legLength) {
                    along -= legLength;
                    ++leg;
                    waited = 0.0;
                    if (leg + 1 >= corners_.size()) {
                        track.push_back(pointOn(leg, 0.0, 0.0));
                        break;
                    }
                }
            }
            t += samplingSeconds;
        }
        return track;
    }

    static constexpr double samplingSeconds = 0.1;

private:
    double lastSecond(const std::vector<RoutePoint>& track) const {
        return static_cast<double>(track.size() - 1) * samplingSeconds;
    }

    bool inGap(double t) const {
        return std::any_of(options_.gaps.begin(), options_.gaps.end(),
                           [t](const RouteGap& gap) { return t >= gap.from && t < gap.to; });
    }

    double length(std::size_t leg) const { return gf_distanceNm(corners_[leg].at, corners_[leg + 1].at); }

    RoutePoint pointOn(std::size_t leg, double along, double waited) const {
        RoutePoint p;
        if (leg + 1 >= corners_.size()) {
            const RouteCorner& last = corners_.back();
            p.at = last.at;
            p.altitudeFt = last.altitudeFt;
            p.groundSpeedKt = last.groundSpeedKt;
            p.onGround = last.onGround;
            p.trackDeg = corners_.size() > 1 ? bearingDeg(corners_[corners_.size() - 2].at, last.at) : 0.0;
            p.done = true;
            return p;
        }
        const RouteCorner& a = corners_[leg];
        const RouteCorner& b = corners_[leg + 1];
        const double legLength = length(leg);
        const double fraction = legLength > 0.0 ? std::clamp(along / legLength, 0.0, 1.0) : 1.0;
        p.trackDeg = bearingDeg(a.at, b.at);
        p.tailFirst = a.tailFirst;
        p.at = legLength > 0.0 ? gf_destinationPoint(a.at, p.trackDeg * degreesToRadians, along * feetPerNm) : a.at;
        const bool standing = waited < a.waitSeconds;
        p.groundSpeedKt = standing ? 0.0 : a.groundSpeedKt + (b.groundSpeedKt - a.groundSpeedKt) * fraction;
        p.altitudeFt = a.altitudeFt + (b.altitudeFt - a.altitudeFt) * fraction;
        p.onGround = a.onGround && b.onGround;
        // Feet per minute the altitude profile gives at this speed.
        if (!standing && legLength > 0.0)
            p.verticalSpeedFpm = (b.altitudeFt - a.altitudeFt) / legLength * p.groundSpeedKt / 60.0;
        return p;
    }

    std::string format(const RouteLine& line) const {
        const RouteAircraft& a = aircraft_;
        const double heading = line.tailFirst ? std::fmod(line.trackDeg + 180.0, 360.0) : line.trackDeg;
        return fmt::format(
            "RTTFC,{},{:.5f},{:.5f},{:.0f},{:.0f},{},{:.1f},{:.1f},{},{},{},{},{},{:.2f},X2,{},{},{:.0f},{:.0f},{:.0f},"
            "0.000,0.00,0.0,{:.1f},{:.1f},{:.0f},none,{},1013.2,0,{:.1f},0.1,-19.6,240,14",
            a.hexid, line.at.lat, line.at.lon, line.altitudeFt, line.verticalSpeedFpm, line.onGround ? 1 : 0,
            line.trackDeg, line.groundSpeedKt, a.callsign, a.type, a.registration, a.origin, a.destination, line.stamp,
            a.callsign, a.adsb ? "adsb_icao" : "mlat", line.altitudeFt, line.groundSpeedKt, line.groundSpeedKt, heading,
            heading, line.verticalSpeedFpm, a.category, heading);
    }

    static double bearingDeg(const LatLon& from, const LatLon& to) {
        return gf_bearingRad(from, to) * radiansToDegrees;
    }

    static LatLon displaced(const LatLon& at, double northMetres, double eastMetres) {
        const double metresPerDegree = 111132.95;
        return {at.lat + northMetres / metresPerDegree,
                at.lon + eastMetres / (metresPerDegree * std::cos(at.lat * degreesToRadians))};
    }

    static constexpr double feetPerNm = 1852.0 / 0.3048;

    RouteAircraft aircraft_;
    std::vector<RouteCorner> corners_;
    RouteOptions options_;
};

}  // namespace testing_support
