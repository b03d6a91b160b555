// Reading a scenario from JSON.
#include "tools/simhost/scenario.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace simhost {

namespace {

using nlohmann::json;

// Builds a Scenario from JSON text, starting from the defaults in the struct and replacing what
// the file names. Values pass through one typed getter, and points and events have their own
// readers, which share the position checks. A problem is thrown as a std::runtime_error that
// starts with "scenario: ", so a caller gets either a complete scenario or none. After parsing,
// the path and the events are both in time order: an unordered path is refused, while events are
// sorted.
[[noreturn]] void lf_fail(const std::string& what) { throw std::runtime_error("scenario: " + what); }

template <typename T>
T lf_get(const json& object, const char* key, T fallback) {
    if (!object.contains(key)) return fallback;
    try {
        return object.at(key).get<T>();
    } catch (const json::exception&) {
        lf_fail(std::string("bad value of \"") + key + "\"");
    }
}

std::int64_t lf_parseZulu(const std::string& text) {
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    char z = 0;
    // All seven conversions must succeed, the last being the Z itself, so a time with an offset or
    // without a zone is refused.
    if (std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%c", &y, &mo, &d, &h, &mi, &s, &z) != 7 || z != 'Z')
        lf_fail("zuluStart must look like 2024-06-03T12:00:00Z");
    using namespace std::chrono;
    const year_month_day date{year{y}, month{static_cast<unsigned>(mo)}, day{static_cast<unsigned>(d)}};
    // The calendar check knows month lengths and leap years: 2024-02-29 passes and 2023-02-29 does
    // not.
    if (!date.ok() || h > 23 || mi > 59 || s > 59) lf_fail("zuluStart is no valid time");
    // Days since 1970 times 86400 plus the time of day. For 2024-06-03T12:00:00Z that is 19877 *
    // 86400 + 43200 = 1717416000, the default start. The LL keeps the product in 64 bits.
    return sys_days{date}.time_since_epoch().count() * 86400LL + h * 3600 + mi * 60 + s;
}

UserPoint lf_point(const json& item) {
    if (!item.is_object() || !item.contains("lat") || !item.contains("lon"))
        lf_fail("a position needs \"lat\" and \"lon\"");
    UserPoint point;
    point.t = lf_get(item, "t", 0.0);
    point.latitude = lf_get(item, "lat", 0.0);
    point.longitude = lf_get(item, "lon", 0.0);
    // Altitude and onGround are set only when given, because an empty optional has its own
    // meaning: at ground level, and derived from the height. A stored 0 or false would lose that.
    if (item.contains("altitudeFt")) point.altitudeFt = lf_get(item, "altitudeFt", 0.0);
    point.headingDeg = lf_get(item, "headingDeg", 0.0);
    if (item.contains("onGround")) point.onGround = lf_get(item, "onGround", false);
    // The limits themselves are allowed, so a pole and the 180 degree meridian are valid
    // positions.
    if (std::abs(point.latitude) > 90.0 || std::abs(point.longitude) > 180.0) lf_fail("position out of range");
    return point;
}

ScriptEvent lf_event(const json& item) {
    if (!item.is_object() || !item.contains("at") || !item.contains("kind"))
        lf_fail("an event needs \"at\" and \"kind\"");
    ScriptEvent event;
    event.at = lf_get(item, "at", 0.0);
    const std::string kind = lf_get(item, "kind", std::string());
    if (kind == "pause") {
        event.kind = ScriptKind::Pause;
    } else if (kind == "unpause") {
        event.kind = ScriptKind::Unpause;
    } else if (kind == "quit") {
        event.kind = ScriptKind::Quit;
    } else if (kind == "flightLoaded") {
        event.kind = ScriptKind::FlightLoaded;
        const std::string form = lf_get(item, "form", std::string("filename"));
        if (form != "event" && form != "filename") lf_fail("flightLoaded form must be event or filename");
        // The form was checked above, so anything but "filename" is "event" here.
        event.asFileName = form == "filename";
        event.fileName = lf_get(item, "file", std::string("Flights\\Tarnwick.fxml"));
    } else if (kind == "jump") {
        event.kind = ScriptKind::Jump;
        // The event object itself is read as the point, so a jump without "lat" and "lon" fails in
        // lf_point.
        event.target = lf_point(item);
        event.positionChanged = lf_get(item, "positionChanged", true);
    } else {
        lf_fail("unknown event kind \"" + kind + "\"");
    }
    return event;
}

}  // namespace

// Matching is exact and case-sensitive, so "V5" gives nullopt. Both the scenario key and the
// command-line option go through here, and each caller decides what an unknown word means.
std::optional<SimVersion> gf_parseSimVersion(std::string_view text) {
    if (text == "v5") return SimVersion::V5;
    if (text == "v6") return SimVersion::V6;
    if (text == "wrong") return SimVersion::Wrong;
    if (text == "msfs") return SimVersion::Msfs;
    if (text == "mismatch") return SimVersion::Mismatch;
    return std::nullopt;
}

Scenario gf_parseScenario(std::string_view jsonText) {
    json root;
    try {
        root = json::parse(jsonText);
    } catch (const json::exception& error) {
        lf_fail(std::string("not valid JSON: ") + error.what());
    }
    if (!root.is_object()) lf_fail("the top level must be an object");
    Scenario scenario;
    // Each fallback is the member's present value, so the defaults live only in the Scenario
    // struct and need no second copy here.
    scenario.title = lf_get(root, "title", scenario.title);
    scenario.atcModel = lf_get(root, "atcModel", scenario.atcModel);
    scenario.atcId = lf_get(root, "atcId", scenario.atcId);
    scenario.groundAltitudeFt = lf_get(root, "groundAltitudeFt", scenario.groundAltitudeFt);
    scenario.lightStates = lf_get(root, "lightStates", scenario.lightStates);
    if (root.contains("zuluStart")) scenario.zuluStartUnix = lf_parseZulu(lf_get(root, "zuluStart", std::string()));
    scenario.startsAt = lf_get(root, "startsAt", scenario.startsAt);
    scenario.running = lf_get(root, "running", scenario.running);
    if (root.contains("version")) {
        const auto version = gf_parseSimVersion(lf_get(root, "version", std::string()));
        if (!version) lf_fail("version must be v5, v6, wrong, msfs or mismatch");
        scenario.version = *version;
    }
    scenario.refusedTitles = lf_get(root, "refusedTitles", scenario.refusedTitles);
    scenario.tailNumberLimit = lf_get(root, "tailNumberLimit", scenario.tailNumberLimit);
    scenario.objectLimit = lf_get(root, "objectLimit", scenario.objectLimit);
    // Id 1 belongs to the user aircraft, so a file that asks for 0 or 1 gets 2.
    scenario.firstAiObjectId = std::max<std::uint32_t>(2, lf_get(root, "firstAiObjectId", scenario.firstAiObjectId));
    scenario.staticCgFt = lf_get(root, "staticCgFt", scenario.staticCgFt);
    scenario.staticPitchRad = lf_get(root, "staticPitchRad", scenario.staticPitchRad);
    // Both keys fill the same list of points, so accepting both would make one silently win.
    if (root.contains("parked") && root.contains("path")) lf_fail("give either \"parked\" or \"path\"");
    if (root.contains("parked")) {
        UserPoint point = lf_point(root.at("parked"));
        // A parked aircraft stands on the ground unless the file says otherwise; points of a path
        // keep the value empty instead.
        point.onGround = point.onGround.value_or(true);
        scenario.path = {point};
    } else if (root.contains("path")) {
        // Drops the default stand, which would otherwise stay as the first point of the path.
        scenario.path.clear();
        if (!root.at("path").is_array() || root.at("path").empty()) lf_fail("\"path\" must be a list of points");
        for (const json& item : root.at("path")) scenario.path.push_back(lf_point(item));
        // Equal times pass: 0, 10, 10 is accepted, while 0, 10, 5 is refused.
        if (!std::is_sorted(scenario.path.begin(), scenario.path.end(),
                            [](const UserPoint& a, const UserPoint& b) { return a.t < b.t; }))
            lf_fail("the points of \"path\" must be in time order");
    }
    if (root.contains("events")) {
        if (!root.at("events").is_array()) lf_fail("\"events\" must be a list");
        for (const json& item : root.at("events")) scenario.events.push_back(lf_event(item));
        // The stable sort keeps events with the same time in the order of the file, so a pause
        // written before a jump at second 5 still comes first.
        std::stable_sort(scenario.events.begin(), scenario.events.end(),
                         [](const ScriptEvent& a, const ScriptEvent& b) { return a.at < b.at; });
    }
    return scenario;
}

// Reads the whole file before parsing; a file that cannot be opened is reported in the same form
// as bad content.
Scenario gf_loadScenario(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) throw std::runtime_error("scenario: cannot open " + path);
    std::ostringstream text;
    text << file.rdbuf();
    return gf_parseScenario(text.str());
}

}  // namespace simhost
