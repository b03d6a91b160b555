// The <meta> header: what gf_writeMeta writes and which headers gf_readMeta accepts.
#include "foundation/meta_info.h"
#include "foundation/time_texts.h"
#include "support/scratch_folder.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class MetaTest : public ::testing::Test {
protected:
    void SetUp() override { gf_openLogIn(scratch.path()); }
    void TearDown() override { gf_closeLog(); }
    std::string logBody() { return testing_support::closeAndReadLogBody(scratch.path()); }

    // A document whose header holds the given <info> lines.
    static pugi::xml_document withInfos(const std::string& infos) {
        pugi::xml_document document;
        EXPECT_TRUE(document.load_string(("<root><meta>" + infos + "</meta></root>").c_str()));
        return document;
    }

    testing_support::TempFolder scratch;
};

const std::string copyright = R"(<info name="copyright" value="(c) maker"/>)";

TEST_F(MetaTest, WrittenHeaderReadsBack) {
    pugi::xml_document document;
    MetaInfo written;
    written.version = "12.2.0";
    written.sim = 1;
    // The date is taken before and after the write, so a run across midnight still matches one of
    // the two.
    const std::string dayBefore = gf_dateText();
    ASSERT_TRUE(gf_writeMeta(document, written));
    const std::string dayAfter = gf_dateText();

    std::string layout;
    for (pugi::xml_node info : document.child("root").child("meta").children()) {
        layout += std::string(info.name()) + ":" + info.first_attribute().name() + "," +
                  info.first_attribute().next_attribute().name() + "=" + info.attribute("name").value() + ";";
    }
    // The header has a fixed order and fixed attribute names. P3D and MSFS were left unset in the
    // written values and do not appear as entries.
    EXPECT_EQ(layout,
              "info:name,value=author;info:name,value=version;info:name,value=date;"
              "info:name,value=copyright;info:name,value=sim;");

    const std::optional<MetaInfo> read = gf_readMeta(document, false);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->author, "Tarnwick_P3D");
    EXPECT_EQ(read->version, "12.2.0");
    EXPECT_TRUE(read->date == dayBefore || read->date == dayAfter) << read->date;
    EXPECT_EQ(read->copyright, metaCopyrightLine);
    EXPECT_EQ(read->sim, 1);
    EXPECT_EQ(read->P3D, "");
    EXPECT_EQ(read->MSFS, "");
    EXPECT_EQ(logBody(), "");
}

TEST_F(MetaTest, WriteGoesUnderAnExistingRootAndFailsOnANullNode) {
    pugi::xml_document document;
    document.append_child("root").append_child("stands");
    ASSERT_TRUE(gf_writeMeta(document, MetaInfo{}));
    // The header must go into the root that is there. A second root would split the file, and the
    // meta element is expected after the existing children.
    EXPECT_FALSE(document.child("root").next_sibling("root"));
    EXPECT_STREQ(document.child("root").last_child().name(), "meta");
    EXPECT_EQ(gf_readMeta(document, false)->sim, -1);  // written as "-1", read back as such

    EXPECT_FALSE(gf_writeMeta(pugi::xml_node(), MetaInfo{}));
}

TEST_F(MetaTest, MissingCopyrightIsRefusedSilentlyAndAnEmptyOneIsLogged) {
    const std::string sim = R"(<info name="sim" value="3"/>)";
    EXPECT_FALSE(gf_readMeta(withInfos(sim), true));
    EXPECT_EQ(logBody(), "");

    // logBody closed the log, so it has to be opened again before the next calls can write their
    // lines.
    gf_openLogIn(scratch.path());
    EXPECT_FALSE(gf_readMeta(withInfos(R"(<info name="copyright" value=""/>)" + sim), true));
    // An entry without a value attribute is treated like one with an empty value: both are refused
    // with the same log line.
    EXPECT_FALSE(gf_readMeta(withInfos(R"(<info name="copyright"/>)" + sim), true));
    EXPECT_EQ(logBody(), "==> no copyright info in the file?\n==> no copyright info in the file?\n");
}

TEST_F(MetaTest, AcceptanceNeedsASimulatorEntryUnlessWaived) {
    const std::string author = R"(<info name="author" value="someone"/>)";
    struct Case {
        std::string infos;
        bool acceptWithoutSim;
        bool accepted;
    };
    // The first two rows hold the same entries and differ in the waiver alone. Each later row
    // shows that one of MSFS, P3D or sim is enough without it.
    const Case cases[] = {
        {copyright + author, false, false},
        {copyright + author, true, true},
        {copyright + author + R"(<info name="MSFS" value="2020"/>)", false, true},
        {copyright + R"(<info name="P3D" value="v5"/>)", false, true},
        {copyright + R"(<info name="sim" value="3"/>)", false, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(gf_readMeta(withInfos(c.infos), c.acceptWithoutSim).has_value(), c.accepted) << c.infos;
    }
    pugi::xml_document noMeta;
    noMeta.load_string("<root><stands/></root>");
    EXPECT_FALSE(gf_readMeta(noMeta, true));
}

TEST_F(MetaTest, FirstEntryOfANameCountsAndOddEntriesAreSkipped) {
    const pugi::xml_document document =
        withInfos(R"(<info name="version" value="1.0"/><info name="version" value="2.0"/>)"
                  R"(<info value="nameless"/><info name="other" value="x"/><info name="sim" value="abc"/>)"
                  R"(<info name="sim" value="3"/><info name="MSFS" value="2020"/><info name="P3D"/>)" +
                  copyright + R"(<info name="copyright" value=""/>)");
    const std::optional<MetaInfo> read = gf_readMeta(document, false);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->version, "1.0");
    // The first sim entry counts even though it is no number, so "abc" gives 0 and the later 3 is
    // not used as a fallback.
    EXPECT_EQ(read->sim, 0);
    EXPECT_EQ(read->MSFS, "2020");
    EXPECT_EQ(read->P3D, "");
    EXPECT_EQ(read->author, "");
    EXPECT_EQ(read->copyright, "(c) maker");
    EXPECT_EQ(logBody(), "");
}

TEST_F(MetaTest, HeaderDirectlyUnderTheDocumentIsRead) {
    pugi::xml_document document;
    ASSERT_TRUE(document.load_string(("<meta>" + copyright + "</meta>").c_str()));
    // The header has no simulator entry, so the waiver is needed for this test to show the missing
    // root alone.
    EXPECT_TRUE(gf_readMeta(document, true));
}

}  // namespace
