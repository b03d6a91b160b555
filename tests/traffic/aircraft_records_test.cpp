// Aircraft records: defaults of live and static aircraft, state changes and names, the
// message layouts, and the shared tick counter.
#include "foundation/tick_counter.h"
#include "simlink/add_request.h"
#include "simlink/position_command.h"
#include "simlink/sim_message.h"
#include "traffic/ai_aircraft.h"
#include "traffic/aircraft_states.h"
#include "traffic/live_aircraft.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <type_traits>
#include <vector>

namespace {

// Sets no more than a place and a due tick; all other fields keep the defaults of PositionRecord.
PositionRecord pointAt(double lat, std::int32_t due) {
    PositionRecord p;
    p.lat = lat;
    p.lon = 4.76;
    p.dueTick = due;
    return p;
}

// The callsign is made from the id, so a test can tell later whether an identity stayed with its
// aircraft.
AircraftPerformance performanceWithId(std::int32_t id) {
    AircraftPerformance p;
    p.id = id;
    p.identity.callsign = "KLM" + std::to_string(id);
    return p;
}

// Pins the values a live aircraft has before any update has touched it. Of what is checked here
// only the first point, the record time and the callsign come from the constructor's arguments.
TEST(AircraftRecordsTest, NewLiveAircraftStartsInBirthAndBuffer) {
    const LiveAircraft ac(performanceWithId(4840000), pointAt(52.3, 120), 1700000000.5);
    ASSERT_EQ(ac.stream.size(), 1u);
    EXPECT_EQ(ac.stream.front().dueTick, 120);
    EXPECT_DOUBLE_EQ(ac.lastRecordTime, 1700000000.5);
    EXPECT_EQ(ac.flightState, FlightState::birth);
    EXPECT_EQ(ac.previousFlightState, FlightState::birth);
    EXPECT_EQ(ac.simState, SimState::buffer);
    EXPECT_EQ(ac.throttleIndex, 5);
    EXPECT_EQ(ac.flapsIndex, 4);
    EXPECT_EQ(ac.earlyWindow, 1000);
    EXPECT_EQ(ac.lateWindow, 1000);
    EXPECT_EQ(ac.takeOffCounter, 1);
    EXPECT_DOUBLE_EQ(ac.heightAboveGround, 2500.0);
    EXPECT_FALSE(ac.curve.exists());
    EXPECT_EQ(ac.objectId, 0u);
    EXPECT_EQ(ac.standId, 0);
    EXPECT_EQ(ac.parkedSlot, (WeekSlot{0, 0}));
    // Joined with "or", so one flag that starts as true is enough to fail the check.
    EXPECT_FALSE(ac.standCargo || ac.removeWhenCreated || ac.erase || ac.cancelled);
    EXPECT_EQ(ac.identity.callsign, "KLM4840000");
    EXPECT_TRUE(ac.isLive());
}

// The id alone tells the two kinds apart: up to and including 10000 an aircraft is static, from
// 10001 on it is live. Code that hands out ids has to respect that border.
TEST(AircraftRecordsTest, StaticAircraftTakesItsStandAndIsToldApartAtTenThousand) {
    const AiAircraft parked(performanceWithId(9999), 17, StandPlace{52.31, 4.77, 1.5}, true);
    EXPECT_EQ(parked.standId, 17);
    EXPECT_DOUBLE_EQ(parked.standPlace.heading, 1.5);
    EXPECT_TRUE(parked.standCargo);
    EXPECT_EQ(parked.simState, SimState::buffer);
    EXPECT_EQ(parked.throttleIndex, 5);
    EXPECT_EQ(parked.flapsIndex, 4);
    EXPECT_EQ(parked.parkedSlot, (WeekSlot{0, 0}));
    EXPECT_FALSE(parked.removeWhenCreated || parked.erase || parked.cancelled);
    EXPECT_FALSE(parked.isLive());
    EXPECT_FALSE(AiAircraft(performanceWithId(10000)).isLive());
    EXPECT_TRUE(AiAircraft(performanceWithId(10001)).isLive());
}

// The second change to take_off is a repeat and must do nothing. If it were recorded, the previous
// state would become take_off and the taxi before it would be lost.
TEST(AircraftRecordsTest, FlightStateChangeKeepsThePreviousRealState) {
    LiveAircraft ac(performanceWithId(20000), pointAt(52.3, 0), 0.0);
    ac.setFlightState(FlightState::taxi);
    EXPECT_EQ(ac.previousFlightState, FlightState::birth);
    ac.setFlightState(FlightState::take_off);
    ac.setFlightState(FlightState::take_off);
    EXPECT_EQ(ac.flightState, FlightState::take_off);
    EXPECT_EQ(ac.previousFlightState, FlightState::taxi);
}

// The list is grown without a reserve, so it has to relocate its elements several times, and since
// the type cannot be copied it can only move them. The checks come after the last growth, to show
// that each stream and identity arrived with its own aircraft.
TEST(AircraftRecordsTest, LiveAircraftMoveWithTheirStreamsWhenTheListGrows) {
    static_assert(!std::is_copy_constructible_v<LiveAircraft>);
    std::vector<LiveAircraft> list;
    for (int i = 0; i < 100; ++i) {
        list.emplace_back(performanceWithId(20000 + i), pointAt(50.0 + i, i), i);
        // The second point has a latitude of 60 + i, different for each aircraft, so a stream that
        // ended up with another one would show.
        list.back().stream.push_back(pointAt(60.0 + i, i + 1));
    }
    for (int i = 0; i < 100; ++i) {
        ASSERT_EQ(list[i].stream.size(), 2u);
        EXPECT_DOUBLE_EQ(list[i].stream.back().lat, 60.0 + i);
        EXPECT_EQ(list[i].identity.callsign, "KLM" + std::to_string(20000 + i));
    }
}

TEST(AircraftRecordsTest, StateNames) {
    const std::pair<FlightState, const char*> flight[] = {
        {FlightState::pushing_back, "pushing_back"},
        {FlightState::pushed_back, "pushed_back"},
        {FlightState::taxi, "taxi"},
        {FlightState::take_off, "take_off"},
        {FlightState::flying, "flying"},
        {FlightState::parking, "parking"},
        {FlightState::parked, "parked"},
        {FlightState::birth, "birth"},
    };
    for (const auto& [state, name] : flight) EXPECT_EQ(gf_flightStateName(state), name);
    const std::pair<SimState, const char*> sim[] = {
        {SimState::buffer, "buffer"},
        {SimState::adding2sim, "adding2sim"},
        {SimState::active, "active"},
        {SimState::liveryrespawn, "liveryrespawn"},
        {SimState::removingfromsim, "removingfromsim"},
    };
    for (const auto& [state, name] : sim) EXPECT_EQ(gf_simStateName(state), name);
    // Fixes the number of the last state in each enum. An enumerator inserted before it would
    // shift the numbers and fail here, and the values just outside the tables, 8 and 5, are used
    // in the next test.
    EXPECT_EQ(static_cast<int>(FlightState::birth), 7);
    EXPECT_EQ(static_cast<int>(SimState::removingfromsim), 4);
}

// An unknown state must throw and not return an empty or made-up name.
TEST(AircraftRecordsTest, StateNameOutsideItsTableFailsWithOutOfRange) {
    try {
        gf_flightStateName(static_cast<FlightState>(8));
        // Reached only when no exception came; without it the test would pass silently in that
        // case.
        ADD_FAILURE() << "flight state 8 gave a name";
    } catch (const std::out_of_range& error) {
        // This is the wording of the Microsoft standard library for a missing key in
        // unordered_map::at, so the check is tied to that library and to a lookup through at.
        EXPECT_STREQ(error.what(), "invalid unordered_map<K, T> key");
    }
    EXPECT_THROW(gf_simStateName(static_cast<SimState>(5)), std::out_of_range);
    // A value below the first state has to fail in the same way as one above the last.
    EXPECT_THROW(gf_simStateName(static_cast<SimState>(-1)), std::out_of_range);
}

// Sizes and offsets are checked while compiling, so a changed field order or padding stops the
// build. The numbers of the message types are checked at run time.
TEST(AircraftRecordsTest, MessageLayoutsMatchWhatTheSimulatorLinkExchanges) {
    static_assert(sizeof(SimMessage) == 32);
    static_assert(offsetof(SimMessage, type) == 12 && offsetof(SimMessage, value1) == 16);
    static_assert(sizeof(AircraftPosition) == 64);
    // The object id begins at byte 64, which is exactly the size of an AircraftPosition.
    static_assert(offsetof(PositionCommand, objectId) == 64);
    const std::pair<SimMessageType, int> types[] = {
        {SimMessageType::liveCreated, 0},    {SimMessageType::staticCreated, 1}, {SimMessageType::objectRemoved, 2},
        {SimMessageType::groundState, 3},    {SimMessageType::staticCgReply, 4}, {SimMessageType::blocked, 5},
        {SimMessageType::creationFailed, 6},
    };
    for (const auto& [type, value] : types) EXPECT_EQ(static_cast<int>(type), value);
    // Value initialisation must leave these at zero, so a message or request that was never filled
    // in does not carry leftover memory.
    EXPECT_EQ(SimMessage{}.counter, 0);
    EXPECT_EQ(AddRequest{}.id, 0u);
}

// One thread advances the counter while another keeps reading it. The reader must never see a
// smaller value than before, and no advance may get lost.
TEST(AircraftRecordsTest, TickCounterIsReadSafelyWhileTheWorkerAdvancesIt) {
    // The reset comes before the reader starts, because a drop to 0 during the run would look like
    // a step backwards.
    gf_resetTrafficTick();
    constexpr int ticks = 200000;
    std::atomic<bool> done{false};
    // A plain bool is enough: only the reader writes it, and the test reads it after join, which
    // orders the two.
    bool wentBackwards = false;
    std::thread reader([&] {
        std::int32_t last = 0;
        while (!done.load()) {
            const std::int32_t now = gf_trafficTickNow();
            if (now < last) wentBackwards = true;
            last = now;
        }
    });
    for (int i = 0; i < ticks; ++i) gf_advanceTrafficTick();
    // The reader loops until it sees this flag, so join would wait forever if the flag were not
    // set first.
    done = true;
    reader.join();
    EXPECT_FALSE(wentBackwards);
    EXPECT_EQ(gf_trafficTickNow(), ticks);
    // Safe for the check above only now that the reader has ended.
    gf_resetTrafficTick();
    EXPECT_EQ(gf_trafficTickNow(), 0);
}

}  // namespace
