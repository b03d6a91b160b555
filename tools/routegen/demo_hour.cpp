// The demo hour's schedule: who flies what, when, from which stand to which runway.
#include "tools/routegen/demo_hour.h"

#include "support/route_generator.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <set>
#include <stdexcept>

namespace routegen {

namespace {

using testing_support::RouteAircraft;
using testing_support::RouteCorner;
using testing_support::RouteGenerator;
using testing_support::RouteLine;
using testing_support::RouteOptions;

// Composes an hour of airport traffic as timed text lines. gf_demoHour creates a Scheduler, which
// sorts aircraft and stands into pools by size, then asks it for arrivals, departures, parked
// aircraft and overflights in turn. Each flight takes what it needs from the pools, is laid out as
// a list of corners, and passes through fly, which has RouteGenerator produce the lines and keeps
// those inside the hour; take returns them in time order. One seeded random engine serves
// shuffles, times, callsigns and route seeds, so an added or moved draw changes what follows it.
constexpr double fieldFt = -11.0;
constexpr double feetPerNm = 1852.0 / 0.3048;
constexpr double feetPerMetre = 1.0 / 0.3048;
const LatLon airportCentre{52.3086, 4.7639};
constexpr double userClearanceMetres = 100.0;

// The line from threshold to farEnd gives the direction of landing or take-off, so swapping the
// two points turns the traffic round.
struct Runway {
    LatLon threshold;
    LatLon farEnd;
};
// Southerly flow: landings on 18R (Polderbaan) and 18C, take-offs from 24 (Kaagbaan) and 18L.
const std::array<Runway, 2> landingRunways{Runway{{52.36291, 4.71194}, {52.32862, 4.70888}},
                                           Runway{{52.33133, 4.74003}, {52.30052, 4.73744}}};
const std::array<Runway, 2> takeOffRunways{Runway{{52.30436, 4.77772}, {52.28802, 4.73433}},
                                           Runway{{52.32141, 4.78017}, {52.29062, 4.77763}}};
// Where arrivals come from and departures leave to, radians from the airport.
const std::array<double, 4> arrivalBearings{4.36, 1.40, 3.14, 0.35};
// In degrees these are about 225, 140, 315 and 100; departure moves each by up to 0.2 radians,
// about 11 degrees.
const std::array<double, 4> departureBearings{3.93, 2.44, 5.50, 1.75};
const std::array<const char*, 16> destinations{"LHR", "CDG", "FRA", "BCN", "MAD", "FCO", "CPH", "OSL",
                                               "DUB", "ZRH", "VIE", "LIS", "JFK", "DXB", "NRT", "AGP"};

double lf_bearing(const LatLon& from, const LatLon& to) { return gf_bearingRad(from, to); }

// A negative distance becomes a positive one on the opposite bearing, which lets lf_onRunway place
// points on the approach before the threshold.
LatLon lf_along(const LatLon& from, double bearingRad, double feet) {
    if (feet < 0.0) return gf_destinationPoint(from, std::fmod(bearingRad + M_PI, 2.0 * M_PI), -feet);
    return gf_destinationPoint(from, bearingRad, feet);
}

// A point on the runway's centre line, `nm` past its threshold (before it when negative).
LatLon lf_onRunway(const Runway& r, double nm) {
    return lf_along(r.threshold, lf_bearing(r.threshold, r.farEnd), nm * feetPerNm);
}

// The stand's way in: nose first along its heading, so from behind it.
LatLon lf_behindStand(const DemoStand& s, double metres) {
    return lf_along(s.at, s.headingDeg * degreesToRadians + M_PI, metres * feetPerMetre);
}

// rfind with position 0 tests the start only, so B772 matches B77 while B738 matches nothing. The
// answer chooses both the aircraft's pool and its category.
bool lf_wideBody(const std::string& model) {
    for (const char* prefix : {"B77", "B78", "A33", "A34", "A35", "B74", "B76", "A38", "MD1"})
        if (model.rfind(prefix, 0) == 0) return true;
    return false;
}
bool lf_regional(const std::string& model) {
    for (const char* prefix : {"E1", "E2", "E7", "AT", "DH8", "CRJ", "F70", "F10"})
        if (model.rfind(prefix, 0) == 0) return true;
    return false;
}

// Airline traffic only: no private aircraft (no airline) and no air forces.
bool lf_airliner(const DemoFleetAircraft& a) {
    for (const char* other : {"-", "BAF", "GAF", "NAF", "RRR"})
        if (a.airline == other) return false;
    return true;
}

// The user's stand and its neighbours stay free: no aircraft parks wing to wing with the user.
bool lf_nextToTheUser(const DemoStand& s, const std::vector<DemoStand>& stands, const std::string& userStand) {
    // The user's stand lies at distance zero from itself, so it is kept free by the same test. A
    // name that no stand bears keeps nothing free.
    for (const DemoStand& user : stands)
        if (user.name == userStand && gf_distanceNm(user.at, s.at) * 1852.0 < userClearanceMetres) return true;
    return false;
}

// The pools hold pointers into the stands and fleets given to the constructor, so both vectors
// must outlive the scheduler and stay unchanged. Entries are taken from the back and not returned,
// which is what prevents double use.
class Scheduler {
public:
    Scheduler(const std::vector<DemoStand>& stands, const std::vector<DemoFleetAircraft>& fleets,
              const DemoHourOptions& options)
        : options_(options), random_(options.seed) {
        for (const DemoFleetAircraft& a : fleets)
            if (lf_airliner(a)) (lf_wideBody(a.model) ? wide_ : narrow_).push_back(&a);
        for (const DemoStand& s : stands) {
            // Stands under 15 m radius are left out, those from 15 to below 30 m serve narrow
            // aircraft, and those from 30 m up serve wide ones.
            if (s.radiusMetres < 15.0 || lf_nextToTheUser(s, stands, options.userStand)) continue;
            (s.radiusMetres >= 30.0 ? wideStands_ : narrowStands_).push_back(&s);
        }
        // Shuffling here makes the later taking from the back a random choice without repeats.
        std::shuffle(wide_.begin(), wide_.end(), random_);
        std::shuffle(narrow_.begin(), narrow_.end(), random_);
        std::shuffle(wideStands_.begin(), wideStands_.end(), random_);
        std::shuffle(narrowStands_.begin(), narrowStands_.end(), random_);
    }

    // The approach corners fall by about 300 ft per nautical mile: 2500 ft at 8 miles, 1270 at 4
    // and 50 over the threshold, each above the field.
    void arrival(double start, int n) {
        auto [aircraft, stand] = next(n);
        const Runway& runway = landingRunways[n % landingRunways.size()];
        // Runways alternate by n modulo 2 and bearings by n modulo 4, so they stay paired: the
        // first runway gets traffic from 4.36 and 3.14, the second from 1.40 and 0.35.
        const double from = arrivalBearings[n % arrivalBearings.size()] + uniform(-0.2, 0.2);
        const LatLon exit = lf_onRunway(runway, 1.2);
        const LatLon offRunway = lf_along(exit, lf_bearing(exit, airportCentre), 600.0);
        aircraft.origin = destinations[n % destinations.size()];
        aircraft.destination = "AMS";
        // The stay at the stand is 900 s longer than the hour because gf_demoHour starts arrivals
        // as early as 900 s before it; the aircraft thus remains parked to the end.
        std::vector<RouteCorner> corners{
            {gf_destinationPoint(airportCentre, from, 38.0 * feetPerNm), 270.0, fieldFt + 9000.0},
            {lf_onRunway(runway, -14.0), 210.0, fieldFt + 4300.0},
            {lf_onRunway(runway, -8.0), 180.0, fieldFt + 2500.0},
            {lf_onRunway(runway, -4.0), 150.0, fieldFt + 1270.0},
            {lf_onRunway(runway, 0.0), 140.0, fieldFt + 50.0},
            {lf_onRunway(runway, 0.25), 135.0, fieldFt, true},
            {lf_onRunway(runway, 0.9), 60.0, fieldFt, true},
            {exit, 20.0, fieldFt, true},
            {offRunway, 18.0, fieldFt, true},
            {lf_behindStand(*stand, 150.0), 12.0, fieldFt, true},
            {lf_behindStand(*stand, 50.0), 5.0, fieldFt, true},
            {stand->at, 0.0, fieldFt, true, options_.seconds + 900.0},
            {stand->at, 0.0, fieldFt, true}};
        fly(aircraft, corners, start);
    }

    void departure(double leave, int n) {
        // The offsets 1000, 2000 and 3000 are multiples of 4, so next still offers every fourth
        // flight a wide stand, but they shift the n modulo 9 choice in identity.
        auto [aircraft, stand] = next(n + 1000);
        const Runway& runway = takeOffRunways[n % takeOffRunways.size()];
        const LatLon lineUp = lf_onRunway(runway, 0.0);
        const LatLon holding = lf_along(lf_onRunway(runway, 0.05), lf_bearing(lineUp, airportCentre), 500.0);
        const LatLon pushed = lf_behindStand(*stand, 45.0);
        aircraft.origin = "AMS";
        aircraft.destination = destinations[(n * 7) % destinations.size()];
        const double to = departureBearings[n % departureBearings.size()] + uniform(-0.2, 0.2);
        // Parked from the hour's start (or earlier) until it leaves.
        const double start = std::min(leave - 60.0, -60.0);
        // The first stay ends at leave. For leave 1000 the route starts at -60 and stands for 1060
        // s; for leave -500 it starts at -560 and stands for 60 s.
        std::vector<RouteCorner> corners{
            {stand->at, 2.0, fieldFt, true, leave - start},
            {pushed, 2.0, fieldFt, true},
            {pushed, 15.0, fieldFt, true, 40.0},
            {lf_along(pushed, lf_bearing(pushed, holding), 400.0), 18.0, fieldFt, true},
            {holding, 8.0, fieldFt, true, 40.0},
            {lineUp, 20.0, fieldFt, true, 30.0},
            {lf_onRunway(runway, 0.55), 150.0, fieldFt, true},
            {lf_onRunway(runway, 0.9), 160.0, fieldFt + 300.0},
            {lf_onRunway(runway, 2.5), 180.0, fieldFt + 1500.0},
            {lf_onRunway(runway, 6.0), 210.0, fieldFt + 3500.0},
            {gf_destinationPoint(airportCentre, to, 44.0 * feetPerNm), 290.0, fieldFt + 11000.0}};
        fly(aircraft, corners, start);
    }

    void parkedAllHour(int n) {
        auto [aircraft, stand] = next(n + 2000);
        aircraft.origin = "AMS";
        aircraft.destination = destinations[(n * 5) % destinations.size()];
        fly(aircraft, {{stand->at, 0.0, fieldFt, true, options_.seconds + 60.0}, {stand->at, 0.0, fieldFt, true}}, 0.0);
    }

    void overflight(double start, int n) {
        RouteAircraft aircraft = identity(pick(n % 3 == 0 ? wide_ : narrow_), n + 3000);
        aircraft.origin = destinations[n % destinations.size()];
        // Origin and destination cannot coincide: their indexes differ by 2n + 5, which is odd and
        // so not a multiple of 16.
        aircraft.destination = destinations[(n * 3 + 5) % destinations.size()];
        const double from = uniform(0.0, 2.0 * M_PI);
        // The exit lies within 0.7 radians of the point opposite the entry, so a straight track
        // passes at most about 16 miles from the airport.
        const double across = from + M_PI + uniform(-0.7, 0.7);
        const double level = 1000.0 * std::round(uniform(24.0, 38.0));
        const double speed = uniform(430.0, 480.0);
        fly(aircraft,
            {{gf_destinationPoint(airportCentre, from, 46.0 * feetPerNm), speed, level},
             {gf_destinationPoint(airportCentre, across, 46.0 * feetPerNm), speed, level}},
            start);
    }

    // Sorting is stable, so lines with equal offsets stay in the order they were made. The lines
    // are moved out, so this is the last call on a scheduler.
    std::vector<DemoLine> take() {
        std::stable_sort(lines_.begin(), lines_.end(),
                         [](const DemoLine& a, const DemoLine& b) { return a.offset < b.offset; });
        return std::move(lines_);
    }

    double uniform(double low, double high) { return std::uniform_real_distribution<double>(low, high)(random_); }

private:
    struct Next {
        RouteAircraft aircraft;
        const DemoStand* stand;
    };

    // An aircraft and a stand of its size that nobody else uses this hour.
    Next next(int n) {
        // When the wide stands run out, every fourth flight falls back to a narrow stand and
        // aircraft; there is no fallback the other way. The default counts ask for 27 wide stands
        // and 77 narrow ones, if enough wide ones exist.
        const bool wide = n % 4 == 0 && !wideStands_.empty();
        std::vector<const DemoStand*>& stands = wide ? wideStands_ : narrowStands_;
        if (stands.empty()) throw std::runtime_error("not enough stands for the demo hour's traffic");
        const DemoStand* stand = stands.back();
        stands.pop_back();
        return {identity(pick(wide ? wide_ : narrow_), n), stand};
    }

    const DemoFleetAircraft& pick(std::vector<const DemoFleetAircraft*>& from) {
        if (from.empty()) throw std::runtime_error("not enough fleet aircraft for the demo hour's traffic");
        const DemoFleetAircraft* a = from.back();
        from.pop_back();
        return *a;
    }

    RouteAircraft identity(const DemoFleetAircraft& a, int n) {
        RouteAircraft r;
        r.hexid = 0x484100u + static_cast<std::uint32_t>(hexids_++);
        // Draws numbers from 100 to 8999 until the set accepts the callsign, so no two aircraft
        // share one. A clash costs an extra draw.
        do {
            r.callsign = fmt::format("{}{}", a.airline, 100 + static_cast<int>(uniform(0.0, 8900.0)));
        } while (!callsigns_.insert(r.callsign).second);
        r.type = a.model;
        r.registration = a.registration;
        r.category = lf_wideBody(a.model) ? "A5" : lf_regional(a.model) ? "A2" : "A3";
        // Every ninth number is marked as not ADS-B: arrival 0, departure 8 (1008), parked
        // aircraft 7 (2007) and overflight 6 (3006) are the first of their kinds.
        r.adsb = n % 9 != 0;
        return r;
    }

    // Flies the route from `start` (seconds after the hour's start, earlier when negative) and
    // keeps what falls inside the hour; standing still it reports less often.
    void fly(const RouteAircraft& aircraft, const std::vector<RouteCorner>& corners, double start) {
        RouteOptions route;
        route.intervalSeconds = options_.intervalSeconds;
        // Offset and time stamp move by the same start, so a route begun at -60 also carries
        // stamps 60 s before the hour.
        route.startOffset = start;
        route.startUnix = options_.startUnix + start;
        route.positionNoiseMetres = 3.0;
        route.altitudeNoiseFt = 15.0;
        route.speedNoiseKt = 1.0;
        route.seed = random_();
        double lastStill = -1e9;
        for (const RouteLine& line : RouteGenerator(aircraft, corners, route).lines()) {
            // Dropped before the standstill test, so lines from before the hour do not use up the
            // parked interval, and a parked aircraft shows with its first line inside the hour.
            if (line.offset < 0.0 || line.offset >= options_.seconds) continue;
            if (line.onGround && line.groundSpeedKt == 0.0) {
                // With lines at 0, 5, 10, 15 and 20 s and a parked interval of 20 s, only those at
                // 0 and 20 are kept.
                if (line.offset - lastStill < options_.parkedIntervalSeconds) continue;
                lastStill = line.offset;
            } else {
                // Movement resets the timer, so the first line after the next stop is kept at
                // once.
                lastStill = -1e9;
            }
            lines_.push_back({line.offset, line.text});
        }
    }

    DemoHourOptions options_;
    std::mt19937 random_;
    std::vector<const DemoFleetAircraft*> wide_, narrow_;
    std::vector<const DemoStand*> wideStands_, narrowStands_;
    std::set<std::string> callsigns_;
    int hexids_ = 0;
    std::vector<DemoLine> lines_;
};

// Evenly spread over [from, to), each moved by up to a quarter of the spacing.
std::vector<double> lf_spread(Scheduler& scheduler, int count, double from, double to) {
    // For 38 arrivals from -900 to 3000 the spacing is about 102.6 s, and the first time falls
    // within 25.7 s of -848.7. Neighbours stay at least half a spacing apart, so the times rise. A
    // count of zero gives no times and avoids the division.
    std::vector<double> times;
    const double spacing = count > 0 ? (to - from) / count : 0.0;
    for (int i = 0; i < count; ++i)
        times.push_back(from + spacing * (i + 0.5) + scheduler.uniform(-0.25, 0.25) * spacing);
    return times;
}

}  // namespace

std::vector<DemoLine> gf_demoHour(const std::vector<DemoStand>& stands, const std::vector<DemoFleetAircraft>& fleets,
                                  const DemoHourOptions& options) {
    // The order of the groups matters because they draw on the same pools: arrivals choose first,
    // and overflights get the aircraft that are left. The number n restarts for each kind, as
    // runways, bearings and sizes follow from it.
    Scheduler scheduler(stands, fleets, options);
    // An arrival takes about eleven minutes from the range's edge to the runway, a departure
    // about eight from its stand to the runway: both start before the hour, so that the hour
    // opens with traffic in every phase.
    int n = 0;
    for (const double t : lf_spread(scheduler, options.arrivals, -900.0, options.seconds - 600.0))
        scheduler.arrival(t, n++);
    n = 0;
    for (const double t : lf_spread(scheduler, options.departures, -600.0, options.seconds - 300.0))
        scheduler.departure(t, n++);
    for (int i = 0; i < options.parkedAllHour; ++i) scheduler.parkedAllHour(i);
    n = 0;
    for (const double t : lf_spread(scheduler, options.overflights, -700.0, options.seconds - 200.0))
        scheduler.overflight(t, n++);
    return scheduler.take();
}

std::string gf_demoHourHeader(const DemoHourOptions& options) {
    return fmt::format(
        "# The demo's recorded traffic around EHAM (Amsterdam Schiphol), {:.0f} minutes from 2025-12-21 12:00 UTC,\n"
        "# written by tarnwick-routegen (tools/routegen) with seed {}: {} arrivals, {} departures, {} aircraft\n"
        "# parked all the time, {} overflights; the user's stand {} is left free.\n"
        "# Format: \"<offset seconds> <traffic line>\", as tarnwick-rtfeed replays it.\n",
        options.seconds / 60.0, options.seed, options.arrivals, options.departures, options.parkedAllHour,
        options.overflights, options.userStand.empty() ? "(none)" : options.userStand);
}

// The lines are appended straight after the header, so a header that is not empty must end with a
// line break.
std::string gf_demoTrafficFile(const std::vector<DemoLine>& lines, const std::string& header) {
    std::string out = header;
    for (const DemoLine& line : lines) out += fmt::format("{:.2f} {}\n", line.offset, line.text);
    return out;
}

}  // namespace routegen
