// The demo's recorded hour: the committed file is what its generator writes, and the hour holds
// traffic in every phase from its first minutes on, and nobody stands next to the user.
#include "tools/routegen/demo_hour.h"

#include "foundation/geo.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace routegen;

// The build sets this macro; the paths below are relative to it.
const fs::path data(TARNWICK_DEMO_DATA_DIR);

std::vector<DemoStand> lf_stands() {
    return gf_readDemoStands((data / "download_site/P3D/archive/stock/EHAM.xml").string());
}
std::vector<DemoFleetAircraft> lf_fleets() { return gf_readDemoFleets((data / "tools/tables/fleets.txt").string()); }

// Must match the options the committed recording was made with, or the comparison of the two files
// fails.
DemoHourOptions lf_committedOptions() {
    DemoHourOptions options;
    options.userStand = "D43";
    return options;
}

// Empty fields in the middle are kept, but getline yields nothing after a last comma: "a,b," gives
// two fields.
std::vector<std::string> lf_fields(const std::string& line) {
    std::vector<std::string> fields;
    std::stringstream in(line);
    for (std::string field; std::getline(in, field, ',');) fields.push_back(field);
    return fields;
}

TEST(DemoHour, TheCommittedRecordingIsWhatItsGeneratorWrites) {
    const DemoHourOptions options = lf_committedOptions();
    const std::string written =
        gf_demoTrafficFile(gf_demoHour(lf_stands(), lf_fleets(), options), gf_demoHourHeader(options));
    std::ifstream in(data / "traffic/demo-hour.rtf", std::ios::binary);
    const std::string committed((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Compared inside EXPECT_TRUE because EXPECT_EQ would print both recordings in full when they
    // differ.
    EXPECT_TRUE(written == committed) << "data/traffic/demo-hour.rtf is out of date: run tarnwick-routegen again";
}

TEST(DemoHour, OpensWithLandingsTakeOffsAndParkedAircraftAndNobodyStandsNextToTheUser) {
    const std::vector<DemoLine> lines = gf_demoHour(lf_stands(), lf_fleets(), lf_committedOptions());
    // Has to be changed together with userStand in lf_committedOptions.
    const LatLon user{52.316767, 4.770258};  // D43
    std::map<std::string, bool> lastOnGround;
    int landings = 0, takeOffs = 0;
    std::map<std::string, bool> parked;
    double previous = 0.0;
    for (const DemoLine& line : lines) {
        ASSERT_GE(line.offset, previous) << "lines out of order";
        previous = line.offset;
        ASSERT_LT(line.offset, 3600.0);
        // The fields used here are 2 and 3 for the position, 6 for the on-ground flag, 8 for the
        // speed and 9 for the callsign.
        const std::vector<std::string> f = lf_fields(line.text);
        ASSERT_GE(f.size(), 29u) << line.text;
        const std::string& callsign = f[9];
        const bool ground = f[6] == "1";
        const LatLon at{std::stod(f[2]), std::stod(f[3])};
        // On the ground at speed zero counts as standing. The distance comes in nautical miles,
        // and 1852 turns it into metres.
        if (ground && std::stod(f[8]) == 0.0) {
            EXPECT_GT(gf_distanceNm(at, user) * 1852.0, 100.0) << callsign << " stands next to the user";
        }
        if (line.offset < 360.0) {
            const auto last = lastOnGround.find(callsign);
            // A landing is an airborne line followed by one on the ground for the same callsign,
            // and a take-off the reverse. The first line of a callsign counts as neither, so an
            // aircraft that starts on the ground is no landing.
            if (last != lastOnGround.end() && !last->second && ground) ++landings;
            if (last != lastOnGround.end() && last->second && !ground) ++takeOffs;
            if (ground && std::stod(f[8]) == 0.0) parked[callsign] = true;
        }
        // Stored only after the comparison above, and for lines past the first 360 seconds too.
        lastOnGround[callsign] = ground;
    }
    EXPECT_GE(landings, 3) << "in the first six minutes";
    EXPECT_GE(takeOffs, 3) << "in the first six minutes";
    // The map is keyed by callsign, so an aircraft with many standing lines counts once.
    EXPECT_GE(parked.size(), 30u);
}

// The program drops a new aircraft whose first line falls due (30 s after it came) before a
// second line: an aircraft standing still with lines 30 s apart is taken in only when the
// machine happens to run late.
TEST(DemoHour, EveryAircraftsNextLineComesBeforeItsLastFallsDue) {
    const std::vector<DemoLine> lines = gf_demoHour(lf_stands(), lf_fleets(), lf_committedOptions());
    std::map<std::string, double> last;
    double longest = 0.0;
    for (const DemoLine& line : lines) {
        const std::string hexid = lf_fields(line.text).at(1);
        const auto seen = last.find(hexid);
        if (seen != last.end()) {
            longest = std::max(longest, line.offset - seen->second);
            // 25 seconds leaves 5 to spare before the 30 at which a first line falls due.
            EXPECT_LT(line.offset - seen->second, 25.0) << hexid << " at " << line.offset << " s";
        }
        last[hexid] = line.offset;
    }
    // The other bound: at least one gap must reach 15 seconds, so sending every aircraft at a
    // short interval would fail.
    EXPECT_GE(longest, 15.0) << "standing aircraft still get fewer lines than moving ones";
}

TEST(DemoHour, TooFewStandsAreReportedInsteadOfSharingOne) {
    const std::vector<DemoStand> stands = lf_stands();
    // Two stands are far too few for the hour, and the generator has to throw rather than park two
    // aircraft on one stand.
    const std::vector<DemoStand> two(stands.begin(), stands.begin() + 2);
    EXPECT_THROW(gf_demoHour(two, lf_fleets(), lf_committedOptions()), std::runtime_error);
}

}  // namespace
