// The dispatch's answers to the simulator's exceptions and to messages it does not know, and a
// client event that cannot be sent, handed over as the connection thread would.
#include "simlink/sim_dispatch.h"

#include "foundation/shell_state/window_display.h"
#include "link_fixture.h"

#include <cstring>

namespace {

using namespace link_testing;
using simconnect::Exception;
using simconnect::Recv;
using simconnect::RecvId;

// The creation tests pass the packet id of a pending creation as sendId, which ties the exception
// to that entry; the default 0 matches no entry these tests queue.
Recv exceptionOf(Exception code, std::uint32_t sendId = 0) {
    Recv message;
    message.id = RecvId::Exception;
    message.exception = code;
    message.sendId = sendId;
    return message;
}

void dispatch(const Recv& message) { gf_dispatchSimMessage(message, nullptr); }

// Makes the user's position known by dispatching a state reply. Request 109 carries twelve 8-byte
// values, 96 bytes in all, with latitude at offset 0 and longitude at 8; the rest stay zero.
void knowUserAt(double lat, double lon) {
    Recv state;
    state.id = RecvId::SimObjectData;
    state.requestId = 109;
    state.objectId = 1;
    state.block.resize(96, 0);
    std::memcpy(state.block.data(), &lat, 8);
    std::memcpy(state.block.data() + 8, &lon, 8);
    dispatch(state);
}

std::size_t count(const std::vector<std::string>& log, const std::string& line) {
    return static_cast<std::size_t>(std::count(log.begin(), log.end(), line));
}

class SimDispatchTest : public LinkTest {};

TEST_F(SimDispatchTest, ExceptionsAreLoggedAsTheirKindAsks) {
    struct Case {
        Exception code;
        std::string line;
    };
    // The prefix is part of what is checked: some kinds are logged bare, others after an arrow,
    // and NameUnrecognized by its number.
    const std::vector<Case> cases{
        {Exception::InvalidDataSize, "SIMCONNECT_EXCEPTION_INVALID_DATA_SIZE"},
        {Exception::LoadFlightPlanFailed, "==> SimConnect exception: load flight plan failed"},
        {Exception::OperationInvalidForObjectType, "SIMCONNECT_EXCEPTION_OPERATION_INVALID_FOR_OBJECT_TYPE"},
        {Exception::NameUnrecognized, "==> SIMCONNECT_EXCEPTION #7"},
        {Exception::UnrecognizedId, "==> SIMCONNECT_EXCEPTION_UNRECOGNIZED_ID"},
    };
    dispatch(exceptionOf(Exception::UnrecognizedId));  // no user position yet: not worth a line
    knowUserAt(47.45, 8.55);
    for (const auto& c : cases) dispatch(exceptionOf(c.code));
    stopRequest.stop.store(true);
    dispatch(exceptionOf(Exception::UnrecognizedId));  // a stop pending: silent again
    const auto log = logLines();
    // UnrecognizedId is dispatched three times, before the position is known, in the loop and with
    // a stop pending, so a count of 1 proves that the first and the last stayed silent.
    for (const auto& c : cases) EXPECT_EQ(count(log, c.line), 1u) << c.line;
    EXPECT_TRUE(shownError().empty());
}

TEST_F(SimDispatchTest, TooManyObjectsIsANoticeAndAnUnknownFailedCreationChangesNothing) {
    pendingCreations.push_back({5, 0x4B0001, "KLM1"});
    // Packet 6 belongs to no pending creation: the entry for packet 5 stays and no failure is
    // posted.
    dispatch(exceptionOf(Exception::CreateObjectFailed, 6));
    EXPECT_EQ(pendingCreations.size(), 1u);
    EXPECT_TRUE(posted.empty());
    // With sendId 0 the limit is only reported; the entry for packet 5 survives it and is removed
    // by its own failure below.
    dispatch(exceptionOf(Exception::TooManyObjects));
    EXPECT_EQ(shownNotice(), "SimConnect: too many objects (max 1000)");
    dispatch(exceptionOf(Exception::CreateObjectFailed, 5));
    EXPECT_TRUE(pendingCreations.empty());
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].type, SimMessageType::creationFailed);
    EXPECT_EQ(posted[0].id, 0x4B0001u);
}

TEST_F(SimDispatchTest, ACreationRefusedForTheObjectLimitFailsItsAircraft) {
    pendingCreations.push_back({7, 0x4B0002, "TRA2"});
    pendingCreations.push_back({8, 0x4B0003, "TRA3"});
    // Packet 8 is the second entry, so TRA3 is dropped and its id 0x4B0003 posted as failed, while
    // packet 7 goes on waiting.
    dispatch(exceptionOf(Exception::TooManyObjects, 8));
    EXPECT_EQ(shownNotice(), "SimConnect: too many objects (max 1000)");
    ASSERT_EQ(pendingCreations.size(), 1u);
    EXPECT_EQ(pendingCreations[0].packetId, 7u);
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].type, SimMessageType::creationFailed);
    EXPECT_EQ(posted[0].id, 0x4B0003u);
}

TEST_F(SimDispatchTest, UnknownMessagesAreLoggedAndAnOpenWithoutNameIsOnlyNoted) {
    Recv unknown;
    unknown.id = static_cast<RecvId>(42);
    dispatch(unknown);
    Recv ignored;
    ignored.id = RecvId::AssignedObjectId;
    dispatch(ignored);
    Recv open;
    open.id = RecvId::Open;
    dispatch(open);
    EXPECT_FALSE(mainWindow.simConnected.load());
    const auto log = logLines();
    EXPECT_EQ(count(log, "! Unknown Dispatch dwID 42"), 1u);
    EXPECT_EQ(count(log, "! Simulator name empty?"), 1u);
    // Three messages, two lines: AssignedObjectId is passed over without a word.
    EXPECT_EQ(log.size(), 2u);
}

TEST_F(SimDispatchTest, AClientEventThatCannotBeSentIsShownAndTheRunGoesOn) {
    // No connection: the event's call fails.
    gf_queueEvent(2, 218, 8000);
    gf_flushSimCommands();
    EXPECT_EQ(shownNotice(), "SimConnect TransmitClientEvent: 218 fails");
    EXPECT_FALSE(simLinkFailed.load());
    EXPECT_FALSE(stopRequest.stop.load());
    std::lock_guard lock(simCommandMutex);
    // The failed event has left the queue, so a later flush does not send it again.
    EXPECT_TRUE(simCommandQueues.events.empty());
}

TEST_F(SimDispatchTest, AForeignObjectsAtcIdReachesTheLogWithoutControlBytes) {
    addedObjectIds.push_back(5);
    Recv reply;
    reply.id = RecvId::SimObjectDataByType;
    reply.requestId = 101;
    reply.objectId = 5;
    // The id sits at offset 24 of the block, and the zero fill behind it ends the text.
    reply.block.resize(56, 0);
    // The bell and the newline each become a question mark; a raw newline would split the log
    // entry in two.
    const std::string atcId = "HB\x07X\nY";
    std::memcpy(reply.block.data() + 24, atcId.data(), atcId.size());
    dispatch(reply);
    const auto log = logLines();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_TRUE(log[0].starts_with("just spawned, but not by Tarnwick_P3D, oid: 5, callsign 'HB?X?Y', ")) << log[0];
}

}  // namespace
