// The built demo data: each .enc decrypts with the program's key into the XML its reader expects,
// with the sections it requires, realistic counts and tables that agree with one another.
#include "aircraftdata/data_file_key.h"
#include "support/temp_folder.h"
#include "tools/datakit/secret_stream.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <cctype>
#include <cmath>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Cuts at every comma without trimming. Empty text gives no parts, "A,,B" gives three with an
// empty one in the middle, and "A," gives just "A", because getline finds nothing after the last
// comma.
std::vector<std::string> splitComma(const std::string& text) {
    std::vector<std::string> parts;
    std::stringstream stream(text);
    for (std::string part; std::getline(stream, part, ',');) parts.push_back(part);
    return parts;
}

// GoogleTest builds a new fixture for each test, so every test decrypts the files it needs into
// its own folder and depends on no other test having run.
class DemoData : public ::testing::Test {
protected:
    testing_support::TempFolder folder;

    // Decrypts the built file and loads it; fails the test when either step fails.
    void load(const std::string& encName, pugi::xml_document& document) {
        // The ASSERT macros return from this function only, which must therefore be void: the
        // document goes out by reference, and callers wrap the call in ASSERT_NO_FATAL_FAILURE to
        // stop as well.
        const std::filesystem::path enc = std::filesystem::path(TARNWICK_DEMO_INPUT_DIR) / encName;
        ASSERT_TRUE(std::filesystem::exists(enc)) << enc << " was not built";
        // The whole encrypted name is kept, "dbase.enc" becoming "dbase.enc.xml", so a test that
        // loads two files gets two separate XML files.
        const std::filesystem::path xml = folder / (encName + ".xml");
        const StreamError error = gf_decryptFile(enc, xml, defaultDataFileKey);
        ASSERT_FALSE(error) << *error;
        const pugi::xml_parse_result result = document.load_file(xml.c_str());
        ASSERT_TRUE(result) << result.description();
    }

    // Every code of a section's elements, as the dbase reader gathers them (trimmed, non-empty).
    static std::vector<std::string> codes(pugi::xml_node root, const char* section, const char* element,
                                          const char* attribute) {
        // Keeps document order and duplicates, so a caller can detect repeats by comparing with a
        // set. A missing section or attribute adds nothing, since pugixml answers with a null node
        // or empty text.
        std::vector<std::string> all;
        for (pugi::xml_node node : root.child(section).children(element)) {
            for (std::string part : splitComma(node.attribute(attribute).as_string())) {
                // For a part of blanks only, the search gives npos and the whole part is erased.
                // The next line then gets npos + 1, which is 0, and erases from the start of an
                // empty string, which is allowed. " B738 " becomes "B738 " and then "B738".
                part.erase(0, part.find_first_not_of(" \t\r\n"));
                part.erase(part.find_last_not_of(" \t\r\n") + 1);
                if (!part.empty()) all.push_back(part);
            }
        }
        return all;
    }

    static void expectMetaHeader(pugi::xml_node root) {
        std::map<std::string, std::string> entries;
        // emplace keeps the first value when a name occurs twice.
        for (pugi::xml_node info : root.child("meta").children("info"))
            entries.emplace(info.attribute("name").as_string(), info.attribute("value").as_string());
        // Indexing the map adds an empty text for an absent name, so a missing entry fails its
        // check here instead of throwing.
        EXPECT_EQ(entries["author"], "Tarnwick_P3D");
        EXPECT_FALSE(entries["copyright"].empty());
        EXPECT_FALSE(entries["version"].empty());
        EXPECT_EQ(entries["sim"], "3");
    }
};

// The model codes of the aircrafts section are the reference: categories, similar and cargo types,
// wingspans, fixes and the aircraft records are all checked against them. Airline codes in the
// records are checked against the two operator lists.
TEST_F(DemoData, DbaseHasEveryRequiredSectionAndConsistentTables) {
    pugi::xml_document document;
    ASSERT_NO_FATAL_FAILURE(load("dbase.enc", document));
    const pugi::xml_node root = document.child("root");
    ASSERT_TRUE(root);
    expectMetaHeader(root);

    const struct {
        const char* section;
        const char* element;
        const char* attribute;
    } required[] = {{"aircrafts", "aircraft", "types"},
                    {"cargo_types", "cargo_type", "types"},
                    {"heavy", "hvy", "types"},
                    {"large", "lar", "types"},
                    {"buzjet", "bzj", "types"},
                    {"high_performance", "hpf", "types"},
                    {"rotorcraft", "rot", "types"},
                    {"ICAO_airlines", "ICAO", "codes"},
                    {"cargo_operators", "ICAO", "codes"},
                    {"simaddonsP3D", "simaddonP3D", "arpts"}};
    // A section counts as present only if it yields at least one code that is not blank; an empty
    // element is not enough.
    for (const auto& r : required) EXPECT_FALSE(codes(root, r.section, r.element, r.attribute).empty()) << r.section;

    const std::vector<std::string> modelList = codes(root, "aircrafts", "aircraft", "types");
    const std::set<std::string> models(modelList.begin(), modelList.end());
    // A code listed twice makes the list longer than the set built from it.
    EXPECT_EQ(models.size(), modelList.size()) << "a model code is listed twice";
    EXPECT_GE(models.size(), 200u);

    // Each model sits in at most one category set, and every category code is a known model.
    std::map<std::string, std::string> categoryOf;
    const std::pair<const char*, const char*> categorySets[] = {
        {"heavy", "hvy"}, {"large", "lar"}, {"buzjet", "bzj"}, {"high_performance", "hpf"}, {"rotorcraft", "rot"}};
    for (const auto& [section, element] : categorySets) {
        for (const std::string& code : codes(root, section, element, "types")) {
            EXPECT_TRUE(models.count(code)) << section << " " << code;
            // emplace reports false when the code is already there, whether from an earlier
            // category or from the same one, and the map keeps the first category.
            EXPECT_TRUE(categoryOf.emplace(code, section).second) << code << " in two categories";
        }
    }
    EXPECT_EQ(categoryOf["B738"], "large");
    EXPECT_EQ(categoryOf["B77W"], "heavy");
    EXPECT_EQ(categoryOf["C56X"], "buzjet");
    EXPECT_EQ(categoryOf["EC35"], "rotorcraft");
    EXPECT_EQ(categoryOf["F35"], "high_performance");
    // Asked with count, because indexing would insert the code. The lookups above add at most
    // their own keys, so they can't affect this one.
    EXPECT_FALSE(categoryOf.count("C172")) << "light aircraft are in no set";

    const std::pair<const char*, const char*> modelLists[] = {{"similar_types", "similar"},
                                                              {"cargo_types", "cargo_type"}};
    for (const auto& [section, element] : modelLists) {
        for (const std::string& code : codes(root, section, element, "types"))
            EXPECT_TRUE(models.count(code)) << section << " " << code;
    }

    std::set<std::string> withSpan;
    for (pugi::xml_node span : root.child("wingspans").children("wingspan")) {
        const std::string type = span.attribute("type").as_string();
        EXPECT_TRUE(models.count(type)) << "wingspan of unknown model " << type;
        // A missing or unreadable number reads as 0 and so fails the lower bound.
        EXPECT_GT(span.attribute("meters").as_double(), 5.0) << type;
        EXPECT_LT(span.attribute("meters").as_double(), 90.0) << type;
        withSpan.insert(type);
    }
    // Comparing whole sets finds a model without a wingspan as well as a wingspan for an unknown
    // model.
    EXPECT_EQ(withSpan, models) << "every model has one wingspan";

    std::set<std::string> fixed;
    for (pugi::xml_node fix : root.child("fixes").children("fx")) {
        const std::string wrong = fix.attribute("wro").as_string();
        // No wrong code is a model while every correction is one, so a correction never needs
        // correcting itself and one lookup is enough.
        EXPECT_FALSE(models.count(wrong)) << "fix of a known code " << wrong;
        EXPECT_TRUE(models.count(fix.attribute("cor").as_string())) << wrong;
        EXPECT_TRUE(fixed.insert(wrong).second) << "fix given twice " << wrong;
    }
    EXPECT_FALSE(fixed.empty());

    const std::vector<std::string> airlineList = codes(root, "ICAO_airlines", "ICAO", "codes");
    const std::vector<std::string> cargoList = codes(root, "cargo_operators", "ICAO", "codes");
    // An operator may stand in both lists; the set merges them, and a record may name a code from
    // either.
    std::set<std::string> operators(airlineList.begin(), airlineList.end());
    operators.insert(cargoList.begin(), cargoList.end());
    EXPECT_TRUE(operators.count("KLM") && operators.count("TRA") && operators.count("EZY") && operators.count("RYR") &&
                operators.count("BAW") && operators.count("DLH") && operators.count("AFR") && operators.count("GEC"));

    std::set<std::string> registrations;
    for (pugi::xml_node record : root.child("dbase").children("d")) {
        const std::string registration = record.attribute("r").as_string();
        EXPECT_TRUE(registrations.insert(registration).second) << "registration twice " << registration;
        EXPECT_TRUE(models.count(record.attribute("m").as_string())) << registration << " has an unknown model";
        for (const char* code : {"a", "o"}) {
            const std::string airline = record.attribute(code).as_string();
            // Both airline attributes are optional: an absent one reads as empty text and passes.
            EXPECT_TRUE(airline.empty() || operators.count(airline)) << registration << " " << airline;
        }
    }
    EXPECT_GE(registrations.size(), 300u);
    EXPECT_TRUE(registrations.count("PH-BXA") && registrations.count("PH-EXA") && registrations.count("PH-BHA") &&
                registrations.count("PH-HSA") && registrations.count("PH-XRA") && registrations.count("D-AIPA"));
}

TEST_F(DemoData, AirportsAreUniqueWellFormedAndAroundSchiphol) {
    pugi::xml_document document;
    ASSERT_NO_FATAL_FAILURE(load("airports.enc", document));
    const pugi::xml_node airports = document.child("root").child("airports");
    ASSERT_TRUE(airports);
    std::set<std::string> icaoCodes;
    std::size_t near = 0;
    for (pugi::xml_node ap : airports.children("ap")) {
        const std::string icao = ap.attribute("c").as_string();
        EXPECT_TRUE(icaoCodes.insert(icao).second) << "airport twice " << icao;
        EXPECT_EQ(icao.size(), 4u) << icao;
        // The character is unsigned because isupper and isdigit are undefined for negative values,
        // which a plain char can hold.
        for (const unsigned char ch : icao) EXPECT_TRUE(std::isupper(ch) || std::isdigit(ch)) << icao;
        // The three-letter code may be absent, but when the attribute is there it must have
        // exactly three characters, so an empty one fails.
        if (ap.attribute("i")) {
            EXPECT_EQ(std::string(ap.attribute("i").as_string()).size(), 3u) << icao;
        }
        // Presence is checked separately because a missing coordinate would read as 0 and pass the
        // range check below.
        for (const char* name : {"la", "lo", "a", "s"}) EXPECT_TRUE(ap.attribute(name)) << icao << " lacks " << name;
        const double lat = ap.attribute("la").as_double();
        const double lon = ap.attribute("lo").as_double();
        EXPECT_TRUE(lat >= -90 && lat <= 90 && lon >= -180 && lon <= 180) << icao;
        // A box in degrees, not a distance: latitude 49.8 to 54.8 and longitude 0.8 to 8.8, with
        // the edges left out. EHAM itself is counted.
        if (std::abs(lat - 52.3) < 2.5 && std::abs(lon - 4.8) < 4.0) ++near;
    }
    EXPECT_GE(icaoCodes.size(), 250u);
    EXPECT_GE(near, 40u) << "neighbours of EHAM";
    const pugi::xml_node eham = airports.find_child_by_attribute("ap", "c", "EHAM");
    ASSERT_TRUE(eham);
    EXPECT_STREQ(eham.attribute("i").as_string(), "AMS");
    EXPECT_NEAR(eham.attribute("la").as_double(), 52.31, 0.02);
    EXPECT_NEAR(eham.attribute("lo").as_double(), 4.76, 0.02);
    EXPECT_GT(eham.attribute("s").as_int(), 100);
}

TEST_F(DemoData, AigRegcodesCarryAValidHeaderAndKnownRegistrations) {
    pugi::xml_document dbase;
    // Loaded first, since its registrations are what the liveries are checked against.
    ASSERT_NO_FATAL_FAILURE(load("dbase.enc", dbase));
    std::set<std::string> registrations;
    for (pugi::xml_node record : dbase.child("root").child("dbase").children("d"))
        registrations.insert(record.attribute("r").as_string());

    pugi::xml_document document;
    ASSERT_NO_FATAL_FAILURE(load("AIG-regcodes.enc", document));
    const pugi::xml_node root = document.child("root");
    expectMetaHeader(root);
    const pugi::xml_node aig = root.child("aig");
    ASSERT_TRUE(aig);
    std::set<std::string> titles;
    std::size_t specials = 0;
    std::size_t withoutRegistrations = 0;
    for (pugi::xml_node livery : aig.children("l")) {
        const std::string title = livery.attribute("t").as_string();
        EXPECT_FALSE(title.empty());
        EXPECT_TRUE(titles.insert(title).second) << "title twice " << title;
        const std::string list = livery.attribute("r").as_string();
        if (list.empty()) ++withoutRegistrations;
        // An empty list gives no parts, so such a livery skips this loop. Parts are not trimmed
        // here: a blank after a comma stays in the registration and takes part in the lookup.
        for (const std::string& registration : splitComma(list)) {
            EXPECT_TRUE(registrations.count(registration)) << title << ": " << registration;
            EXPECT_TRUE(registration.size() >= 3 && registration.size() <= 12) << registration;
        }
        if (livery.attribute("s").as_bool()) {
            ++specials;
            // A livery marked special belongs to exactly one aircraft, so an empty list fails here
            // too.
            EXPECT_EQ(splitComma(list).size(), 1u) << title;
        }
    }
    EXPECT_GE(titles.size(), 100u);
    // Makes sure the data holds both kinds of livery; without a special one, the check for a
    // single registration would never run.
    EXPECT_GE(specials, 1u);
    EXPECT_GE(withoutRegistrations, 1u);
}

}  // namespace
