// The demo hour end to end: aircraft appear within range, arrivals land and park at stands, static
// aircraft fill the stands by their learned use, the close saves the settings and the learned
// file; aircraft fly smoothly and nothing is left in the simulator that nobody flies.
#include "e2e_run.h"
#include "foundation/geo.h"

#include <gmock/gmock.h>

namespace {

using namespace e2e;
using ::testing::HasSubstr;
using tracesummary::RunTrace;

// The options of a stand in a parking file: its "parkpos" element's text.
std::string lf_standUses(const std::string& file, const std::string& stand) {
    const std::size_t from = file.find(fmt::format("<parkpos id=\"{}\"", stand));
    if (from == std::string::npos) return {};
    const std::size_t to = file.find("</parkpos>", from);
    return file.substr(from, to == std::string::npos ? std::string::npos : to - from);
}

// Simulator seconds of the recorded hour that a run replays at least.
constexpr double replayedSeconds = 360.0;

class DemoHourTest : public DemoRunTest {
protected:
    // The demo as scripts/demo runs it, until the trace shows `done` and at least
    // `replayedSeconds`; then the close, which must end the program with exit code 0.
    void runDemo(const std::function<bool(const RunTrace&)>& done, std::chrono::seconds bound) {
        startSimulator("sim");
        startProgram();
        startFeed("feed", 900.0);
        ASSERT_TRUE(waitForTrace(
            "sim", [&](const RunTrace& t) { return t.lastSecond >= replayedSeconds && done(t); }, bound))
            << "the run never showed what it was waited for";
        EXPECT_EQ(closeProgram(), 0);
        ASSERT_TRUE(waitForAllRemoved("sim"));
    }
};

// The demo hour fills the airport: aircraft appear within range in scanned liveries, arrivals
// land and park at stands, static aircraft stand where the learned use puts their flights; the
// close saves the settings and the learned file.
TEST_F(DemoHourTest, TheHourFillsTheAirportAndTheCloseSavesTheSettingsAndTheLearnedFile) {
    const fs::path learned = programFolder() / "airports" / "learned" / "stock" / "EHAM.xml";
    const std::string learnedBefore = testing_support::readFile(learned);
    const auto standsOfTheArchive = stands();
    runDemo(
        [&](const RunTrace& t) {
            const auto s = tracesummary::gf_summarise(t, {}, standsOfTheArchive);
            return s.created >= 10 && s.landed >= 2 && s.parkedAtStands >= 2 && s.staticPlaced >= 5;
        },
        240s);
    const RunTrace trace = readTrace("sim");
    const tracesummary::RunSummary counts = summary("sim");
    EXPECT_GE(counts.flying, 10u);
    EXPECT_GE(counts.liveriesMatched, 10u);
    // Every aircraft wears a livery the scan found, and appeared within range.
    const std::string scanned = testing_support::readFile(programFolder() / "output" / "LiveriesScanned.xml");
    for (const auto& [id, o] : trace.objects) {
        EXPECT_THAT(scanned, HasSubstr(o.title)) << o.atcId << " wears no scanned livery";
        ASSERT_FALSE(o.poses.empty()) << o.atcId << " never had a pose";
        EXPECT_LE(gf_distanceNm({o.poses.front().lat, o.poses.front().lon}, userStand), rangeNm + 1.0)
            << o.atcId << " appeared out of range";
    }

    // Each static aircraft stands on a stand whose learned use names its flight: the learned
    // file's or the archived file's options of that stand.
    const std::string archived =
        testing_support::readFile(demoData() / "download_site" / "P3D" / "archive" / "stock" / "EHAM.xml");
    // The archived stands and those the learned file adds by hand.
    std::vector<routegen::DemoStand> all = standsOfTheArchive;
    for (routegen::DemoStand& s : routegen::gf_readDemoStands(learned.string()))
        if (s.at.lat != 0.0) all.push_back(std::move(s));
    std::size_t checked = 0;
    for (const auto& [id, o] : trace.objects) {
        if (!o.isStatic() || o.poses.empty()) continue;
        const tracesummary::TracedPose& at = o.poses.back();
        const routegen::DemoStand* stand = nullptr;
        double nearest = 0.0;
        for (const routegen::DemoStand& s : all) {
            const double metres = gf_distanceNm({at.lat, at.lon}, s.at) * 1852.0;
            if (metres <= std::max(s.radiusMetres, 10.0) && (stand == nullptr || metres < nearest)) {
                stand = &s;
                nearest = metres;
            }
        }
        ASSERT_NE(stand, nullptr) << o.atcId << " stands on no stand";
        const std::string flight = o.atcId.substr(0, o.atcId.size() - 1);
        const std::string uses = lf_standUses(learnedBefore, stand->name) + lf_standUses(archived, stand->name);
        EXPECT_THAT(uses, HasSubstr(flight))
            << o.atcId << " on " << stand->name << ", whose learned use does not name it";
        ++checked;
    }
    EXPECT_GE(checked, 5u);

    const std::string log = this->log();
    EXPECT_THAT(log, HasSubstr("Exiting: USER CLOSED SIM"));
    EXPECT_EQ(countOf(log, "Exiting: "), 1u) << "the run restarted";
    // The demo's site lists no versions; nothing else may go wrong.
    EXPECT_EQ(counts.errors, std::vector<std::string>{"Downloading version info from my web site failed!"});
    // The close saved the window's place, which the first start did not have, and what the run
    // learned of the stands.
    EXPECT_THAT(testing_support::readFile(parametersFile()), HasSubstr("name=\"MAIN_WINDOW_X\""));
    EXPECT_NE(testing_support::readFile(learned), learnedBefore) << "the close did not save the learned file";
}

TEST_F(DemoHourTest, AircraftFlySmoothlyAndNothingIsLeftOrphaned) {
    // ThreadSanitizer slows the program several times over: at six times real time its ticks fall
    // behind and the catching up shows as jumps. The plain and address-sanitizer runs hold this;
    // the other tests run the same program under ThreadSanitizer.
    if (underThreadSanitizer) GTEST_SKIP() << "a real-time property: not held under ThreadSanitizer";
    runDemo([](const RunTrace& t) { return t.objects.size() >= 10; }, 180s);
    const RunTrace trace = readTrace("sim");
    EXPECT_EQ(tracesummary::gf_unsmoothMoves(trace), std::vector<std::string>{});
    EXPECT_EQ(tracesummary::gf_orphans(trace), std::vector<std::string>{});
}

}  // namespace
