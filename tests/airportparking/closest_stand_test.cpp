// The nearest stand of an airport for the nearest-airport search: local files read where they
// lie, archived files fetched and removed again, and the search choosing by it.
#include "airportparking/closest_stand.h"

#include "download_site.h"
#include "parking_fixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

using ::testing::HasSubstr;
using namespace parking_testing;

namespace {

constexpr double metersPerNm = 1852.0;

std::string standsAt(const std::string& first, double lat) {
    return apfXml(parameterXml("altitude", "0"), fmt::format(R"(<parkpos id="{}" latitude="{:.6f}" longitude="4.0"/>)"
                                                             R"(<parkpos id="far" latitude="{:.6f}" longitude="4.0"/>)",
                                                             first, lat, lat + 0.05));
}

class ClosestStandTest : public ParkingTest {
protected:
    ClosestStandTest() {
        // Two airports 0.6 NM apart, both within 5 NM of the position between them.
        installAirports(R"(<ap c="EHAA" la="52.000" lo="4.0" a="0" s="10"/>)"
                        R"(<ap c="EHBB" la="52.010" lo="4.0" a="0" s="10"/>)");
        fs::create_directories("site");
    }
    const LatLon position{52.004, 4.0};
};

TEST_F(ClosestStandTest, ALocalFileIsReadWhereItLies) {
    write("airports/my_ORBX/EHAA.xml", standsAt("A7", 52.0041));
    std::string name;
    const double d = gf_readDestApfForClosestStand(FixedCode<4>("EHAA"), position, name);
    EXPECT_EQ(name, "A7");
    EXPECT_NEAR(d * metersPerNm, 0.0001 * 60 * metersPerNm, 0.5);
    EXPECT_FALSE(fs::exists("airport.xml"));
}

TEST_F(ClosestStandTest, AnArchivedFileIsFetchedAndRemovedAgain) {
    write("site/P3D/archive/stock/EHBB.xml", standsAt("B2", 52.0045));
    DownloadSite site(folder_.path() / "site");
    const testing_support::ScopedEnv variable("TARNWICK_DOWNLOAD_SITE", site.base());
    std::string name;
    EXPECT_LT(gf_readDestApfForClosestStand(FixedCode<4>("EHBB"), position, name), 0.1);
    EXPECT_EQ(name, "B2");
    EXPECT_FALSE(fs::exists("airport.xml"));
    EXPECT_FALSE(fs::exists("airport.xml.part"));

    // Also a fetched file that does not load leaves nothing behind.
    write("site/P3D/archive/stock/EHAA.xml", "<root><parkpositions>");
    EXPECT_EQ(gf_readDestApfForClosestStand(FixedCode<4>("EHAA"), position, name), 100.0);
    EXPECT_FALSE(fs::exists("airport.xml"));
}

TEST_F(ClosestStandTest, WithoutAFileOrStandsTheDistanceIsAHundred) {
    std::string name = "kept";
    EXPECT_EQ(gf_readDestApfForClosestStand(FixedCode<4>("ZZZZ"), position, name), 100.0);
    write("airports/my_ORBX/EHAA.xml", "<root/>");
    EXPECT_EQ(gf_readDestApfForClosestStand(FixedCode<4>("EHAA"), position, name), 100.0);
    write("airports/my_ORBX/EHAA.xml", "<root><parkpositions/></root>");
    EXPECT_EQ(gf_readDestApfForClosestStand(FixedCode<4>("EHAA"), position, name), 100.0);
    EXPECT_EQ(name, "kept");
    DownloadSite site(folder_.path() / "site");
    const testing_support::ScopedEnv variable("TARNWICK_DOWNLOAD_SITE", site.base());
    EXPECT_EQ(gf_readDestApfForClosestStand(FixedCode<4>("EHBB"), position, name), 100.0);
}

TEST_F(ClosestStandTest, TheNearestAirportSearchPrefersTheAirportWithTheNearerStand) {
    // EHBB displaces EHAA as the nearer airport, but a stand of EHAA lies next to the position.
    write("airports/my_ORBX/EHAA.xml", standsAt("A7", 52.0041));
    write("airports/my_ORBX/EHBB.xml", standsAt("B9", 52.0090));
    const LatLon nearerToB{52.0055, 4.0};
    const Airport* chosen = gf_closestAirport(nearerToB, gf_readDestApfForClosestStand);
    ASSERT_NE(chosen, nullptr);
    EXPECT_EQ(chosen->icao, FixedCode<4>("EHAA"));
    EXPECT_THAT(logBody(),
                HasSubstr("Airport EHBB is closest, but stand A7 at neighbouring airport EHAA is closer at"));
}

}  // namespace
