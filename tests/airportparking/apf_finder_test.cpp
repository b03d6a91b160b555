// Which airport file serves an airport: the order of the sources, one rule for "has a file",
// the archived files' address on the download site, and fetching them.
#include "airportparking/apf_finder.h"

#include "download_site.h"
#include "parking_fixture.h"
#include "support/wait_until.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using namespace parking_testing;

namespace {

// Checks which file is chosen for an airport and how an archived one is fetched. The search tests
// place files in the user's folders and see which path wins; gf_hasApf has to agree with that
// search. The address test works on plain strings. The fetch tests serve a local folder through
// DownloadSite and point the download there with an environment variable, so the site must exist
// before the variable is set.
const FixedCode<4> eham("EHAM");

class ApfFinderTest : public ParkingTest {
protected:
    // EHAM is listed with 220 stands and EHKD with none; the second serves to show that being
    // listed is not enough to have a file.
    ApfFinderTest() {
        installAirports(R"(<ap c="EHAM" i="AMS" la="52.3086" lo="4.7639" a="-11" s="220"/>)"
                        R"(<ap c="EHKD" i="DHR" la="52.9236" lo="4.7806" a="3" s="0"/>)");
    }
};

// Sources are added from the weakest to the strongest, so each new file must displace the previous
// answer. The resulting order is my_thirdparty before my_ORBX before the archive, and within a
// folder the link before the XML file.
TEST_F(ApfFinderTest, LooksInTheUsersFoldersBeforeTheArchive) {
    EXPECT_EQ(gf_findApf(eham), "archive/stock/EHAM.xml");
    write("airports/my_ORBX/EHAM.xml", "<root/>");
    EXPECT_EQ(gf_findApf(eham), "airports/my_ORBX/EHAM.xml");
    write("airports/my_ORBX/EHAM.txt", "archive/simaddon/EHAM.xml\n");
    EXPECT_EQ(gf_findApf(eham), "archive/simaddon/EHAM.xml");
    write("airports/my_thirdparty/EHAM.xml", "<root/>");
    EXPECT_EQ(gf_findApf(eham), "airports/my_thirdparty/EHAM.xml");
    write("airports/my_thirdparty/EHAM.txt", "archive/thirdparty/Aerosoft/EHAM.xml\n");
    EXPECT_EQ(gf_findApf(eham), "archive/thirdparty/Aerosoft/EHAM.xml");
}

TEST_F(ApfFinderTest, TheUsersFilesAreFoundWhateverTheirCase) {
    write("airports/my_ORBX/eham.xml", "<root/>");
    // The path keeps the spelling found on disk and not that of the code.
    EXPECT_EQ(gf_findApf(eham), "airports/my_ORBX/eham.xml");
    write("airports/my_thirdparty/Eham.TXT", "archive/thirdparty/Aerosoft/EHAM.xml\n");
    EXPECT_EQ(gf_findApf(eham), "archive/thirdparty/Aerosoft/EHAM.xml");
}

TEST_F(ApfFinderTest, ARefusedLinkPassesToTheNextSource) {
    // The link names a .txt file, which is not accepted, and the folder has no XML file to fall
    // back on, so the search moves on to my_ORBX.
    write("airports/my_thirdparty/EHAM.txt", "archive/thirdparty/Aerosoft/EHAM.txt\n");
    write("airports/my_ORBX/EHAM.xml", "<root/>");
    EXPECT_EQ(gf_findApf(eham), "airports/my_ORBX/EHAM.xml");
}

TEST_F(ApfFinderTest, HasAFileOnlyWhenOneIsFound) {
    const FixedCode<4> ehkd("EHKD");
    const FixedCode<4> unknown("ZZZZ");
    EXPECT_TRUE(gf_hasApf(eham));
    EXPECT_FALSE(gf_hasApf(ehkd));  // listed, but without stands
    EXPECT_FALSE(gf_hasApf(unknown));
    // A link that is refused is no file, as for the search itself.
    write("airports/my_thirdparty/ZZZZ.txt", "nothing here\n");
    write("airports/my_ORBX/EHKD.txt", "\n");
    EXPECT_FALSE(gf_hasApf(unknown));
    EXPECT_FALSE(gf_hasApf(ehkd));
    // A file of the user's own counts even though the airport is listed with no stands.
    write("airports/my_ORBX/EHKD.xml", "<root/>");
    EXPECT_TRUE(gf_hasApf(ehkd));
}

TEST(ArchivedApfUrlTest, JoinsTheSiteAndTheNameWithOneSeparator) {
    EXPECT_EQ(gf_archivedApfUrl("https://site.example/downloads/", "archive/stock/EHAM.xml"),
              "https://site.example/downloads/P3D/archive/stock/EHAM.xml");
    EXPECT_EQ(gf_archivedApfUrl("https://site.example/downloads", "/archive/stock/EHAM.xml"),
              "https://site.example/downloads/P3D/archive/stock/EHAM.xml");
    // An escape that is already there stays as it is; its percent sign is not escaped again.
    EXPECT_EQ(gf_archivedApfUrl("https://s/downloads/", "archive/thirdparty/Drzewiecki%20Design/EPWA.xml"),
              "https://s/downloads/P3D/archive/thirdparty/Drzewiecki%20Design/EPWA.xml");
    // Blank, question mark and hash are escaped. The percent sign in "%zz" is too, as no two hex
    // digits follow it.
    EXPECT_EQ(gf_archivedApfUrl("https://s/downloads/", "archive/thirdparty/Fly Tampa/a?b#c%zz.xml"),
              "https://s/downloads/P3D/archive/thirdparty/Fly%20Tampa/a%3Fb%23c%25zz.xml");
}

TEST_F(ApfFinderTest, FetchesAnArchivedFileFromTheSite) {
    write("site/P3D/archive/stock/EHAM.xml", "<root>archived</root>");
    fs::create_directories("airports");
    DownloadSite site(folder_.path() / "site");
    const testing_support::ScopedEnv variable("TARNWICK_DOWNLOAD_SITE", site.base());
    // An empty result means success; otherwise the result is the error text.
    EXPECT_EQ(gf_downloadArchivedApf("archive/stock/EHAM.xml", "airports/park_airport.xml"), "");
    EXPECT_EQ(read("airports/park_airport.xml"), "<root>archived</root>");
    // The wait allows for the site noting the request slightly after the download has returned.
    EXPECT_TRUE(testing_support::waitUntil([&] { return !site.paths().empty(); }));
    EXPECT_THAT(site.paths(), ElementsAre("/downloads/P3D/archive/stock/EHAM.xml"));
}

TEST_F(ApfFinderTest, AFailedFetchKeepsTheOldFileAndSaysWhere) {
    write("airports/park_airport.xml", "old");
    // The site's folder stays empty, so the request for EHRD fails.
    fs::create_directories(folder_.path() / "site");
    DownloadSite site(folder_.path() / "site");
    const testing_support::ScopedEnv variable("TARNWICK_DOWNLOAD_SITE", site.base());
    const std::string expected = "failed to download: '" + site.base() + "P3D/archive/stock/EHRD.xml'";
    EXPECT_EQ(gf_downloadArchivedApf("archive/stock/EHRD.xml", "airports/park_airport.xml"), expected);
    EXPECT_EQ(read("airports/park_airport.xml"), "old");
    // No partial download may be left beside the old file.
    EXPECT_FALSE(fs::exists("airports/park_airport.xml.part"));
    EXPECT_THAT(logBody(), HasSubstr(expected + "\n"));
}

TEST_F(ApfFinderTest, AFileAboveTheSizeLimitIsNotTaken) {
    write("site/P3D/archive/stock/EHAM.xml", std::string(2000, 'x'));
    fs::create_directories("airports");
    DownloadSite site(folder_.path() / "site");
    const testing_support::ScopedEnv variable("TARNWICK_DOWNLOAD_SITE", site.base());
    // The file has 2000 bytes and the limit is 1000. Fetching it again with the default limit
    // succeeds, which shows that the size was the reason for the refusal.
    EXPECT_NE(gf_downloadArchivedApf("archive/stock/EHAM.xml", "airports/park_airport.xml", {.maxBytes = 1000}), "");
    EXPECT_FALSE(fs::exists("airports/park_airport.xml"));
    EXPECT_EQ(gf_downloadArchivedApf("archive/stock/EHAM.xml", "airports/park_airport.xml"), "");
}

}  // namespace
