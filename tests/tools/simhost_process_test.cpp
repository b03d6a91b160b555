// End to end: tarnwick-simhost as its own process on an ephemeral port; an object is created,
// moved and removed through the TCP transport, and the trace and summary show it.
#include "platform/process/child_process.h"
#include "platform/simconnect/data_block.h"
#include "platform/simconnect/simconnect.h"
#include "platform/simconnect/tcp_transport.h"
#include "platform/simconnect/transport.h"
#include "support/temp_folder.h"
#include "support/tool_program.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <filesystem>
#include <functional>
#include <sstream>
#include <thread>

namespace {

using namespace simconnect;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using testing_support::readFile;
using testing_support::waitUntil;

void collect(const Recv& message, void* context) { static_cast<std::vector<Recv>*>(context)->push_back(message); }

// Dispatches until a message satisfies `wanted` or five seconds pass.
std::optional<Recv> dispatchUntil(const Handle& handle, const std::function<bool(const Recv&)>& wanted) {
    const auto deadline = Clock::now() + std::chrono::seconds(5);
    while (Clock::now() < deadline) {
        // A fresh batch each round. Once a message matches, the others in its batch are dropped,
        // so callers must wait for messages in the order they arrive.
        std::vector<Recv> got;
        if (CallDispatch(handle, collect, &got) < 0) return std::nullopt;
        for (const Recv& m : got)
            if (wanted(m)) return m;
        // A short pause keeps the loop from using a whole core while it waits.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return std::nullopt;
}

TEST(SimhostProcess, CreatesMovesAndRemovesAnObjectOverTcpAndTracesIt) {
    const std::string simhostProgram =
        testing_support::toolProgram("TARNWICK_SIMHOST_BIN", "../tools/simhost/tarnwick-simhost");
    const testing_support::TempFolder folder;
    // The limit of six characters is what later cuts the seven of "TWK1234" down to "TWK123".
    folder.write("scenario.json", R"({"title": "E2E User", "tailNumberLimit": 6,
      "parked": {"lat": 47.4581, "lon": 8.5555, "headingDeg": 160}})");
    const fs::path portFile = folder / "port", trace = folder / "trace.jsonl", output = folder / "out.txt";
    // Port 0 has the child pick a free port and report it in the port file. The duration ends the
    // child by itself if the test stops early.
    auto child =
        platform::gf_startProcess(simhostProgram,
                                  {"--port", "0", "--port-file", portFile.string(), "--scenario",
                                   (folder / "scenario.json").string(), "--trace", trace.string(), "--duration", "30"},
                                  output.string());
    ASSERT_TRUE(child) << "cannot start " << simhostProgram;
    ASSERT_TRUE(waitUntil([&] { return fs::exists(portFile); })) << "the stand-in did not start listening";
    const auto port = static_cast<std::uint16_t>(std::stoi(readFile(portFile)));
    // Has to be set before Open, which connects through it. The port is captured by value because
    // the connector outlives this statement.
    gf_setConnector([port](std::string_view name, const OpenCancelled& cancelled) {
        return gf_openTcpTransport(port, name, cancelled);
    });

    Handle handle;
    ASSERT_EQ(Open(handle, "Tarnwick_P3D"), S_OK);
    const auto open = dispatchUntil(handle, [](const Recv& m) { return m.id == RecvId::Open; });
    ASSERT_TRUE(open);
    EXPECT_NE(open->applicationName.find("v5"), std::string::npos);
    // The order of these calls fixes the layout of definition 402: latitude, longitude, pitch,
    // bank, heading, altitude, vertical speed, airspeed. The pose array below must follow it.
    for (const char* name : {"Plane Latitude", "Plane Longitude"}) AddToDataDefinition(handle, 402, name, "degree");
    for (const char* name : {"Plane Pitch degrees", "Plane Bank degrees", "Plane Heading degrees true"})
        AddToDataDefinition(handle, 402, name, "radians");
    AddToDataDefinition(handle, 402, "Plane Altitude", "feet");
    AddToDataDefinition(handle, 402, "Vertical Speed", "feet per second");
    AddToDataDefinition(handle, 402, "Airspeed True", "knots");
    AddToDataDefinition(handle, 404, "ATC ID", "", DataType::String32);
    // Subscribed before the object exists, so its events cannot be missed.
    SubscribeToSystemEvent(handle, 202, "ObjectAdded");
    SubscribeToSystemEvent(handle, 203, "ObjectRemoved");
    SubscribeToSystemEvent(handle, 204, "Frame");
    ASSERT_EQ(AICreateNonATCAircraft(handle, "E2E Livery", "TWK1234", {47.46, 8.55, 0, 0, 0, 90, 1, 0}, 104), S_OK);
    const auto assigned = dispatchUntil(handle, [](const Recv& m) { return m.id == RecvId::AssignedObjectId; });
    ASSERT_TRUE(assigned);
    // The simulator's own id for the object; the later calls use it, not the request number 104.
    const std::uint32_t id = assigned->objectId;
    // The object starts less than half a kilometre from the parked position, well inside the
    // radius of 20000 m.
    RequestDataOnSimObjectType(handle, 101, 404, 20000, ObjectType::Aircraft);
    const auto inRange =
        dispatchUntil(handle, [id](const Recv& m) { return m.id == RecvId::SimObjectDataByType && m.objectId == id; });
    ASSERT_TRUE(inRange);
    EXPECT_EQ(gf_readText(inRange->block, 0, 32), "TWK123") << "the scenario keeps six characters";

    // A frame's worth of moves, then a second of frames so that the pose line shows the last one.
    std::vector<Recv> seen;
    for (int frame = 0; frame < 40; ++frame) {
        // Waiting for a frame before each move spreads the 40 moves over the frames instead of
        // sending them in one burst.
        dispatchUntil(handle, [](const Recv& m) { return m.id == RecvId::EventFrame; });
        // Eight doubles in the order of definition 402. The last latitude is 47.47 + 39 * 0.0001 =
        // 47.4739.
        const double pose[8] = {47.47 + frame * 0.0001, 8.56, 0, 0, 0, 1200.0, 0, 140};
        ASSERT_EQ(SetDataOnSimObject(handle, 402, id, 0, 0, sizeof pose, pose), S_OK);
    }
    ASSERT_TRUE(dispatchUntil(handle, [](const Recv& m) { return m.id == RecvId::EventFrame; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    ASSERT_EQ(AIRemoveObject(handle, id, 105), S_OK);
    const auto removed = dispatchUntil(handle, [id](const Recv& m) {
        // Added and removed objects share one message type, so the event id from the subscription
        // tells them apart.
        return m.id == RecvId::EventObjectAddRemove && m.eventId == 203 && m.data == id;
    });
    EXPECT_TRUE(removed);
    EXPECT_EQ(Close(handle), S_OK);
    // Later tests must not be sent to the port of a process that is about to end.
    gf_resetConnector();
    // The child has to be finished before its trace and output are read, or they could still be
    // incomplete.
    EXPECT_EQ(platform::gf_stopProcess(*child, 5000), 0);

    bool created = false, moved = false, gone = false;
    std::istringstream lines(readFile(trace));
    for (std::string line; std::getline(lines, line);) {
        // Each trace line is a JSON object of its own; a malformed line or missing key throws and
        // fails the test.
        const auto entry = nlohmann::json::parse(line);
        const std::string type = entry.at("type");
        // The flag takes the result of the comparison, so a creation traced with the uncut tail
        // number does not count.
        if (type == "created" && entry.at("object") == id) created = entry.at("atcId") == "TWK123";
        // The threshold sits just under the final 47.4739, so the early positions of the flight do
        // not satisfy it.
        if (type == "pose" && entry.at("object") == id && entry.at("lat").get<double>() > 47.4738) moved = true;
        if (type == "removed" && entry.at("object") == id) gone = true;
    }
    EXPECT_TRUE(created);
    EXPECT_TRUE(moved) << "a pose line shows the last position set";
    EXPECT_TRUE(gone);
    const std::string summary = readFile(output);
    EXPECT_NE(summary.find("objects created: 1"), std::string::npos) << summary;
    EXPECT_NE(summary.find("objects removed: 1"), std::string::npos) << summary;
}

struct CommandLine {
    const char* name;
    std::vector<std::string> arguments;
    int exitCode;
    const char* printed;  // on standard output
};

// Makes GoogleTest show the row's name in its messages instead of the raw bytes of the struct.
void PrintTo(const CommandLine& line, std::ostream* out) { *out << line.name; }

class SimhostCommandLine : public testing::TestWithParam<CommandLine> {};

TEST_P(SimhostCommandLine, HelpPrintsTheUsageAndABadLineExitsTwo) {
    const testing_support::TempFolder folder;
    const fs::path output = folder / "out.txt";
    auto child = platform::gf_startProcess(
        testing_support::toolProgram("TARNWICK_SIMHOST_BIN", "../tools/simhost/tarnwick-simhost"), GetParam().arguments,
        output.string());
    ASSERT_TRUE(child);
    // The program must end by itself within ten seconds; without a result it is still running, and
    // there is no exit code to compare.
    const auto exitCode = platform::gf_waitProcess(*child, 10000);
    ASSERT_TRUE(exitCode) << "still running";
    EXPECT_EQ(*exitCode, GetParam().exitCode);
    EXPECT_NE(readFile(output).find(GetParam().printed), std::string::npos) << readFile(output);
}

// Help ends with 0 and names --scenario in its usage. The other rows each give one bad argument, a
// port above 65535, an unknown option, a speed of 0 or an unknown version, and expect 2.
INSTANTIATE_TEST_SUITE_P(Lines, SimhostCommandLine,
                         testing::Values(CommandLine{"Help", {"--help"}, 0, "--scenario"},
                                         CommandLine{"PortOutOfRange", {"--port", "70000"}, 2, ""},
                                         CommandLine{"UnknownOption", {"--frame-rate", "2"}, 2, ""},
                                         CommandLine{"SpeedOutOfRange", {"--speed", "0"}, 2, ""},
                                         CommandLine{"UnknownVersion", {"--version", "v7"}, 2, ""}),
                         [](const testing::TestParamInfo<CommandLine>& info) { return std::string(info.param.name); });

}  // namespace
