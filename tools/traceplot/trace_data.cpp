// Reading traces, feed files and state marks.
#include "tools/traceplot/trace_data.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace traceplot {

namespace {

// Turns line-based text files into one vector per aircraft, keyed by callsign and kept in file
// order, since nothing here sorts by time. The three readers open their input through the same
// helper and differ in strictness: the trace reader stops at a line that is not JSON, while the
// feed and state readers pass over what they cannot use. State marks can also be derived from one
// aircraft's poses by comparing neighbours.
std::ifstream lf_open(const std::string& path) {
    std::ifstream in(path);
    if (!in) throw std::runtime_error(fmt::format("cannot read {}", path));
    return in;
}

// Empty fields in the middle are kept, so field numbers stay true; an empty field after a last
// comma is not returned.
std::vector<std::string> lf_fields(const std::string& line) {
    std::vector<std::string> fields;
    std::string field;
    std::istringstream in(line);
    while (std::getline(in, field, ',')) fields.push_back(field);
    return fields;
}

}  // namespace

Poses gf_readPoses(const std::string& tracePath) {
    std::ifstream in = lf_open(tracePath);
    Poses poses;
    int number = 0;
    for (std::string line; std::getline(in, line);) {
        ++number;
        if (line.empty()) continue;
        // With exceptions switched off the parser returns a discarded value, which lets the error
        // name the file and line.
        const auto json = nlohmann::json::parse(line, nullptr, false);
        if (json.is_discarded()) throw std::runtime_error(fmt::format("{}:{}: not JSON", tracePath, number));
        if (json.value("type", "") != "pose" || json.value("user", false)) continue;
        Pose p;
        p.t = json.value("t", 0.0);
        p.lat = json.value("lat", 0.0);
        p.lon = json.value("lon", 0.0);
        p.altitudeFt = json.value("altFt", 0.0);
        p.headingDeg = json.value("headingDeg", 0.0);
        p.pitchDeg = json.value("pitchDeg", 0.0);
        p.bankDeg = json.value("bankDeg", 0.0);
        p.onGround = json.value("onGround", false);
        p.gearDown = json.value("gearDown", false);
        p.flapsPercent = json.value("flapsPct", 0.0);
        // A pose without an ATC ID still gets a key of its own, such as "object 7".
        poses[json.value("atcId", fmt::format("object {}", json.value("object", 0)))].push_back(p);
    }
    return poses;
}

RawPoints gf_readRawPoints(const std::string& feedPath) {
    std::ifstream in = lf_open(feedPath);
    RawPoints points;
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        const auto blank = line.find(' ');
        if (blank == std::string::npos) continue;
        const auto fields = lf_fields(line.substr(blank + 1));
        // The callsign is field 9, counted from 0, so a usable line has at least ten fields.
        if (fields.size() < 10) continue;
        try {
            RawPoint p;
            p.t = std::stod(line.substr(0, blank));
            p.lat = std::stod(fields[2]);
            p.lon = std::stod(fields[3]);
            p.altitudeFt = std::stod(fields[4]);
            // Reached only after every number has parsed, so a refused line leaves no empty entry
            // under its callsign.
            points[fields[9]].push_back(p);
        } catch (const std::exception&) {
            // A line the program would refuse is no point of the path either.
        }
    }
    return points;
}

StateMarks gf_readStateMarks(const std::string& statesPath) {
    std::ifstream in = lf_open(statesPath);
    StateMarks marks;
    for (std::string line; std::getline(in, line);) {
        const auto json = nlohmann::json::parse(line, nullptr, false);
        // A blank line does not parse either and is skipped here.
        if (json.is_discarded() || !json.contains("atcId")) continue;
        marks[json.value("atcId", "")].push_back({json.value("t", 0.0), json.value("state", "")});
    }
    return marks;
}

std::vector<StateMark> gf_marksFromPoses(const std::vector<Pose>& poses) {
    std::vector<StateMark> marks;
    // Starts at the second pose: an empty or single-pose trace gives no marks.
    for (std::size_t i = 1; i < poses.size(); ++i) {
        const Pose& a = poses[i - 1];
        const Pose& b = poses[i];
        if (a.onGround != b.onGround) marks.push_back({b.t, b.onGround ? "on ground" : "airborne"});
        if (a.gearDown != b.gearDown) marks.push_back({b.t, b.gearDown ? "gear down" : "gear up"});
        if (std::fabs(a.flapsPercent - b.flapsPercent) > 0.5)
            marks.push_back({b.t, fmt::format("flaps {:.0f}%", b.flapsPercent)});
    }
    return marks;
}

}  // namespace traceplot
