// For every kind of airport file: read, learn, write the learned file back where the reader
// looks, read again, and get the same stands and entries.
#include "airportparking/apf_finder.h"
#include "airportparking/learned_file.h"
#include "airportparking/learned_path.h"
#include "airportparking/park_file_reader.h"
#include "download_site.h"
#include "parking_fixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

using namespace parking_testing;

namespace {

// Runs the park file code end to end on files laid out in the test's folder. Each case lays its
// files, the reader fills the global stand table and header, learn() changes that table in place,
// and learnedFileOf() turns it into the file to be written. After the global state is reset, a
// second read must rebuild the stands that were copied before the reset. The order matters: the
// learned path and the saved header values come from parkFileHeader, so they are taken while the
// first read's values are still in it.
const std::string archivedStands =
    R"(<parkpos id="D1" latitude="52.301234" longitude="4.761234" heading="123.4" radius="40.0" type="14">)"
    R"(<opt reg="PH-BXA" day="1" hh="20:22" cs="KLM1601"/></parkpos>)"
    R"(<parkpos id="D2" latitude="52.302234" longitude="4.762234" heading="90.0" radius="38.5" type="14"/>)"
    R"(<parkpos id="H1" latitude="52.303234" longitude="4.763234" heading="0.0" radius="15.0" heli="true"/>)"
    R"(<parkpos id="G1" latitude="52.304234" longitude="4.764234" heading="270.0" radius="20.0" type="0")"
    R"( cargo="true" ramp="true"/>)";

std::string parkingFile(const std::string& publisher, const std::string& extra = "") {
    return apfXml(parameterXml("airport_name", "Demo") + parameterXml("publisher", publisher) +
                      parameterXml("altitude", "-11") + parameterXml("Qf_real", "50") + parameterXml("Qf_soft", "10") +
                      extra,
                  archivedStands);
}

// The cases are built before a fixture exists, so lay is handed the function that writes a file
// instead of calling the fixture itself. learnedPath is relative and uses forward slashes because
// the test compares it with generic_string().
struct SourceKind {
    const char* label;
    const char* icao;
    std::function<void(const std::function<void(const fs::path&, const std::string&)>&)> lay;
    const char* learnedPath;
};

void PrintTo(const SourceKind& c, std::ostream* os) { *os << c.label; }

class RoundTripTest : public ParkingTest, public ::testing::WithParamInterface<SourceKind> {
protected:
    RoundTripTest() {
        installAirports(R"(<ap c="EHAM" i="AMS" la="52.3086" lo="4.7639" a="-11" s="220"/>)");
        fs::create_directories("airports");
    }

    // What the learned-file save makes of the park airport's stands.
    static AirportFile learnedFileOf(const StandList& stands, const FixedCode<4>& icao) {
        AirportFile file;
        file.icao = icao;
        file.airportName = parkFileHeader.airportName;
        file.publisher = parkFileHeader.publisher;
        file.altitude = parkFileHeader.altitude;
        // A hand-made file is saved whole: unchanged stands stay in, and the quality factors are
        // computed afresh from the stands. The other kinds go through the filter below and keep
        // the quality factors an AirportFile starts with.
        if (ParkFileHandmade) {
            file.stands = stands;
            const QualityFactors qf = gf_qualityFactors(stands);
            file.qfReal = qf.real;
            file.qfSoft = qf.soft;
            return file;
        }
        // Each stand is taken by value, so erasing its entries and moving it into the file leave
        // the caller's list untouched. Entries marked as the airport file's own and dropped
        // entries, those with order 0, are not saved.
        for (Stand stand : stands) {
            std::erase_if(stand.options, [](const ParkDataEntry& e) { return e.fromAirportFile == 1 || e.order == 0; });
            // A stand with no learned entry left is still saved when it is manual or its radius or
            // cargo flag changed, since the next read would otherwise lose that. H1 and G1 meet
            // none of these conditions in the archive cases and stay out of the file.
            if (stand.manual || !stand.options.empty() || stand.radiusChanged || stand.cargoChanged)
                file.stands.push_back(std::move(stand));
        }
        return file;
    }

    // Learned at run time: uses of two stands (one of them scattered over the day), a grown
    // radius, a cargo flag that changed.
    static void learn() {
        // The changes go straight into the global table, which must hold at least two stands. That
        // is why the hand-made file below has two as well.
        StandList& stands = standTable.stands;
        stands[0].addOption({}, WeekSlot{1, 10}, "KLM1234", "PH-BXB", true);
        stands[1].addOption({}, WeekSlot{3, 30}, "KLM55_", "PH-EZA", false);
        // The entry just added is the last one, so its order number selects it. Its half hours
        // become 30 and 33, and the file has to keep the gap instead of storing a run from 30 to
        // 33.
        std::vector<std::int32_t> later{33};
        stands[1].updateOptions(later, stands[1].options.back().order);
        // The first callsign is already filled, so this one lands in the second and both have to
        // survive the round trip.
        stands[1].setOptionCallsign(stands[1].options.back().order, "KLM56");
        // Stands hold their radius in nautical miles, hence the conversion from 45 metres.
        // Assigning the field does not mark the change, so the flag is set by hand.
        stands[1].radius = 45.0 * nmPerMeter;
        stands[1].radiusChanged = true;
        stands[0].cargo = true;
        stands[0].cargoChanged = true;
    }
};

TEST_P(RoundTripTest, LearnedUsesComeBackFromWhereTheyWereWritten) {
    const SourceKind& kind = GetParam();
    parkIcao = FixedCode<4>(kind.icao);
    kind.lay([this](const fs::path& path, const std::string& text) { write(path, text); });
    // The folder "site" plays the download server, so what a case lays under "site/" can only be
    // reached as a download. The site and the variable live until the test ends because both reads
    // may need them.
    DownloadSite site(folder_.path() / "site");
    const testing_support::ScopedEnv variable("TARNWICK_DOWNLOAD_SITE", site.base());

    ASSERT_EQ(gf_readApf(gf_findApf(parkIcao), parkFileHeader), "");
    const bool handmade = ParkFileHandmade;
    learn();
    // This must be a copy, because the table itself is emptied before the second read.
    StandList expected = standTable.stands;
    const fs::path learned = gf_learnedApfPath(parkFileHeader.fileName, parkFileHeader.publisher);
    EXPECT_EQ(learned.generic_string(), kind.learnedPath);
    ASSERT_TRUE(gf_writeLearnedApf(learnedFileOf(standTable.stands, parkIcao), learned, 3));

    // Without these resets the second read could pass on stands, header state or settings left
    // over from the first one.
    gf_restoreUserParkSettings();
    gf_clearStands();
    gf_resetParkFileState();
    ASSERT_EQ(gf_readApf(gf_findApf(parkIcao), parkFileHeader), "");
    EXPECT_EQ(ParkFileHandmade, handmade);
    // A hand-made file's entries all count as the airport file's.
    if (handmade)
        for (Stand& stand : expected)
            for (ParkDataEntry& entry : stand.options) entry.fromAirportFile = 1;
    // The sizes are asserted first so that the loop cannot index past the end of the stands that
    // were read.
    ASSERT_EQ(standTable.stands.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(standTable.stands[i], expected[i]) << i;
}

// Holds the three sorts of stand a learned file can carry: D1 with only a changed radius, D2 with
// only an entry, and the manual M1, which the archive file lacks and which therefore brings its
// own position.
const std::string learnedBefore = apfXml(
    parameterXml("airport_name", "Demo") + parameterXml("RANGE", "20"),
    R"(<parkpos id="D1" radius_change="true" radius="42.0"/>)"
    R"(<parkpos id="D2"><opt reg="PH-BXA" day="6" hh="5:6" cs="KLM9"/></parkpos>)"
    R"(<parkpos id="M1" manual="true" latitude="52.305" longitude="4.765" heading="10.0" radius="25.0" type="14">)"
    R"(<opt reg="D-AIPA" day="2" hh="40" cpl="true"/></parkpos>)");

const std::string handmadeBefore =
    apfXml(parameterXml("airport_name", "Demo") + parameterXml("handmade", "true") + parameterXml("altitude", "-11"),
           R"(<parkpos id="X1" latitude="52.31" longitude="4.77" heading="45.0" radius="30.0" type="3">)"
           R"(<opt reg="PH-BXA" day="1" hh="4:5"/></parkpos>)"
           R"(<parkpos id="X2" latitude="52.32" longitude="4.78" heading="45.0" radius="30.0" type="14"/>)");

INSTANTIATE_TEST_SUITE_P(
    Sources, RoundTripTest,
    ::testing::Values(
        SourceKind{"archivedStock", "EHAM",
                   [](const auto& write) { write("site/P3D/archive/stock/EHAM.xml", parkingFile("stock")); },
                   "airports/learned/stock/EHAM.xml"},
        SourceKind{"archivedSimaddon", "EHLE",
                   [](const auto& write) {
                       write("airports/my_ORBX/EHLE.txt", "archive/simaddon/EHLE.xml\n");
                       write("site/P3D/archive/simaddon/EHLE.xml", parkingFile("simaddon"));
                   },
                   "airports/learned/simaddon/EHLE.xml"},
        SourceKind{"archivedThirdparty", "EPWA",
                   [](const auto& write) {
                       // The pointer file escapes the space in the publisher as %20 while the
                       // folder on the site has a real space, so this case also covers the
                       // decoding on the way.
                       write("airports/my_thirdparty/EPWA.txt", "archive/thirdparty/Drzewiecki%20Design/EPWA.xml\n");
                       write("site/P3D/archive/thirdparty/Drzewiecki Design/EPWA.xml",
                             parkingFile("Drzewiecki Design"));
                   },
                   "airports/learned/thirdparty/Drzewiecki Design/EPWA.xml"},
        SourceKind{"generatedAddon", "EHLE",
                   [](const auto& write) { write("airports/my_ORBX/EHLE.xml", parkingFile("simaddon")); },
                   "airports/learned/simaddon/EHLE.xml"},
        SourceKind{"generatedThirdparty", "EHRD",
                   [](const auto& write) { write("airports/my_thirdparty/EHRD.xml", parkingFile("Taxi2Gate")); },
                   "airports/learned/thirdparty/Taxi2Gate/EHRD.xml"},
        SourceKind{"thirdpartyWithoutPublisher", "EHRD",
                   [](const auto& write) { write("airports/my_thirdparty/EHRD.xml", parkingFile("")); },
                   "airports/learned/thirdparty/EHRD.xml"},
        SourceKind{"thirdpartyWithSeparatorsInThePublisher", "EHRD",
                   [](const auto& write) { write("airports/my_thirdparty/EHRD.xml", parkingFile("../Sim/Wings")); },
                   "airports/learned/thirdparty/.. Sim Wings/EHRD.xml"},
        SourceKind{"handmade", "EHAM",
                   [](const auto& write) {
                       // The stock file is laid as well, although the hand-made file has other
                       // stand ids, so the reader has both to choose from.
                       write("site/P3D/archive/stock/EHAM.xml", parkingFile("stock"));
                       write("airports/learned/stock/EHAM.xml", handmadeBefore);
                   },
                   "airports/learned/stock/EHAM.xml"},
        SourceKind{"learned", "EHAM",
                   [](const auto& write) {
                       write("site/P3D/archive/stock/EHAM.xml", parkingFile("stock"));
                       write("airports/learned/stock/EHAM.xml", learnedBefore);
                   },
                   "airports/learned/stock/EHAM.xml"}),
    [](const auto& info) { return std::string(info.param.label); });

}  // namespace
