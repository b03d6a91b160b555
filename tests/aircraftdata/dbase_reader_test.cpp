// Reading the dbase document: counts and log lines, interning order, the required sections'
// user errors, wingspans, fixes, categories and the records.
#include "aircraftdata/dbase_reader.h"

#include "aircraftdata/category_sets.h"
#include "aircraftdata/code_pools.h"
#include "aircraftdata/dbase.h"
#include "aircraftdata/dbase_fixture.h"
#include "aircraftdata/dbase_lookups.h"
#include "aircraftdata/wingspan_table.h"
#include "foundation/user_error.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace {

using dbase_testing::DbaseTest;
using dbase_testing::DbaseXml;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

// Checks what reading a dbase document leaves behind: log lines, interned codes, sorted records,
// wingspans, fixes, categories and user errors. A test reads the default document or a varied one,
// then inspects the global tables and the log. Ids are handed out in reading order and shared by
// records, spans and categories, so many expectations are plain id numbers. Two tests compare
// against an independent reading through pugixml instead: one a large generated section, the other
// the forms a number of metres can take.
constexpr double nmPerMeterHalf = 0.5 / 1852.0;

// The counts are taken after cleaning: the empty code between two commas is no model, the repeated
// FlyTampa group counts once, and the second PH-BXA leaves five records of six. Prefixes are
// counted by group, so the group holding only F is one of the four. The whole text is compared, so
// an added or reordered log line fails here.
TEST_F(DbaseTest, BaseFixtureLogsItsCountsAndErrorLinesInOrder) {
    read(DbaseXml{});
    EXPECT_EQ(folder.logBody(),
              "\n"
              "    8 ICAO model codes\n"
              "    4 prefixes\n"
              "    3 ICAO airline codes\n"
              "    2 cargo operators\n"
              "    2 publishers\n"
              "==> wingspan model XXXX is not valid, skipped\n"
              "==> wrong part of fix: 'B73H', already exists, skipped\n"
              "==> wrong fix A32N -> ZZZZ, the latter is not valid\n"
              "==> wrong fix C17X -> , the latter is not valid\n"
              "    1 fixes\n"
              "    5 dbase records read\n");
}

// The empty code has id 0, so an identity without airline or model needs no special value. The
// eight codes of the aircrafts section follow sorted, whatever their file order, as 1 to 8; B744F
// from the cargo types then gets 9, while B738 there keeps 3. Among the airlines, KLM stays 2
// although it is also a cargo operator, and MPH gets 4.
TEST_F(DbaseTest, DbaseCodesAreInternedFirstInByteOrderThenCargoCodes) {
    read(DbaseXml{});
    const std::vector<std::string> models{"", "A320", "A388", "B738", "B744", "C172", "EC35", "F16", "GLF5", "B744F"};
    ASSERT_EQ(gf_modelCount(), models.size());
    for (std::size_t id = 0; id < models.size(); ++id)
        EXPECT_EQ(gf_modelCode(static_cast<std::uint16_t>(id)), models[id]);
    // Cargo operators already among the airlines keep their ids.
    const std::vector<std::string> airlines{"", "DLH", "KLM", "TRA", "MPH"};
    // The size is asserted first, so that the loop does not ask for ids beyond the pool.
    ASSERT_EQ(gf_airlineCount(), airlines.size());
    for (std::size_t id = 0; id < airlines.size(); ++id)
        EXPECT_EQ(gf_airlineCode(static_cast<std::uint16_t>(id)), airlines[id]);
}

// Order differs by table. Similar types are sorted within their group, while publisher names keep
// their file order, since the first one stands for the group: Aerosoft stays before AS, although
// AS comes first in byte order. The publisher groups themselves are sorted, and airports of a
// third party keep their file order.
TEST_F(DbaseTest, TablesHoldTheSectionsContent) {
    read(DbaseXml{});
    const Dbase& dbase = gf_dbase();
    EXPECT_EQ(dbase.knownAirlineCodes, (CodeSet{"DLH", "KLM", "TRA"}));
    EXPECT_EQ(dbase.simaddonAirports, (CodeSet{"EGLL", "EHAM"}));
    EXPECT_THAT(dbase.similarTypeGroups, ElementsAre(ElementsAre("A319", "A320", "A321"), ElementsAre("B737", "B738")));
    EXPECT_THAT(dbase.publisherGroups, ElementsAre(ElementsAre("Aerosoft", "AS"), ElementsAre("FlyTampa", "FT")));
    ASSERT_EQ(dbase.thirdPartyAirports.size(), 1u);
    EXPECT_EQ(dbase.thirdPartyAirports[0].publisher, "FlyTampa");
    EXPECT_THAT(dbase.thirdPartyAirports[0].airports, ElementsAre("EHAM12", "EGLL"));
    EXPECT_EQ(dbase.modelFixMap, (ModelFixes{{"B73H", "B738"}}));
}

TEST_F(DbaseTest, PrefixGroupsMapEachCodeToTheOthersWhateverTheElementOrder) {
    // PH stands in two groups: the one whose other codes sort first wins, in either file order.
    for (const char* prefixes :
         {R"(<similar types="PJ,PH"/><similar types="D,DD"/><similar types="PH,PZ"/><similar types="F"/>)",
          R"(<similar types="PZ,PH"/><similar types="F"/><similar types="PH,PJ"/><similar types="DD,D"/>)"}) {
        SCOPED_TRACE(prefixes);
        // Both file orders are read within one test, so the second pass has to start from empty
        // tables.
        dbase_testing::resetDbaseTables();
        read(DbaseXml{}.set("prefixes", prefixes));
        const auto& map = gf_dbase().similarPrefixes;
        // PH stands with PJ in one group and with PZ in another. PJ sorts before PZ, so PH maps to
        // PJ alone; the lists are not merged.
        EXPECT_THAT(map.at("PH"), ElementsAre("PJ"));
        EXPECT_THAT(map.at("PJ"), ElementsAre("PH"));
        // The group that lost for PH still counts for its other member, so the mapping need not be
        // mutual: PZ leads to PH, but PH does not lead to PZ.
        EXPECT_THAT(map.at("PZ"), ElementsAre("PH"));
        EXPECT_THAT(map.at("DD"), ElementsAre("D"));
        EXPECT_FALSE(map.contains("F")) << "a group of one code has no partners";
    }
}

// Sorting is by byte, so PH-BXA comes before PHBXB because the hyphen is lower than the letter B.
// The identity values read airline, operator, model, cargo and the mark for a dbase record. G-ABCD
// thus has TRA as 3, KLM as 2 and B738 as 3, then cargo 1 and the mark 1.
TEST_F(DbaseTest, RecordsAreSortedUniqueAndCarryTheirIdentity) {
    read(DbaseXml{});
    const auto& records = gf_dbase().records;
    std::vector<std::string> registrations;
    for (const DbaseRecord& record : records) registrations.push_back(record.registration);
    EXPECT_THAT(registrations, ElementsAre("D-AIPA", "G-ABCD", "N123AB", "PH-BXA", "PHBXB"));

    // G-ABCD: operator, cargo by "true", and its wrong model code corrected by the fixes.
    EXPECT_EQ(records[1].identity, (AircraftIdentity{3, 2, 3, 1, 1}));
    // N123AB lists neither airline nor operator nor cargo: the missing codes become id 0 and cargo
    // becomes 0.
    EXPECT_EQ(records[2].identity, (AircraftIdentity{0, 0, 5, 0, 1}));
    EXPECT_EQ(records[4].identity, (AircraftIdentity{2, 0, 4, 1, 1}));
    EXPECT_EQ(gf_modelCount(), 10u) << "the corrected code B73H is not added to the pool";
}

struct SortCase {
    const char* name;
    std::size_t position;  // the byte in which the registrations of the case differ
};

void PrintTo(const SortCase& c, std::ostream* out) { *out << c.name; }

class DbaseRecordSortTest : public DbaseTest, public ::testing::WithParamInterface<SortCase> {};

// Registrations equal but for one byte, listed in falling order, so that each byte position's
// pass of the sort is needed to put them right; the shorter ones check the end of the text.
TEST_P(DbaseRecordSortTest, OrdersRegistrationsThatDifferInOneByteAndFindsEach) {
    // Eleven bytes, so that some positions lie within the first eight bytes and others beyond
    // them.
    const std::string base = "PH-BXA12345";
    std::vector<std::string> registrations;
    // The last byte is above 127. std::string compares bytes as unsigned, so it sorts after z; a
    // sort on signed characters would put it first.
    for (const char byte : {'0', 'M', 'z', '\xC3'}) {
        std::string registration = base;
        registration[GetParam().position] = byte;
        registrations.push_back(registration);
    }
    // Prefixes: one ending at the position, and one of exactly the eight bytes a sort key packs.
    registrations.push_back(base.substr(0, GetParam().position + 1));
    // At position 7 this equals the prefix pushed just before, and at position 10 that prefix
    // equals the whole base.
    registrations.push_back(base.substr(0, 8));
    registrations.push_back(base);
    std::sort(registrations.begin(), registrations.end());
    // Such doubles must go, as the reader keeps one record per registration and the lists would
    // differ in length.
    registrations.erase(std::unique(registrations.begin(), registrations.end()), registrations.end());
    std::string section;
    for (auto it = registrations.rbegin(); it != registrations.rend(); ++it)
        section += "<d r=\"" + *it + "\" a=\"KLM\" m=\"B738\"/>";
    // The other sections stay at their defaults, so KLM and B738 are known codes and only the
    // order is under test.
    read(DbaseXml{}.set("dbase", section));

    std::vector<std::string> sorted;
    for (const DbaseRecord& record : gf_dbase().records) sorted.push_back(record.registration);
    EXPECT_EQ(sorted, registrations);
    // The look-up depends on the same order as the sort, so each registration is also searched
    // for, not just compared in sequence.
    for (const std::string& registration : registrations)
        EXPECT_TRUE(gf_findRegistration(registration)) << registration;
}

INSTANTIATE_TEST_SUITE_P(Positions, DbaseRecordSortTest,
                         ::testing::Values(SortCase{"FirstByte", 0}, SortCase{"SecondByte", 1},
                                           SortCase{"ThirdByte", 2}, SortCase{"FourthByte", 3},
                                           SortCase{"FifthByte", 4}, SortCase{"SixthByte", 5},
                                           SortCase{"SeventhByte", 6}, SortCase{"EighthByte", 7},
                                           SortCase{"NinthByte", 8}, SortCase{"LastByte", 10}),
                         [](const auto& info) { return std::string(info.param.name); });

// A record as a plain reading of the section finds it: each attribute by name (so the first of a
// repeated one), the model code through the fixture's one fix.
struct PlainRecord {
    // Codes are kept as text rather than ids, so the expected values do not depend on the
    // interning under test.
    std::string registration, airline, operatorCode, model;
    bool cargo = false;
};

// Gives the expected records in file order, repeated registrations included; sorting and thinning
// out are left to the caller. Only elements named d count, and pugixml hands back an empty text
// for a missing attribute, so missing and empty are treated alike.
std::vector<PlainRecord> lf_plainReading(const std::string& section) {
    pugi::xml_document document;
    EXPECT_TRUE(document.load_string(("<dbase>" + section + "</dbase>").c_str()));
    std::vector<PlainRecord> records;
    for (const pugi::xml_node item : document.child("dbase").children("d")) {
        const std::string registration = item.attribute("r").value();
        if (registration.empty()) continue;
        std::string model = item.attribute("m").value();
        // Stands in for the fixes section of the default document, in which B73H to B738 is the
        // one accepted fix. If that section changes, this line has to follow.
        if (model == "B73H") model = "B738";
        // Only the first byte of the cargo text decides: yes, T and true count as cargo, while a 1
        // behind a blank does not. For an empty text that byte is the terminating zero, which the
        // last condition rules out.
        records.push_back({registration, item.attribute("a").value(), item.attribute("o").value(), model,
                           std::string_view("1tTyY").find(item.attribute("c").value()[0]) != std::string_view::npos &&
                               item.attribute("c").value()[0] != 0});
    }
    return records;
}

// A section of every shape the reading handles apart: registrations of one to sixteen bytes,
// many sharing their first eight, listed twice with other identities, attributes in any order,
// missing, repeated or unknown, codes short, long and unseen, other elements in between.
std::string lf_mixedSection() {
    // A fixed seed gives the same section on each run, so a failure can be repeated.
    std::mt19937 random(7);
    // The generator is captured by reference: a copy would repeat its draws instead of advancing
    // the shared sequence.
    const auto pick = [&random](const std::vector<std::string>& from) { return from[random() % from.size()]; };
    // Heads of seven, eight and ten bytes give registrations that agree in their first bytes and
    // differ only later. The empty head can yield an empty registration, which the reader has to
    // skip.
    const std::vector<std::string> heads{"PH-", "D-", "N", "ABCDEFGH", "ABCDEFG", "ABCDEFGHIJ", "X", "\xC3\xA9", ""};
    const std::vector<std::string> airlines{"KLM", "DLH", "TRA", "MPH", "", "NEW1", "Q", "LONGCODE9"};
    const std::vector<std::string> models{"B738", "A320", "C172", "B744", "B73H", "", "ZZ1", "LONGMODEL12", "W1"};
    const std::vector<std::string> cargo{"true", "false", "1", "0", "yes", "T", "", " 1"};
    std::vector<std::string> registrations;
    std::string section;
    for (int i = 0; i < 3000; ++i) {
        std::string registration = pick(heads);
        // The length is drawn once, in the loop's initialiser, and adds zero to eight characters.
        for (std::size_t n = random() % 9; n > 0; --n) registration += "ABCXYZ0189-"[random() % 11];
        // About one record in ten takes over an earlier registration with newly drawn attributes.
        // The check on i comes first because there is nothing to choose from in the first round.
        if (i > 0 && random() % 10 == 0) registration = registrations[random() % registrations.size()];
        registrations.push_back(registration);
        std::vector<std::string> attributes{"r=\"" + registration + "\""};
        if (random() % 10 != 0) attributes.push_back("a=\"" + pick(airlines) + "\"");
        if (random() % 2 == 0) attributes.push_back("o=\"" + pick(airlines) + "\"");
        if (random() % 10 != 0) attributes.push_back("m=\"" + pick(models) + "\"");
        if (random() % 3 != 0) attributes.push_back("c=\"" + pick(cargo) + "\"");
        // Neither name is one of the five the reader uses: rr merely begins with the same letter
        // as r.
        if (random() % 20 == 0) attributes.push_back("rr=\"X\"");
        if (random() % 20 == 0) attributes.push_back("x=\"Y\"");
        std::shuffle(attributes.begin(), attributes.end(), random);
        // Added after the shuffle, so it stands behind any other airline and is ignored there.
        // When the airline was left out above, this is the first one and counts, which makes LATER
        // a code of its own.
        if (random() % 20 == 0) attributes.push_back("a=\"LATER\"");
        // A registration is present in each element, though it may be empty, so this one is always
        // a repeat and must never be taken.
        if (random() % 20 == 0) attributes.push_back("r=\"LATER\"");
        // About one element in fifty gets another name, and the reader has to pass over it whole.
        std::string element = random() % 50 == 0 ? "e" : "d";
        section += "<" + element;
        for (const std::string& attribute : attributes) section += " " + attribute;
        section += "/>";
        if (random() % 100 == 0) section += "text<!-- note -->";
    }
    return section;
}

// The document is read twice: first without records, to learn which codes the other sections
// intern, then with the generated section. The records are compared with the plain reading after a
// stable sort that keeps the first of equal registrations. New codes must have received the ids
// that follow those of the other sections, in order of appearance.
TEST_F(DbaseTest, RecordsMatchAPlainReadingSortedStablyOnePerRegistration) {
    // The codes the other sections intern, to tell the records' own new codes.
    read(DbaseXml{}.drop("dbase"));
    const std::size_t sectionAirlines = gf_airlineCount();
    const std::size_t sectionModels = gf_modelCount();
    std::set<std::string, std::less<>> known;
    for (std::size_t id = 0; id < sectionAirlines; ++id) known.emplace(gf_airlineCode(static_cast<std::uint16_t>(id)));
    std::set<std::string, std::less<>> knownModels;
    for (std::size_t id = 0; id < sectionModels; ++id)
        knownModels.emplace(gf_modelCode(static_cast<std::uint16_t>(id)));
    // Without this the pools would still hold the first reading's codes, and the counts would not
    // start afresh.
    dbase_testing::resetDbaseTables();

    const std::string section = lf_mixedSection();
    read(DbaseXml{}.set("dbase", section));
    std::vector<PlainRecord> expected = lf_plainReading(section);
    // Codes the sections do not hold are interned as the file brings them, the airline before
    // the operator.
    std::vector<std::string> unseenAirlines;
    std::vector<std::string> unseenModels;
    // Notes a code the first time it appears, provided the other sections do not hold it. The
    // position in the list is then the offset of its expected id.
    const auto note = [](std::vector<std::string>& unseen, const auto& known, const std::string& code) {
        if (!known.contains(code) && std::find(unseen.begin(), unseen.end(), code) == unseen.end())
            unseen.push_back(code);
    };
    // Has to run before sorting and removing doubles: ids follow the file order, and a record
    // later dropped as a repeat has still interned its codes.
    for (const PlainRecord& record : expected) {
        note(unseenAirlines, known, record.airline);
        note(unseenAirlines, known, record.operatorCode);
        note(unseenModels, knownModels, record.model);
    }
    // Stability matters here: equal registrations keep their file order, so the unique step below
    // leaves the one listed first.
    std::stable_sort(expected.begin(), expected.end(),
                     [](const PlainRecord& a, const PlainRecord& b) { return a.registration < b.registration; });
    expected.erase(
        std::unique(expected.begin(), expected.end(),
                    [](const PlainRecord& a, const PlainRecord& b) { return a.registration == b.registration; }),
        expected.end());

    const std::vector<DbaseRecord>& records = gf_dbase().records;
    // A fatal check, since the loop below indexes both lists with the same number.
    ASSERT_EQ(records.size(), expected.size());
    for (std::size_t i = 0; i < records.size(); ++i) {
        const PlainRecord& want = expected[i];
        const AircraftIdentity& identity = records[i].identity;
        ASSERT_EQ(records[i].registration, want.registration) << "record " << i;
        // The id is turned back into its code, which keeps this comparison independent of the
        // numbering checked further down.
        EXPECT_EQ(gf_airlineCode(identity.airlineId), want.airline) << want.registration;
        EXPECT_EQ(gf_airlineCode(identity.operatorId), want.operatorCode) << want.registration;
        EXPECT_EQ(gf_modelCode(identity.modelId), want.model) << want.registration;
        EXPECT_EQ(identity.cargo, want.cargo ? 1 : 0) << want.registration;
        EXPECT_EQ(identity.fromDbase, 1) << want.registration;
    }
    // Guards against an empty check: had the generated section brought no new codes, the loops
    // below would pass without testing anything.
    ASSERT_FALSE(unseenAirlines.empty());
    ASSERT_FALSE(unseenModels.empty());
    // The count is compared before the codes are asked for, because interning a missing code would
    // add it. With n codes from the other sections, the first new one must have id n and the
    // second n + 1.
    EXPECT_EQ(gf_airlineCount(), sectionAirlines + unseenAirlines.size());
    for (std::size_t i = 0; i < unseenAirlines.size(); ++i)
        EXPECT_EQ(gf_internAirline(unseenAirlines[i]), sectionAirlines + i) << unseenAirlines[i];
    EXPECT_EQ(gf_modelCount(), sectionModels + unseenModels.size());
    for (std::size_t i = 0; i < unseenModels.size(); ++i)
        EXPECT_EQ(gf_internModel(unseenModels[i]), sectionModels + i) << unseenModels[i];
}

// One record's attributes as they stand in the file, with the codes they must lead to. An expected
// empty text means that the attribute is missing.
struct AttributeOrderCase {
    const char* name;
    const char* attributes;  // of the one record, registration PH-BXA
    std::string_view airline;
    std::string_view operatorCode;
    std::string_view model;
    int cargo;
};

void PrintTo(const AttributeOrderCase& c, std::ostream* out) { *out << c.name; }

class DbaseAttributeOrderTest : public DbaseTest, public ::testing::WithParamInterface<AttributeOrderCase> {};

// The usual order r, a, o, m, c and each way a record leaves it: the first of a name counts,
// names of more than one letter are none of the five, a missing one reads as empty.
TEST_P(DbaseAttributeOrderTest, EachAttributeIsTheFirstOfItsName) {
    const AttributeOrderCase& c = GetParam();
    read(DbaseXml{}.set("dbase", std::string("<d ") + c.attributes + "/>"));
    // Fatal, because the record is taken by index on the next line.
    ASSERT_EQ(gf_dbase().records.size(), 1u);
    const DbaseRecord& record = gf_dbase().records[0];
    EXPECT_EQ(record.registration, "PH-BXA");
    EXPECT_EQ(gf_airlineCode(record.identity.airlineId), c.airline);
    EXPECT_EQ(gf_airlineCode(record.identity.operatorId), c.operatorCode);
    EXPECT_EQ(gf_modelCode(record.identity.modelId), c.model);
    EXPECT_EQ(record.identity.cargo, c.cargo);
}

// RepeatedRightAway lists r as PH-BXA and then D-AIPA, and a as KLM and then TRA: the first of
// each counts. LongerNameOfTheSameLetter has oo before o, and the operator is still DLH.
// RepeatedAfterABreak has no m, so its model is empty, and its first c makes it cargo although a
// later c says 0.
INSTANTIATE_TEST_SUITE_P(
    Orders, DbaseAttributeOrderTest,
    ::testing::Values(
        AttributeOrderCase{"UsualOrder", R"(r="PH-BXA" a="KLM" o="DLH" m="B738" c="true")", "KLM", "DLH", "B738", 1},
        AttributeOrderCase{"UsualOrderThenRepeats", R"(r="PH-BXA" a="KLM" o="DLH" m="B738" c="1" a="TRA" c="0")", "KLM",
                           "DLH", "B738", 1},
        AttributeOrderCase{"OtherBeforeTheLast", R"(r="PH-BXA" a="KLM" o="DLH" m="B738" x="1" c="yes")", "KLM", "DLH",
                           "B738", 1},
        AttributeOrderCase{"TwoSwapped", R"(r="PH-BXA" a="KLM" m="B738" o="DLH" c="T")", "KLM", "DLH", "B738", 1},
        AttributeOrderCase{"LongerNameOfTheSameLetter", R"(r="PH-BXA" a="KLM" oo="TRA" o="DLH" m="A320")", "KLM", "DLH",
                           "A320", 0},
        AttributeOrderCase{"RepeatedRightAway", R"(r="PH-BXA" r="D-AIPA" a="KLM" a="TRA" o="DLH" m="B738")", "KLM",
                           "DLH", "B738", 0},
        AttributeOrderCase{"RepeatedAfterABreak", R"(r="PH-BXA" a="KLM" c="1" o="DLH" a="TRA" c="0")", "KLM", "DLH", "",
                           1},
        AttributeOrderCase{"RegistrationLast", R"(a="KLM" o="DLH" m="B738" c="false" r="PH-BXA")", "KLM", "DLH", "B738",
                           0},
        AttributeOrderCase{"RegistrationOnly", R"(r="PH-BXA")", "", "", "", 0}),
    [](const auto& info) { return std::string(info.param.name); });

struct MetresCase {
    const char* name;
    const char* text;
};

void PrintTo(const MetresCase& c, std::ostream* out) { *out << c.name; }

class DbaseWingspanNumberTest : public DbaseTest, public ::testing::WithParamInterface<MetresCase> {};

// The metres are the XML library's reading of the text, whatever form the number has.
TEST_P(DbaseWingspanNumberTest, MetresReadAsTheXmlLibraryReadsThem) {
    // The same element text goes to the reader and to pugixml below, so both see identical
    // characters.
    const std::string element = std::string(R"(<wingspan type="B738" meters=")") + GetParam().text + "\"/>";
    read(DbaseXml{}.set("wingspans", element));
    pugi::xml_document document;
    ASSERT_TRUE(document.load_string(element.c_str()));
    const double meters = document.first_child().attribute("meters").as_double();
    const WingspanTable& table = gf_wingspanTable();
    // A text that overflows or names infinity leaves no entry at all, rather than a zero. 1e400
    // takes this path, whereas 1e-400 underflows to zero and is stored.
    if (!std::isfinite(meters)) {
        EXPECT_TRUE(table.byCode.empty());
        return;
    }
    ASSERT_EQ(table.byCode.size(), 1u);
    // Compared exactly, not within a tolerance, so the operations have to stand in this order.
    // Multiplying by a prepared factor of 0.5 / 1852 could differ in the last bit.
    EXPECT_EQ(table.byCode.at("B738"), meters * 0.5 / 1852.0);
    EXPECT_EQ(gf_halfWingspan(gf_internModel("B738")), meters * 0.5 / 1852.0);
}

// Texts that are only partly a number give the part that can be read: 12abc is 12, and abc or an
// empty text is 0. The expected value is computed through pugixml rather than written here, so a
// case needs only its text.
INSTANTIATE_TEST_SUITE_P(Forms, DbaseWingspanNumberTest,
                         ::testing::Values(MetresCase{"Decimal", "35.8"}, MetresCase{"Whole", "40"},
                                           MetresCase{"LeadingZeros", "007.50"}, MetresCase{"NoWholePart", ".5"},
                                           MetresCase{"NoFraction", "5."}, MetresCase{"Exponent", "1e1"},
                                           MetresCase{"NegativeZero", "-0"}, MetresCase{"Subnormal", "4.9e-324"},
                                           MetresCase{"Underflow", "1e-400"}, MetresCase{"Overflow", "1e400"},
                                           MetresCase{"LeadingBlank", " 35.5"}, MetresCase{"PlusSign", "+7.25"},
                                           MetresCase{"Hexadecimal", "0x1p5"}, MetresCase{"Comma", "3,5"},
                                           MetresCase{"TrailingLetters", "12abc"}, MetresCase{"Letters", "abc"},
                                           MetresCase{"Infinity", "infinity"}, MetresCase{"Empty", ""}),
                         [](const auto& info) { return std::string(info.param.name); });

// An empty r and a missing one are treated alike: both records are counted in a single log line,
// and neither is among the records read.
TEST_F(DbaseTest, RecordsWithoutRegistrationAreSkippedAndLogged) {
    read(DbaseXml{}.set("dbase", R"(<d r="" a="KLM" m="B738"/><d a="DLH" m="A320"/><d r="PH-BXA" a="KLM" m="B738"/>)"));
    ASSERT_EQ(gf_dbase().records.size(), 1u);
    EXPECT_EQ(gf_dbase().records[0].registration, "PH-BXA");
    const std::string log = folder.logBody();
    EXPECT_THAT(log, HasSubstr("==> 2 dbase records without registration skipped\n"));
    EXPECT_THAT(log, HasSubstr("    1 dbase records read\n"));
}

// The log quotes the whole attribute as written. The first group keeps its two names, while the
// second has none left and disappears, so two publishers are counted. Prefix groups behave
// differently and stay as empty groups.
TEST_F(DbaseTest, EmptyPublisherNamesAreDroppedAndLogged) {
    read(DbaseXml{}.set("publishers", R"(<pub names=",Aerosoft,AS,"/><pub names=","/><pub names="FlyTampa"/>)"));
    EXPECT_THAT(gf_dbase().publisherGroups, ElementsAre(ElementsAre("Aerosoft", "AS"), ElementsAre("FlyTampa")));
    const std::string log = folder.logBody();
    EXPECT_THAT(log, HasSubstr("==> publisher names ',Aerosoft,AS,' hold an empty name, skipped\n"));
    EXPECT_THAT(log, HasSubstr("==> publisher names ',' hold an empty name, skipped\n"));
    EXPECT_THAT(log, HasSubstr("    2 publishers\n"));
}

// Leaving these sections out raises no user error, and the reading runs to its end. Prefixes,
// publishers and records then log a count of zero, but a missing fixes section logs no count at
// all.
TEST_F(DbaseTest, OptionalSectionsMayBeAbsent) {
    DbaseXml xml;
    for (const char* name :
         {"similar_types", "prefixes", "publishers", "wingspans", "fixes", "thirdpartiesP3D", "dbase"})
        xml.drop(name);
    read(xml);
    const std::string log = folder.logBody();
    EXPECT_THAT(log, HasSubstr("    0 prefixes\n"));
    EXPECT_THAT(log, HasSubstr("    0 publishers\n"));
    EXPECT_THAT(log, HasSubstr("    0 dbase records read\n"));
    EXPECT_THAT(log, Not(HasSubstr(" fixes\n")));
    EXPECT_TRUE(gf_dbase().records.empty());
    // Without any wingspan the largest half span stays at zero.
    EXPECT_DOUBLE_EQ(gf_largestHalfSpan(), 0.0);
}

// The names that appear in the error text, which the test uses both to build faulty sections and
// to form the expected message.
struct RequiredSection {
    const char* section;
    const char* element;
    const char* attribute;
};

// A section listed here ends the reading with a user error when it is missing or yields no code.
// The two ICAO entries share element and attribute names and are told apart by section alone.
const RequiredSection requiredSections[] = {
    {"aircrafts", "aircraft", "types"},
    {"cargo_types", "cargo_type", "types"},
    {"heavy", "hvy", "types"},
    {"large", "lar", "types"},
    {"buzjet", "bzj", "types"},
    {"high_performance", "hpf", "types"},
    {"rotorcraft", "rot", "types"},
    {"ICAO_airlines", "ICAO", "codes"},
    {"cargo_operators", "ICAO", "codes"},
    {"simaddonsP3D", "simaddonP3D", "arpts"},
};

// Turns the outcome into a text, so that one comparison covers both a wrong message and a missing
// exception. The tables may be partly filled afterwards, which is why callers reset them before
// the next reading.
std::string userErrorOf(const DbaseXml& xml) {
    pugi::xml_document document;
    document.load_string(xml.text().c_str());
    try {
        gf_readDbaseDocument(document);
    } catch (const vel::UserErrorException& error) {
        return error.what();
    }
    return "no user error";
}

// Two different messages are expected: one for an absent section, and one for a section that is
// there but yields no code. Commas, blanks and tabs alone do not count as codes.
TEST_F(DbaseTest, EveryRequiredSectionMissingOrEmptyIsUserError61) {
    for (const RequiredSection& required : requiredSections) {
        SCOPED_TRACE(required.section);
        dbase_testing::resetDbaseTables();
        EXPECT_EQ(userErrorOf(DbaseXml{}.drop(required.section)),
                  std::string("61: Missing section: ") + required.section);

        // Elements without the attribute, with an empty one, and one of commas and blanks only;
        // and a section without any element of that name.
        const std::string element = required.element;
        const std::string attribute = required.attribute;
        const std::string expected = std::string("61: In XML file section [") + required.section + "], element [" +
                                     element + "], attribute [" + attribute + "] is empty.";
        // The second content carries all three attribute names with a value, but on an element
        // with another name. The error must still come, which shows that the element name is
        // checked too.
        for (const std::string& content : {"<" + element + "/><" + element + " " + attribute + "=\"\"/><" + element +
                                               " " + attribute + "=\" , ,\t,\"/>",
                                           std::string("<other types=\"X\" codes=\"X\" arpts=\"X\"/>")}) {
            dbase_testing::resetDbaseTables();
            EXPECT_EQ(userErrorOf(DbaseXml{}.set(required.section, content)), expected) << content;
        }
    }
}

// The document is well-formed and even holds an aircrafts section, but its top element is dbase
// instead of root, so the reading stops before looking at any section.
TEST_F(DbaseTest, DocumentWithoutRootIsUserError61) {
    pugi::xml_document document;
    ASSERT_TRUE(document.load_string("<dbase><aircrafts/></dbase>"));
    try {
        gf_readDbaseDocument(document);
        // Reached only when no exception came; without it the test would pass in that case.
        FAIL() << "no user error";
    } catch (const vel::UserErrorException& error) {
        EXPECT_STREQ(error.what(), "61: XML root missing: root");
    }
}

// B738 is listed with 35.8 and then 40 metres. The table keeps 35.8, a half span of 17.9 / 1852 or
// about 0.00967 nautical miles, while the largest half span comes from the 40, about 0.0108. XXXX
// with its 100 metres counts for neither, as it is not a known model.
TEST_F(DbaseTest, WingspanKeepsTheFirstValueButTheLargestSeesEveryValue) {
    read(DbaseXml{});
    const WingspanTable& table = gf_wingspanTable();
    EXPECT_EQ(table.byCode.size(), 2u) << "the unknown model XXXX is skipped";
    EXPECT_DOUBLE_EQ(table.byCode.at("B738"), 35.8 * nmPerMeterHalf);
    EXPECT_DOUBLE_EQ(gf_largestHalfSpan(), 40.0 * nmPerMeterHalf);
    EXPECT_DOUBLE_EQ(gf_halfWingspan(gf_internModel("B738")), 35.8 * nmPerMeterHalf);
    EXPECT_DOUBLE_EQ(gf_halfWingspan(gf_internModel("A320")), 34.0 * nmPerMeterHalf);
    // A model without a wingspan element has a half span of zero, not an error.
    EXPECT_DOUBLE_EQ(gf_halfWingspan(gf_internModel("C172")), 0.0);
    // A model corrected by the fixes has the span of its correct code.
    EXPECT_DOUBLE_EQ(gf_halfWingspan(gf_internModel("B73H")), 35.8 * nmPerMeterHalf);
}

// A missing attribute reads as zero and still makes an entry, unlike a value that is not finite,
// which makes none.
TEST_F(DbaseTest, WingspanWithoutMetresIsZero) {
    read(DbaseXml{}.set("wingspans", R"(<wingspan type="B738"/>)"));
    EXPECT_DOUBLE_EQ(gf_wingspanTable().byCode.at("B738"), 0.0);
}

// The XML library accepts nan, inf and infinity as numbers, and 1e999 overflows to infinity, so
// such texts reach the reader as values and not as zero. They must stay out of the largest half
// span as well, which here is that of C172 with 11 metres.
TEST_F(DbaseTest, WingspanThatIsNoFiniteNumberIsSkippedAndLogged) {
    read(DbaseXml{}.set("wingspans",
                        R"(<wingspan type="B738" meters="nan"/><wingspan type="A320" meters="inf"/>)"
                        R"(<wingspan type="B744" meters="1e999"/><wingspan type="A388" meters="-Infinity"/>)"
                        R"(<wingspan type="C172" meters="11"/>)"));
    const WingspanTable& table = gf_wingspanTable();
    EXPECT_EQ(table.byCode.size(), 1u);
    EXPECT_DOUBLE_EQ(gf_largestHalfSpan(), 11.0 * nmPerMeterHalf);
    // A skipped model falls back to zero, as if it had no wingspan element.
    EXPECT_DOUBLE_EQ(gf_halfWingspan(gf_internModel("B738")), 0.0);
    const std::string log = folder.logBody();
    EXPECT_THAT(log, HasSubstr("==> wingspan of model B738 is nan, skipped\n"));
    EXPECT_THAT(log, HasSubstr("==> wingspan of model A320 is inf, skipped\n"));
    EXPECT_THAT(log, HasSubstr("==> wingspan of model A388 is -inf, skipped\n"));
}

// A code made only of blanks counts as empty, like the one at the end of the similar types. The
// remaining codes still form their group: PH and PZ become partners across the gap.
TEST_F(DbaseTest, EmptyCodesOfSimilarTypesAndPrefixesAreDroppedAndLogged) {
    read(DbaseXml{}
             .set("similar_types", R"(<similar types="A320,,A319, "/>)")
             .set("prefixes", R"(<similar types="PH,,PZ"/><similar types=","/>)"));
    const Dbase& dbase = gf_dbase();
    EXPECT_THAT(dbase.similarTypeGroups, ElementsAre(ElementsAre("A319", "A320")));
    // The group written as a single comma stays in the list without members, though it adds
    // nothing to the map.
    EXPECT_THAT(dbase.prefixGroups, ElementsAre(ElementsAre("PH", "PZ"), ElementsAre()));
    EXPECT_FALSE(dbase.similarPrefixes.contains(""));
    EXPECT_THAT(dbase.similarPrefixes.at("PH"), ElementsAre("PZ"));
    const std::string log = folder.logBody();
    EXPECT_THAT(log, HasSubstr("==> similar_types types 'A320,,A319, ' hold an empty code, dropped\n"));
    EXPECT_THAT(log, HasSubstr("==> prefixes types 'PH,,PZ' hold an empty code, dropped\n"));
}

// An accepted fix makes two codes share one id: asking for B73H gives the id of B738 and adds
// nothing to the pool.
TEST_F(DbaseTest, RefusedFixDoesNotChangeInterning) {
    read(DbaseXml{});
    // Must be taken before A32N is interned below, because it doubles as the id expected for that
    // code, the next free one.
    const std::size_t count = gf_modelCount();
    EXPECT_EQ(gf_internModel("B73H"), gf_internModel("B738"));
    EXPECT_EQ(gf_modelCount(), count);
    // A32N's fix to an unknown code was refused, so A32N is a code of its own.
    EXPECT_EQ(gf_internModel("A32N"), count);
    EXPECT_NE(gf_internModel("A32N"), gf_internModel("A320"));
}

// A model may stand in several sets, and the order of the checks decides. B738 is listed as heavy
// and as large and comes out Large; EC35 is a business jet and a rotorcraft and comes out as
// Buzjets. Codes in no set, the empty one included, are Light.
TEST_F(DbaseTest, CategoriesFollowTheSetsWithLargeBeforeHeavy) {
    read(DbaseXml{});
    const std::pair<const char*, AircraftCategory> cases[] = {
        {"B738", AircraftCategory::Large},  // Large and Heavy
        {"A388", AircraftCategory::Heavy},   {"GLF5", AircraftCategory::Buzjets},
        {"EC35", AircraftCategory::Buzjets},  // Buzjets before Rotorcraft
        {"F16", AircraftCategory::HighPerf}, {"C172", AircraftCategory::Light},
        {"", AircraftCategory::Light},
    };
    for (const auto& [code, category] : cases) EXPECT_EQ(gf_modelCategory(gf_internModel(code)), category) << code;
}

// H160 appears only in the rotorcraft section. The empty code, eight aircraft codes and B744F take
// the ids 0 to 9, so it gets 10.
TEST_F(DbaseTest, CategoryCodesUnknownToTheAircraftSectionGetIdsOfTheirOwn) {
    read(DbaseXml{}.set("rotorcraft", R"(<rot types="EC35,H160"/>)"));
    EXPECT_EQ(gf_internModel("H160"), 10u);
    // Asked by id, to show that the category belongs to the id handed out during the reading.
    EXPECT_EQ(gf_modelCategory(10), AircraftCategory::Rotorcraft);
}

}  // namespace
