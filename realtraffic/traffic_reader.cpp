// Traffic lines: splitting, field checks, the record for the traffic tick, the callsigns seen.
#include "realtraffic/traffic_reader.h"

#include "aircraftdata/code_pools.h"
#include "foundation/altimetry.h"
#include "foundation/fixed_code.h"
#include "foundation/log.h"
#include "foundation/settings_catalogue.h"
#include "foundation/shell_state/window_display.h"
#include "foundation/text_helpers.h"
#include "foundation/tick_counter.h"
#include "realtraffic/park_airport_place.h"
#include "realtraffic/qnh_reader.h"

#include <fmt/format.h>

#include <array>
#include <charconv>
#include <cmath>
#include <stdexcept>
#include <utility>

// Turns one comma-separated traffic line into a TrafficRecord on the queue of incoming records.
// processDatagram splits the line into views, then processLineSub checks and converts the fields
// with the help of the check methods. A line is queued, dropped without a word when it is not
// wanted, or logged when a needed field is malformed. The views in fields_ point into the datagram
// and hold only as long as it does. Reference position, park elevation and seen callsigns are
// guarded by sharedMutex_, the queue by trafficRecordMutex.
TrafficReader trafficReader;

namespace {

// The highest index read below is 28, so a shorter line must not reach processLineSub.
constexpr std::size_t fieldCount = 29;
constexpr double pi = 3.141592653589793;
constexpr double parkAirportGroundRangeNm = 5.0;
constexpr std::int32_t dueTicksAhead = 3000;  // 30 s of 10 ms ticks

// A finite number from the start of the field; characters after it are ignored. Infinities and
// NaN are no numbers here: they would pass every range check.
std::optional<double> lf_number(std::string_view field) {
    double value = 0.0;
    const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value);
    if (error != std::errc() || !std::isfinite(value)) return std::nullopt;
    return value;
}

// Ends the work on the current line; the catch in processLineSub logs the text.
[[noreturn]] void lf_fail(std::string text) { throw std::runtime_error(std::move(text)); }

double lf_namedNumber(std::string_view field, std::string_view name) {
    const auto value = lf_number(field);
    if (!value) lf_fail(fmt::format("{}:{}", name, field));
    return *value;
}

std::string_view lf_nullToEmpty(std::string_view field) { return field == "null" ? std::string_view() : field; }

// Stored texts end up in log lines and the simulator: no control characters.
std::string lf_storedText(std::string_view field) {
    return gf_hasControlCharacter(field) ? gf_printableText(field) : std::string(field);
}

FixedCode<3> lf_airportCode(std::string_view field) {
    if (field == "null") return {};
    return FixedCode<3>(field);
}

// Missing true airspeed: a typical one for the altitude.
double lf_typicalTrueAirspeed(double altitude) {
    struct Row {
        double limit;
        double knots;
    };
    static constexpr std::array<Row, 4> rows{{{2000, 180}, {5000, 220}, {10000, 250}, {20000, 350}}};
    // The first row that fits wins, so the limits must stay in rising order: 5000 feet gives 220
    // knots, 5001 gives 250, anything above 20000 gives 430.
    for (const auto& row : rows)
        if (altitude <= row.limit) return row.knots;
    return 430;
}

}  // namespace

TrafficReader::TrafficReader() : UdpReceiver("Traffic Reader") {
    // clear() keeps the capacity, so lines of up to 64 fields are split without a new allocation.
    fields_.reserve(64);
    askedReceiveBufferBytes_ = burstReceiveBufferBytes;
}

void TrafficReader::stopped() {
    mainWindow.trafficReaderLamp.store(lampStopped);
    gf_repaintStatusBand();
    gf_logLine("Traffic Reader has stopped");
}

void TrafficReader::processDatagram() {
    const std::string_view text = datagram();
    if (text.find(" VEH") != std::string_view::npos) return;
    fields_.clear();
    std::size_t start = 0;
    // Empty fields are kept so that the later ones hold their index: "a,,b" gives three fields,
    // the middle one empty. The text after the last comma is a field too.
    while (true) {
        const std::size_t comma = text.find(',', start);
        if (comma == std::string_view::npos) {
            fields_.push_back(text.substr(start));
            break;
        }
        fields_.push_back(text.substr(start, comma - start));
        start = comma + 1;
    }
    if (fields_.size() < fieldCount) return;
    processLineSub();
}

// A field of more than 12 characters drops the line. "null" is stored as empty, which is accepted
// here; the caller refuses a record only when the callsign is empty as well.
bool TrafficReader::checkRegistration(FlightIdentity& identity) {
    const std::string_view field = fields_[11];
    if (field.size() > 12) return false;
    identity.registration = lf_storedText(lf_nullToEmpty(field));
    return true;
}

// Needs position.groundSpeed to be set already. An altitude of 0 is the mark for "on the ground",
// from which the caller derives `airborne`. False means that the line is unwanted under
// AIRBORNE_ONLY; a malformed field throws instead.
bool TrafficReader::checkAltitude(PositionRecord& position) {
    const std::string_view field = fields_[4];
    const auto read = lf_number(field);
    if (!read) lf_fail(fmt::format("altitude {} incorrect, from: {}", field, datagram()));
    double altitude = *read > 0.0 ? *read : 0.0;
    const double speed = position.groundSpeed;
    // The line's altitude is barometric and the field elevation true: compare them at the
    // current QNH, or aircraft on short final land early on high-pressure days and rolls stay
    // airborne on low-pressure days. The record keeps the line's altitude.
    const double trueAltitude = gf_qnhCorrectedAltitude(altitude, currentQnh.load());
    if (altitude > 0.0 && altitude < 14000.0) {
        // With no park elevation known, -1000 feet puts the field so far below that, at ordinary
        // pressures, the rules here ground nobody.
        const double elevation = parkElevationNow().value_or(-1000.0);
        const double d = trueAltitude - elevation;
        const double distance = std::fabs(d);
        // The slower the aircraft, the higher above the field it still counts as on the ground.
        // With the field at 500 feet and a true altitude of 580, d is 80: ground at 75 knots,
        // airborne at 100.
        if (d <= 0.0 || (distance <= 42.0 && speed <= 120.0) || (distance <= 84.0 && speed <= 80.0) ||
            (distance <= 108.0 && speed <= 43.0))
            altitude = 0.0;
    }
    // Applies at any altitude and without a park airport too.
    if (altitude > 0.0 && speed <= 35.0) altitude = 0.0;
    position.altitude = altitude;
    if (!settings::AIRBORNE_ONLY.value.load()) return true;
    const auto park = gf_parkAirportPlace();
    const double compared = altitude > 0.0 ? trueAltitude : 0.0;
    // The height above the park airport, or above sea level without one, must exceed 150 feet. A
    // grounded aircraft is compared as 0.
    return compared - (park ? park->elevation : 0.0) > 150.0;
}

// A callsign with '@' counts as missing, not as a reason to drop the line, since the registration
// can still identify the aircraft. The three fixed names do drop it.
bool TrafficReader::checkCallsign(FlightIdentity& identity) {
    std::string_view callsign = lf_nullToEmpty(fields_[9]);
    if (callsign.find('@') != std::string_view::npos) callsign = {};
    if (callsign == "ERARMTR1" || callsign == "AIRPORT1" || callsign == "00000000") return false;
    identity.callsign = lf_storedText(callsign);
    return true;
}

// The order matters: the ground speed comes before checkAltitude, the altitude decides `airborne`,
// which in turn decides the park range test and the roll, and the true heading is read before the
// track that may borrow it. The record is queued only at the very end, so a failure halfway leaves
// nothing behind in the queue.
void TrafficReader::processLineSub() {
    try {
        TrafficRecord record;
        PositionRecord& position = record.position;

        const double stamp = lf_namedNumber(fields_[14], "timestamp");
        // Stored ahead of the filters, so a line that is dropped further down still moves the
        // traffic time on.
        trafficTime.store(stamp);
        record.recordTime = stamp;

        const double lat = lf_namedNumber(fields_[2], "lat");
        const double lon = lf_namedNumber(fields_[3], "lon");
        const bool inside = lat >= -90.0 && lat <= 90.0 && lon >= -180.0 && lon <= 180.0;
        const bool nearNullIsland = std::fabs(lat) <= 0.0001 && std::fabs(lon) <= 0.0001;
        if (!inside || nearNullIsland) lf_fail(fmt::format("invalid lalo: {:.6f},{:.6f}", lat, lon));
        position.lat = lat;
        position.lon = lon;
        const LatLon here{lat, lon};

        // Negated so that a distance that is NaN drops the line too.
        if (!(gf_distanceNm(referencePositionNow(), here) <= rangeNm.load())) return;

        if (!checkRegistration(record.identity)) return;

        // Collected before the type and ground filters, so the set also holds callsigns of
        // aircraft that never become a record. The text is built before the lock is taken to keep
        // the lock short.
        if (collectCallsigns.load()) {
            const std::string_view seen = fields_[9];
            if (!seen.empty() && seen != "null" && seen.find('@') == std::string_view::npos) {
                std::string text = lf_storedText(seen);
                std::lock_guard lock(sharedMutex_);
                seenCallsigns_.insert(std::move(text));
            }
        }

        record.identity.ids = AircraftIdentity{};
        const std::string_view type = fields_[10];
        if (!gf_isAircraft(type, fields_[28])) return;
        record.identity.ids.modelId = gf_internModel(lf_storedText(type));

        if (fields_[17] == "adsb_icao") {
            const double heading = lf_namedNumber(fields_[25], "trueheading");
            if (heading > 360.0) lf_fail(fmt::format("trueheading: {:.2f}", heading));
            // A negative heading counts as not given and is no error. North is stored as a full
            // turn, so a valid heading is never 0.
            if (heading >= 0.0) {
                position.trueHeading = heading == 0.0 ? fullTurnRadians : heading * pi / 180.0;
                position.headingValid = true;
                position.adsb = true;
            }
        }

        const std::string_view idField = fields_[1];
        std::uint64_t id = 0;
        std::size_t digits = 0;
        // Leaving the loop past 0xFFFFFFFF keeps the 64-bit sum from overflowing, however many
        // digits follow. Text after the digits is ignored: "123x" reads as 123.
        while (digits < idField.size() && idField[digits] >= '0' && idField[digits] <= '9') {
            id = id * 10 + static_cast<std::uint64_t>(idField[digits] - '0');
            ++digits;
            if (id > 0xFFFFFFFFull) break;
        }
        if (digits == 0 || id > 0xFFFFFFFFull) lf_fail(fmt::format("hexid incorrect{}", idField));
        if (id <= highestStaticId) return;
        record.hexid = static_cast<std::uint32_t>(id);

        position.groundSpeed = lf_namedNumber(fields_[8], "gs");

        if (!checkAltitude(position)) return;
        position.airborne = position.altitude > 0.0;

        if (!checkCallsign(record.identity)) return;
        if (record.identity.callsign.empty() && record.identity.registration.empty()) return;

        // Aircraft on the ground are kept only within 5 nautical miles of the park airport, and
        // not at all while there is none.
        if (!position.airborne) {
            const auto park = gf_parkAirportPlace();
            if (!park || !(gf_distanceNm(park->position, here) <= parkAirportGroundRangeNm)) return;
        }

        double track = 0.0;
        const std::string_view trackField = fields_[7];
        if (!trackField.empty()) {
            const auto read = lf_number(trackField);
            if (!read) lf_fail(fmt::format("track incorrect {}", trackField));
            track = *read;
        }
        // An empty track and a track of 0 both take the true heading, where north comes out as
        // 360. Without a valid heading the track stays 0.
        if (track == 0.0) track = position.headingValid ? position.trueHeading * radiansToDegrees : 0.0;
        position.track = track;

        position.verticalSpeed = lf_namedNumber(fields_[5], "vs");

        record.identity.origin = lf_airportCode(fields_[12]);
        record.identity.destination = lf_airportCode(fields_[13]);

        if (position.airborne) {
            const double roll = lf_namedNumber(fields_[23], "roll");
            // Both -1 and 0 leave rollValid false. The sign is turned: 10 degrees in the line
            // become about -0.1745 radians.
            if (roll != -1.0 && roll != 0.0) {
                position.roll = -roll * pi / 180.0;
                position.rollValid = true;
            }
        }

        const std::string_view tasField = fields_[20];
        const auto tas = lf_number(tasField);
        if (!tas) lf_fail(fmt::format("TAS incorrect{}", tasField));
        // -1 stands for a missing value. The altitude is the one checkAltitude left, so a grounded
        // aircraft gets 180 knots.
        position.trueAirspeed = *tas == -1.0 ? lf_typicalTrueAirspeed(position.altitude) : *tas;

        position.stationary = false;
        position.dueTick = gf_trafficTickNow() + dueTicksAhead;

        // The intake flag is tested under the same lock as the append, so once it has been cleared
        // under that lock no late record slips in.
        std::lock_guard lock(trafficRecordMutex);
        if (trafficIntakeEnabled) incomingRecordQueue.push_back(std::move(record));
    } catch (const std::exception& error) {
        gf_logLine(fmt::format("exception in processLineSub: {}", gf_printableText(error.what())));
    }
}

void TrafficReader::setReferencePosition(const LatLon& position) {
    std::lock_guard lock(sharedMutex_);
    referencePosition_ = position;
}

LatLon TrafficReader::referencePositionNow() const {
    std::lock_guard lock(sharedMutex_);
    return referencePosition_;
}

void TrafficReader::setParkElevation(std::optional<double> feet) {
    std::lock_guard lock(sharedMutex_);
    parkElevation_ = feet;
}

std::optional<double> TrafficReader::parkElevationNow() const {
    std::lock_guard lock(sharedMutex_);
    return parkElevation_;
}

void TrafficReader::clearSeenCallsigns() {
    std::lock_guard lock(sharedMutex_);
    seenCallsigns_.clear();
}

// Hands over the set and leaves an empty one under a single lock, so a callsign added by the
// reader meanwhile is either in this set or in the next.
std::unordered_set<std::string> TrafficReader::takeSeenCallsigns() {
    std::lock_guard lock(sharedMutex_);
    return std::exchange(seenCallsigns_, {});
}

// Aircraft type designators have at most four characters, so anything longer is refused without a
// lookup.
bool gf_isNonAircraftType(std::string_view type) {
    static const std::unordered_set<std::string_view> nonAircraft{"BALL", "EMER", "GLID", "GRND", "GND",
                                                                  "PARA", "SERV", "SHIP", "VENT", "TWR"};
    return type.size() > 4 || nonAircraft.contains(type);
}

// A type is required, a category is not: an empty or unlisted category leaves the decision to the
// type.
bool gf_isAircraft(std::string_view type, std::string_view category) {
    if (type.empty() || type == "null") return false;
    if (category == "B1" || category == "B2" || category == "B4" || category == "C1" || category == "C2") return false;
    return !gf_isNonAircraftType(type);
}

void gf_clearSeenCallsigns() { trafficReader.clearSeenCallsigns(); }

// Clears only what belongs to one contact; the reference position and the park elevation stay.
void gf_resetTrafficReaderForContact() {
    trafficTime.store(0.0);
    trafficReader.clearSeenCallsigns();
}
