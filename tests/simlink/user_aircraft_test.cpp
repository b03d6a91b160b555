// The user aircraft's replies as the dispatch hands them over: state, jumps, the simulator's
// clock, the per-second beat, the title, the wingspan from the ATC MODEL, and the stand.
#include "aircraftdata/code_pools.h"
#include "aircraftdata/wingspan_table.h"
#include "foundation/shell_state/window_display.h"
#include "foundation/text_helpers.h"
#include "foundation/user_error.h"
#include "link_fixture.h"
#include "platform/simconnect/data_block.h"
#include "simlink/sim_dispatch.h"

#include <cstring>

namespace {

using namespace link_testing;
using simconnect::Recv;
using simconnect::RecvId;

// Appends the value's raw bytes, so the order of the calls fixes each field's offset in the block.
void put(std::vector<std::uint8_t>& block, const void* value, std::size_t size) {
    const auto* bytes = static_cast<const std::uint8_t*>(value);
    block.insert(block.end(), bytes, bytes + size);
}

Recv stateReply(double lat, double lon, std::int64_t year = 2024, std::int64_t day = 155, std::int64_t time = 0,
                double groundSpeed = 0.0, std::uint32_t objectId = 1) {
    Recv message;
    message.id = RecvId::SimObjectData;
    message.requestId = 109;
    message.defineId = 403;
    message.objectId = objectId;
    // Eight doubles, then four 64-bit integers, 96 bytes in the order the dispatch reads them:
    // latitude at 0, longitude at 8, ground speed at 56, then time, day, year and light states
    // from 64. The -20.0 is the altitude that must come out as 0.
    for (const double v : {lat, lon, 0.0, 0.0, 1.0, -20.0, 0.0, groundSpeed}) put(message.block, &v, 8);
    for (const std::int64_t v : {time, day, year, std::int64_t{3}}) put(message.block, &v, 8);
    return message;
}

Recv textReply(std::uint32_t request, const std::string& text) {
    Recv message;
    message.id = RecvId::SimObjectData;
    message.requestId = request;
    message.objectId = 1;
    message.block.assign(text.begin(), text.end());
    // The model, request 107, has a fixed 32 bytes. The title gets a terminating zero and is
    // filled to a multiple of four: 5 characters give 5 + 1 + 2 = 8, 60 give 64, and an empty text
    // still gives 4.
    message.block.resize(request == 107 ? 32 : text.size() + 1 + (3 - text.size() % 4), 0);
    return message;
}

Recv onGroundReply(std::int64_t value) {
    Recv message;
    message.id = RecvId::SimObjectData;
    message.requestId = 108;
    message.objectId = 1;
    put(message.block, &value, 8);
    return message;
}

void dispatch(const Recv& message) { gf_dispatchSimMessage(message, nullptr); }

class UserAircraftTest : public LinkTest {
protected:
    // Both stores are shared between tests, so earlier entries are cleared first; a wider one
    // among them would change the largest span. Each half span is filed twice, by the code's text
    // and by its interned id.
    UserAircraftTest() {
        gf_resetCodePools();
        gf_resetWingspanTable();
        // Half spans in nautical miles; the A388 is the largest.
        for (const auto& [code, half] : std::vector<std::pair<std::string, double>>{
                 {"B738", 0.0097}, {"A320", 0.0097}, {"E190", 0.0078}, {"A388", 0.0216}}) {
            gf_addWingspan(code, half);
            gf_setHalfWingspan(gf_internModel(code), half);
        }
    }
    ~UserAircraftTest() override {
        gf_resetWingspanTable();
        gf_resetCodePools();
    }
};

TEST_F(UserAircraftTest, StateReplySetsTheObjectIdAndTheLatestStateWithoutNegativeAltitude) {
    dispatch(stateReply(47.4581, 8.5555, 2024, 155, 3600, 0.0, 7));
    EXPECT_EQ(userObjectId.load(), 7u);
    const UserAircraftState state = gf_latestUserState();
    EXPECT_DOUBLE_EQ(state.latitude, 47.4581);
    EXPECT_DOUBLE_EQ(state.altitude, 0.0);
    EXPECT_EQ(state.zuluTime, 3600);
    EXPECT_EQ(state.lightStates, 3);
    UserAircraftState copy;
    gf_requestUserPosition(copy);  // no link: the request fails, the copy is still the last reply
    EXPECT_DOUBLE_EQ(copy.longitude, 8.5555);
}

TEST_F(UserAircraftTest, AJumpOfMoreThanTenMilesStopsTheRunWithNewFlight) {
    // A step of 10.1 miles stops the run, one of 9.9 does not. A start at 0, 0 counts as no
    // position yet, so the long way from there to 47 degrees is no jump.
    struct Case {
        double firstLat, secondLat;
        bool stops;
    };
    // 1/60 degree of latitude is one nautical mile.
    for (const Case c :
         {Case{47.0, 47.0 + 10.1 / 60.0, true}, Case{47.0, 47.0 + 9.9 / 60.0, false}, Case{0.0, 47.0, false}}) {
        SCOPED_TRACE(c.secondLat);
        // Run control and the stored state outlive a case: without the resets, the stop of the
        // first case would show in the second, and the way back from its last position would
        // itself be 10.1 miles.
        gf_resetRunControl();
        gf_resetUserAircraft();
        dispatch(stateReply(c.firstLat, c.firstLat == 0.0 ? 0.0 : 8.0));
        EXPECT_FALSE(stopRequest.stop.load());  // a first reply never counts
        dispatch(stateReply(c.secondLat, 8.0));
        EXPECT_EQ(stopRequest.stop.load(), c.stops);
        if (c.stops) {
            EXPECT_EQ(gf_stopSnapshot().reason, exit_reason::newFlight);
            EXPECT_EQ(gf_stopSnapshot().restartDelaySeconds, 30);
        }
    }
    const auto log = logLines();
    EXPECT_EQ(std::count(log.begin(), log.end(), "Teleport"), 1);
}

TEST_F(UserAircraftTest, SimulatorTimeFollowsTheZuluDateWhileTheTrafficClockIsOn) {
    struct Case {
        std::int64_t year, day, time, unix;
    };
    useTrafficClock.store(true);
    // Days count from 1, so 1970 day 1 is 0. Day 155 of 2024 is 19723 + 154 = 19877 days after
    // 1970 began; times 86400 plus 43200 seconds that gives 1717416000. Day 366 exists in the leap
    // year 2024, and the last second of 1969 gives -1.
    for (const Case c : {Case{1970, 1, 0, 0}, Case{2024, 366, 0, 1735603200}, Case{2024, 155, 43200, 1717416000},
                         Case{1969, 365, 86399, -1}}) {
        dispatch(stateReply(47.0, 8.0, c.year, c.day, c.time));
        EXPECT_EQ(simUnixTime.load(), c.unix) << c.year << " day " << c.day;
    }
    useTrafficClock.store(false);
    // With the clock off the reply leaves the time alone: -1 is still the value of the last case.
    dispatch(stateReply(47.0, 8.0, 2030, 1, 0));
    EXPECT_EQ(simUnixTime.load(), -1);
}

TEST_F(UserAircraftTest, OnGroundReplyBeatsEverySecondAndCountsOnlyWithAKnownPosition) {
    dispatch(onGroundReply(1));
    // The exchange reads the beat and clears it, so the check further down needs a beat from the
    // second reply.
    EXPECT_TRUE(simSecondTick.exchange(false));
    EXPECT_FALSE(userOnGroundKnown.load());
    dispatch(stateReply(47.0, 8.0));
    dispatch(onGroundReply(1));
    EXPECT_TRUE(simSecondTick.load());
    EXPECT_TRUE(userOnGroundKnown.load());
    EXPECT_TRUE(userOnGround.load());
    dispatch(onGroundReply(0));
    EXPECT_FALSE(userOnGround.load());
}

TEST_F(UserAircraftTest, TitleIsCutTo48CharactersAndLoggedOnlyWhenItChanges) {
    const std::string title(60, 'T');
    dispatch(textReply(106, title));
    dispatch(textReply(106, title));
    // The empty title is noted in the log but does not replace the one already stored.
    dispatch(textReply(106, ""));
    EXPECT_EQ(gf_userTitle(), std::string(48, 'T'));
    EXPECT_EQ(gf_statusTextsCopy().userTitle, std::string(48, 'T'));
    const auto log = logLines();
    EXPECT_EQ(std::count(log.begin(), log.end(), "          SimConnect: User aircraft title: " + std::string(48, 'T')),
              1);
    EXPECT_EQ(std::count(log.begin(), log.end(), "! Title of your aircraft is empty?"), 1);
}

TEST_F(UserAircraftTest, TitleAndAtcModelReachTheLogWithoutControlBytes) {
    // The escape character begins a sequence that a terminal would obey, and the carriage return
    // would go back over the line; each becomes a question mark while the printable rest stays.
    dispatch(textReply(106, "Demo\x1b[2J 737\rX"));
    dispatch(textReply(107, "B7\n38"));
    EXPECT_EQ(gf_userTitle(), "Demo?[2J 737?X");
    const auto log = logLines();
    EXPECT_EQ(std::count(log.begin(), log.end(), "          SimConnect: User aircraft title: Demo?[2J 737?X"), 1);
    EXPECT_EQ(std::count(log.begin(), log.end(), "          model raw: B7?38"), 1);
    for (const auto& line : log) EXPECT_FALSE(gf_hasControlCharacter(line)) << line;
}

struct WingspanCase {
    const char* name;
    std::string title, model;
    double half;
    bool lamp, notice;
    std::string report;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// WingspanCase; failures then show the case's name and not its bytes.
void PrintTo(const WingspanCase& c, std::ostream* out) { *out << c.name; }

class UserWingspanTest : public UserAircraftTest, public testing::WithParamInterface<WingspanCase> {};

TEST_P(UserWingspanTest, ComesFromTheTableTheTitleOrIsTheLargest) {
    const WingspanCase& c = GetParam();
    // The title goes first, because the model reply falls back on the stored title when its own
    // code is of no use: AIRBUS-A320 is unknown, but A320 stands in the title.
    dispatch(textReply(106, c.title));
    dispatch(textReply(107, c.model));
    ASSERT_TRUE(gf_userHalfWingspan().has_value());
    EXPECT_DOUBLE_EQ(*gf_userHalfWingspan(), c.half);
    EXPECT_EQ(mainWindow.userAircraftLamp.load(), c.lamp);
    EXPECT_EQ(shownNotice().empty(), !c.notice);
    const auto log = logLines();
    EXPECT_EQ(std::count(log.begin(), log.end(), "          " + c.report), 1) << c.report;
}

// Meters in the report are half spans times 1852: 0.0097 gives 18.0 and 0.0216 gives 40.0. Codes
// that stay unresolved get the largest span with a notice and an unlit lamp, while camerapod, also
// not in the table, gets 0.0078. The case names end up in test names, so they keep to letters and
// digits.
INSTANTIATE_TEST_SUITE_P(
    Models, UserWingspanTest,
    testing::Values(
        WingspanCase{"KnownCode", "Demo 737", "B738", 0.0097, true, false,
                     "SimConnect: User aircraft model: B738, half wing span: 18.0 meter, category: Light"},
        // A short code the table does not know: the largest span, not none.
        WingspanCase{"UnknownShortCode", "Demo", "ZZZZ", 0.0216, false, true,
                     "SimConnect: User aircraft model: ZZZZ, category: Light"},
        WingspanCase{"LongCode", "Demo 737", "B737-800", 0.0216, false, true,
                     "SimConnect: User aircraft model: B737-800, category: Light"},
        WingspanCase{"DeducedFromTitle", "Aerosoft A320 Lufthansa", "AIRBUS-A320", 0.0097, true, false,
                     "SimConnect: User aircraft model deduced from title: A320, half wing span: 18.0 meter, category: "
                     "Light"},
        WingspanCase{"CameraPod", "Demo", "camerapod", 0.0078, true, false,
                     "SimConnect: User aircraft model: camerapod"},
        WingspanCase{"LargestKnown", "Demo", "A388", 0.0216, true, false,
                     "SimConnect: User aircraft model: A388, half wing span: 40.0 meter, category: Light"}),
    [](const testing::TestParamInfo<WingspanCase>& info) { return std::string(info.param.name); });

TEST_F(UserAircraftTest, AnEmptyAtcModelIsUserError71) {
    try {
        dispatch(textReply(107, ""));
        FAIL() << "no error";
    } catch (const vel::UserErrorException& error) {
        EXPECT_STREQ(error.what(), "71: atc_model= in [General] section of your aircraft.cfg is empty or missing");
    }
}

TEST_F(UserAircraftTest, TheStandShowsWhileOnItAndIsHandedToTheWorkerWhenTheFlightEnds) {
    // Names a stand only between 47.45 and 47.46 degrees, so a change of latitude is enough to
    // take the aircraft off it.
    gf_setUserStandNameSource(
        [](const LatLon& p) { return p.lat > 47.45 && p.lat < 47.46 ? std::string("E24") : std::string(); });
    dispatch(stateReply(47.4581, 8.5555));
    EXPECT_EQ(gf_userStandName(), "E24");
    dispatch(onGroundReply(1));
    // The worker's copy says the aircraft rolls; the latest reply, which counts, says it stands.
    userState.groundSpeed = 30.0;
    gf_storeUserStand();
    EXPECT_EQ(gf_takeUserStandRequest(), std::optional<std::string>("E24"));
    // Taking the request empties it, so one stored stand is handed over once.
    EXPECT_EQ(gf_takeUserStandRequest(), std::nullopt);

    dispatch(stateReply(47.4581, 8.5555, 2024, 155, 0, 5.0));  // rolling
    gf_storeUserStand();
    EXPECT_EQ(gf_takeUserStandRequest(), std::nullopt);

    // About 2.5 miles north: off the stand, but short of the ten miles that would count as a jump.
    dispatch(stateReply(47.50, 8.5555));
    EXPECT_EQ(gf_userStandName(), "");
    EXPECT_EQ(gf_statusTextsCopy().userStand, "");
}

}  // namespace
