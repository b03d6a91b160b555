// The user aircraft's replies: state with the jump test and the simulator's clock, the
// per-second on-ground beat, the title and the wingspan from the ATC MODEL; and its stand.
#include "simlink/user_aircraft.h"

#include "aircraftdata/aircraft_category.h"
#include "aircraftdata/category_sets.h"
#include "aircraftdata/code_pools.h"
#include "aircraftdata/wingspan_table.h"
#include "foundation/log.h"
#include "foundation/shell_state/message_line.h"
#include "foundation/shell_state/run_flags.h"
#include "foundation/shell_state/stop_request.h"
#include "foundation/shell_state/window_display.h"
#include "foundation/text_helpers.h"
#include "foundation/user_error.h"
#include "platform/simconnect/data_block.h"
#include "simlink/link_state.h"
#include "simlink/sim_ids.h"

#include <fmt/format.h>

#include <mutex>
#include <utility>

namespace {

// Keeps what the simulator reports about the user aircraft and hands it to other threads. The
// worker sends requests, which return before their replies arrive; the connection thread later
// passes each reply to gf_onUserDataReply, which picks a handler by request id. Handlers write
// into one locked record and a few atomics, and update the log and status band. The getters return
// copies taken under the lock. A stand goes the other way round: gf_storeUserStand leaves its name
// in the record until the worker takes it.
constexpr std::size_t titleLimit = 48;
constexpr double jumpLimitNm = 10.0;
constexpr double standSpeedLimitKt = 2.0;

// Everything the connection thread writes and others read, under one lock.
struct UserData {
    // Not recursive: code that holds it must not call gf_latestUserState, gf_userTitle, lf_standAt
    // or another function here that locks it, or the thread blocks on itself.
    std::mutex mutex;
    UserAircraftState latest;
    // Empty until the first state reply, so that reply can never count as a jump.
    std::optional<LatLon> previousPosition;
    std::string title;
    // In nautical miles; empty until the model reply has been handled.
    std::optional<double> halfWingspan;
    std::string standName;
    std::optional<std::string> standRequest;  // for the worker
    UserStandNameSource standSource;
};
UserData user;

// A position within 0.0001 degrees of zero on both axes counts as not yet known. One axis outside
// that band is enough: latitude 0 with longitude 5 is known.
bool lf_known(const LatLon& p) { return p.lat > 0.0001 || p.lat < -0.0001 || p.lon > 0.0001 || p.lon < -0.0001; }

// The look-up is copied under the lock but called after its release, so it may use the getters
// itself and does not hold up other threads. Without a source the name is empty.
std::string lf_standAt(const LatLon& position) {
    UserStandNameSource source;
    {
        std::lock_guard lock(user.mutex);
        source = user.standSource;
    }
    return source ? source(position) : std::string();
}

// Division rounding down, where C++ rounds towards zero: -1461 / 4 gives -365 with remainder -1,
// and the differing signs make it -366. Early years need this for a correct leap day count.
std::int64_t lf_floorDiv(std::int64_t a, std::int64_t b) {
    const std::int64_t q = a / b;
    return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

// Days since 1970 of the zulu year and day of year.
std::int64_t lf_unixTime(const UserAircraftState& state) {
    // Example for 1 January 1970: c is 19, the year term is 1461 * 1969 / 4 = 719177 and the
    // century term 19 / 4 = 4, so days = 1 + 719177 + 4 - 19 - 719163 = 0.
    const std::int64_t y = state.zuluYear;
    // Whole centuries before the year, rounded down. Subtracting 100 instead of 1 does this for
    // years below 1: year 0 gives -1, where (0 - 1) / 100 would give 0.
    const std::int64_t c = y >= 1 ? (y - 1) / 100 : (y - 100) / 100;
    const std::int64_t days = state.zuluDayOfYear + lf_floorDiv(1461 * (y - 1), 4) + lf_floorDiv(c, 4) - c - 719163;
    return days * 86400 + state.zuluTime;
}

// Stores the state first, then tests it for a jump, then looks up the stand and at last publishes
// clock and object id. The lock is taken twice, because the stand look-up in between needs it
// free.
void lf_onUserState(const simconnect::Recv& message) {
    using simconnect::gf_readFloat64;
    using simconnect::gf_readInt64;
    const auto& b = message.block;
    UserAircraftState state;
    state.latitude = gf_readFloat64(b, 0);
    state.longitude = gf_readFloat64(b, 8);
    state.pitch = gf_readFloat64(b, 16);
    state.bank = gf_readFloat64(b, 24);
    state.trueHeading = gf_readFloat64(b, 32);
    // Altitudes below sea level are raised to 0; the height above ground is kept as reported.
    state.altitude = std::max(0.0, gf_readFloat64(b, 40));
    state.altitudeAboveGround = gf_readFloat64(b, 48);
    state.groundSpeed = gf_readFloat64(b, 56);
    state.zuluTime = gf_readInt64(b, 64);
    state.zuluDayOfYear = gf_readInt64(b, 72);
    state.zuluYear = gf_readInt64(b, 80);
    state.lightStates = gf_readInt64(b, 88);

    const LatLon position{state.latitude, state.longitude};
    bool jumped = false;
    {
        std::lock_guard lock(user.mutex);
        user.latest = state;
        // Both ends must be known. Otherwise the step from the 0/0 position to the real one would
        // look like a jump of many miles and stop the run.
        if (user.previousPosition && lf_known(*user.previousPosition) && lf_known(position))
            jumped = gf_distanceNm(*user.previousPosition, position) > jumpLimitNm;
        // Stored even when unknown, so after a 0/0 reply the next comparison is skipped too.
        user.previousPosition = position;
    }
    if (jumped) {
        gf_logLine("Teleport");
        gf_requestStop(exit_reason::newFlight, 30);
    }

    const std::string name = lf_standAt(position);
    bool repaint = false;
    {
        std::lock_guard lock(user.mutex);
        // Only a changed name touches the status text, and the repaint waits until the lock is
        // released.
        if (name != user.standName) {
            gf_setStatusText(&StatusTexts::userStand, name);
            repaint = true;
        }
        user.standName = name;
    }
    if (repaint) gf_repaintStatusBand();

    // The simulator's time replaces simUnixTime only while useTrafficClock is set; otherwise the
    // stored clock stays untouched.
    if (useTrafficClock.load()) simUnixTime.store(lf_unixTime(state));
    userObjectId.store(message.objectId);
}

// The on-ground value is taken only once a user position is known, but the second tick is raised
// for every reply, so the beat runs before that as well.
void lf_onUserOnGround(const simconnect::Recv& message) {
    if (gf_userPositionKnown(gf_latestUserState())) {
        userOnGround.store(simconnect::gf_readInt64(message.block, 0) != 0);
        // Set after the value, so a thread that sees the flag also finds a reported value behind
        // it.
        userOnGroundKnown.store(true);
    }
    simSecondTick.exchange(true);
}

void lf_onUserTitle(const simconnect::Recv& message) {
    // The title reaches the log and the window: no control bytes from the simulator.
    std::string title = gf_printableText(simconnect::gf_readText(message.block, 0, 0));
    if (title.empty()) {
        // An empty title is only logged; a title stored earlier stays in force.
        gf_logLine("! Title of your aircraft is empty?");
        return;
    }
    // Cut before the comparison below, since the stored title is cut too; a longer one would
    // otherwise look new at every reply.
    if (title.size() > titleLimit) title.resize(titleLimit);
    {
        std::lock_guard lock(user.mutex);
        if (title == user.title) return;
        user.title = title;
    }
    gf_setStatusText(&StatusTexts::userTitle, title);
    gf_repaintStatusBand();
    gf_logIndented("SimConnect: User aircraft title: " + title);
}

// A half span of 0 is no span: the largest one keeps the user's collision margin.
double lf_knownOrLargest(double halfSpan) { return halfSpan > 0.0 ? halfSpan : gf_largestHalfSpan(); }

// Stores a span above 0, or none, and lights the lamp only when the caller also vouches for the
// value. The largest span used as a substitute is therefore stored with the lamp off.
void lf_setWingspan(double halfSpan, bool lamp) {
    {
        std::lock_guard lock(user.mutex);
        user.halfWingspan = halfSpan > 0.0 ? std::optional<double>(halfSpan) : std::nullopt;
    }
    mainWindow.userAircraftLamp.store(lamp && halfSpan > 0.0);
    gf_repaintStatusBand();
}

void lf_modelReport(std::string model) {
    std::string report = "SimConnect: User aircraft model: " + model;
    // Both of these are treated as an E190 for the span. The report was built before the
    // replacement and so still names the reported model; no notice appears even if the table lacks
    // the E190.
    if (model.find("camerapod") != std::string::npos || model.find("Crew Vessel") != std::string::npos) {
        model = "E190";
        const double own = gf_halfWingspan(gf_internModel(model));
        lf_setWingspan(lf_knownOrLargest(own), own > 0.0);
        gf_logIndented(report);
        return;
    }
    // Only a short code is a type designator the table may know.
    const double own = model.size() < 5 ? gf_halfWingspan(gf_internModel(model)) : 0.0;
    // half is always the value to use, while fromTable remembers whether it is the model's own or
    // the substitute.
    double half = lf_knownOrLargest(own);
    bool fromTable = own > 0.0;
    if (!fromTable) {
        const std::string title = gf_userTitle();
        // "Aerosoft A319" is exactly 13 characters long; a shorter title leaves head empty and
        // matches none of the three.
        const std::string head = title.size() >= 13 ? title.substr(0, 13) : std::string();
        std::string deduced;
        if (head == "Aerosoft A319")
            deduced = "A319";
        else if (head == "Aerosoft A320")
            deduced = "A320";
        else if (head == "Aerosoft A321")
            deduced = "A321";
        if (!deduced.empty()) {
            // The deduced code replaces the model from here on, so the category in the report
            // follows it too.
            model = deduced;
            report = "SimConnect: User aircraft model deduced from title: " + model;
            const double own = gf_halfWingspan(gf_internModel(model));
            half = lf_knownOrLargest(own);
            fromTable = own > 0.0;
        }
    }
    if (fromTable) {
        lf_setWingspan(half, true);
        // The table holds nautical miles and 1852 turns them into metres: 0.0097 is logged as 18.0
        // meter.
        report += fmt::format(", half wing span: {:.1F} meter", half * 1852.0);
    } else {
        lf_setWingspan(half, false);
        gf_showNotice("User aircraft wing span unknown, max is taken instead, please report in my Forum!", true);
    }
    report += fmt::format(", category: {}", gf_categoryName(gf_modelCategory(gf_internModel(model))));
    gf_logIndented(report);
}

void lf_onUserModel(const simconnect::Recv& message) {
    const std::string model = gf_printableText(simconnect::gf_readText(message.block, 0, 32));
    if (model.empty()) throw vel::gf_userError(vel::user_error::noAtcModel);
    try {
        gf_logIndented("model raw: " + model);
        lf_modelReport(model);
    } catch (const vel::UserErrorException&) {
        // User errors keep their own number; whatever else goes wrong while the model is worked
        // out becomes noUserAircraft.
        throw;
    } catch (...) {
        throw vel::gf_userError(vel::user_error::noUserAircraft);
    }
}

// Sends one request for the user object through gf_simRequest. A refused request is logged with
// the caller's text and then reported through gf_simRequestError. Success means only that it was
// sent.
void lf_requestUser(std::uint32_t request, std::uint32_t definition, simconnect::Period period, const char* failure) {
    const bool sent = gf_simRequest([&](const simconnect::Handle& handle) {
        return simconnect::RequestDataOnSimObject(handle, request, definition, simconnect::userObject, period);
    });
    if (!sent) {
        gf_logError(failure);
        gf_simRequestError();
    }
}

}  // namespace

UserAircraftState gf_latestUserState() {
    std::lock_guard lock(user.mutex);
    return user.latest;
}

std::string gf_userTitle() {
    std::lock_guard lock(user.mutex);
    return user.title;
}

std::optional<double> gf_userHalfWingspan() {
    std::lock_guard lock(user.mutex);
    return user.halfWingspan;
}

std::string gf_userStandName() {
    std::lock_guard lock(user.mutex);
    return user.standName;
}

void gf_setUserStandNameSource(UserStandNameSource source) {
    std::lock_guard lock(user.mutex);
    user.standSource = std::move(source);
}

void gf_requestUserPosition(UserAircraftState& out) {
    if (!simLinkFailed.load())
        lf_requestUser(sim_id::reqUserState, sim_id::defUserState, simconnect::Period::Once,
                       "SimConnect request user ac position fails");
    // The reply to the request above arrives later on the connection thread, so this is the state
    // of an earlier reply, or the default state before the first. With a failed link the last
    // state is still copied.
    out = gf_latestUserState();
}

void gf_requestUserOnGround() {
    lf_requestUser(sim_id::reqUserOnGround, sim_id::defUserOnGround, simconnect::Period::Second,
                   "SimConnect request ac gnd/air fails");
}

// The title is asked for first, because lf_modelReport falls back on the stored title when the
// model gives no span.
void gf_requestUserTitleAndModel() {
    lf_requestUser(sim_id::reqUserTitle, sim_id::defUserTitle, simconnect::Period::Once,
                   "SimConnect request user ac title fails");
    lf_requestUser(sim_id::reqUserModel, sim_id::defUserModel, simconnect::Period::Once,
                   "SimConnect reques user ac model fails");
}

void gf_onUserDataReply(const simconnect::Recv& message) {
    switch (message.requestId) {
        case sim_id::reqUserTitle:
            lf_onUserTitle(message);
            break;
        case sim_id::reqUserModel:
            lf_onUserModel(message);
            break;
        case sim_id::reqUserOnGround:
            lf_onUserOnGround(message);
            break;
        case sim_id::reqUserState:
            lf_onUserState(message);
            break;
        default:
            break;
    }
}

void gf_storeUserStand() {
    // The latest reply, not the worker's copy: this runs on the connection thread.
    const UserAircraftState latest = gf_latestUserState();
    // An aircraft moving faster than 2 knots is not parked; exactly 2 still counts. Returning here
    // leaves an earlier record that the worker has not yet taken.
    if (!userOnGroundKnown.load() || latest.groundSpeed > standSpeedLimitKt) return;
    const std::string name = lf_standAt({latest.latitude, latest.longitude});
    if (name.empty()) return;
    std::lock_guard lock(user.mutex);
    user.standRequest = name;
}

std::optional<std::string> gf_takeUserStandRequest() {
    std::lock_guard lock(user.mutex);
    // Read and emptied under one lock, so each recorded stand is handed out once; a newer record
    // replaces one not yet taken.
    return std::exchange(user.standRequest, std::nullopt);
}

// The worker's userState is written without a lock, so the worker must not be running during this
// call.
void gf_resetUserAircraft() {
    userState = UserAircraftState{};
    userObjectId.store(0);
    userOnGround.store(false);
    userOnGroundKnown.store(false);
    std::lock_guard lock(user.mutex);
    user.latest = UserAircraftState{};
    user.previousPosition.reset();
    user.title.clear();
    user.halfWingspan.reset();
    user.standName.clear();
    user.standRequest.reset();
}
