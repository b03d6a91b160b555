// XML helpers: the saved byte layout, attribute access and the <parameter> entries.
#include "foundation/xml_helpers.h"

#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using testing_support::readFile;

// Trees are built or parsed in memory, passed through the helpers, and checked as exact bytes on
// disk or as values read back. The save tests share a temporary folder and cover layout,
// declaration, replacement and failure. The attribute and parameter tests work without files, many
// on one sample text whose entries each stand for a readable, odd or missing value. For
// parameters, an absent entry gives no value at all, while an entry with a missing or bad value
// gives false, zero or empty text.
pugi::xml_document parse(const char* text) {
    pugi::xml_document document;
    EXPECT_TRUE(document.load_string(text));
    return document;
}

class XmlSaveTest : public ::testing::Test {
protected:
    testing_support::TempFolder scratch;
};

TEST_F(XmlSaveTest, WritesDeclarationAndTwoBlankIndentOnceOnly) {
    pugi::xml_document document;
    pugi::xml_node parameters = document.append_child("root").append_child("parameters");
    ASSERT_TRUE(gf_appendIntParameter(parameters, "RANGE", 7));
    const fs::path path = scratch.path() / "parameters.xml";
    const std::string expected =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<root>\n"
        "  <parameters>\n"
        "    <parameter name=\"RANGE\" value=\"7\" />\n"
        "  </parameters>\n"
        "</root>\n";

    ASSERT_TRUE(gf_saveXml(document, path));
    EXPECT_EQ(readFile(path), expected);
    // Saving the same tree again must give the same bytes: a declaration that the first save may
    // have put into the tree must not be joined by a second one.
    ASSERT_TRUE(gf_saveXml(document, path));
    EXPECT_EQ(readFile(path), expected);
}

TEST_F(XmlSaveTest, CompletesAnIncompleteDeclaration) {
    pugi::xml_document document;
    // pugixml drops the declaration under parse_default, so parse_declaration is needed to get the
    // incomplete one into the tree. The save must then turn version 1.1 into 1.0 and add the
    // encoding.
    ASSERT_TRUE(document.load_string("<?xml version=\"1.1\"?><root/>", pugi::parse_default | pugi::parse_declaration));
    const fs::path path = scratch.path() / "a.xml";
    ASSERT_TRUE(gf_saveXml(document, path));
    EXPECT_EQ(readFile(path), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<root />\n");
}

TEST_F(XmlSaveTest, TheTextIsWhatTheSaveWrites) {
    pugi::xml_document document = parse("<root><a x=\"D\xC3\xBCsseldorf\"><b/></a></root>");
    const fs::path path = scratch / "same.xml";
    ASSERT_TRUE(gf_saveXml(document, path));
    // A second tree is parsed from the same text, so the result cannot depend on changes the save
    // may have made to the first one.
    pugi::xml_document again = parse("<root><a x=\"D\xC3\xBCsseldorf\"><b/></a></root>");
    EXPECT_EQ(gf_xmlText(again), readFile(path));
}

TEST_F(XmlSaveTest, SavesIntoAFolderWithNonAsciiLetters) {
    const fs::path folder = scratch.path() / fs::path(u8"Jürgen Ångström") / "Tarnwick_P3D";
    fs::create_directories(folder);
    pugi::xml_document document;
    pugi::xml_node parameters = document.append_child("root").append_child("parameters");
    ASSERT_TRUE(gf_appendStringParameter(parameters, "DESTINATION", "Zürich \"A&B\" <x>"));
    ASSERT_TRUE(gf_saveXml(document, folder / "parameters.xml"));

    pugi::xml_document reread;
    ASSERT_TRUE(reread.load_file((folder / "parameters.xml").c_str()));
    // Quotes, ampersand and angle brackets have to be escaped in the file, so equality here covers
    // both the escaping on the way out and the decoding on the way in.
    EXPECT_EQ(gf_findStringParameter(reread, "DESTINATION"), "Zürich \"A&B\" <x>");
}

// The new file is written beside the old one and renamed over it, never written into it: a
// second name of the old file still shows the old content whole, and no temporary file stays.
TEST_F(XmlSaveTest, ReplacesTheFileByRenameNotByWritingIntoIt) {
    const fs::path path = scratch.path() / "parameters.xml";
    const fs::path secondName = scratch.path() / "old-name.xml";
    { std::ofstream(path, std::ios::binary) << "<root>old</root>\n"; }
    fs::create_hard_link(path, secondName);
    pugi::xml_document document;
    document.append_child("root").append_child("parameters");
    ASSERT_TRUE(gf_saveXml(document, path));
    EXPECT_EQ(readFile(secondName), "<root>old</root>\n");
    // pugixml writes an element without children in this short form, so finding it shows that the
    // new content stands under the first name.
    EXPECT_NE(readFile(path).find("<parameters />"), std::string::npos);
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(scratch.path())) {
        if (entry.is_regular_file()) names.push_back(entry.path().filename().string());
    }
    // A directory iterator gives entries in no fixed order, so the names are sorted before the
    // comparison.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"old-name.xml", "parameters.xml"}));
}

TEST_F(XmlSaveTest, FailsWhenTheFolderIsMissing) {
    pugi::xml_document document;
    document.append_child("root");
    EXPECT_FALSE(gf_saveXml(document, scratch.path() / "missing" / "a.xml"));
    // The failed save must not create the folder on its own; callers have to make it beforehand.
    EXPECT_FALSE(fs::exists(scratch.path() / "missing"));
}

TEST(XmlAttributes, MissingAttributesAndNodesGiveEmptyTextOrFalse) {
    pugi::xml_document document = parse("<root><stand name=\"A1\" empty=\"\"/></root>");
    pugi::xml_node stand = document.child("root").child("stand");
    EXPECT_EQ(gf_attributeString(stand, "name"), "A1");
    EXPECT_EQ(gf_attributeString(stand, "empty"), "");
    // A missing attribute and one with an empty value give the same text, so callers cannot tell
    // them apart through this helper.
    EXPECT_EQ(gf_attributeString(stand, "heading"), "");
    EXPECT_EQ(gf_attributeString(pugi::xml_node(), "name"), "");

    // A null pugixml node can hold no attributes, so the helpers report false and the caller
    // learns that nothing was stored.
    EXPECT_FALSE(gf_setStringAttribute(pugi::xml_node(), "name", "x"));
    EXPECT_FALSE(gf_appendAttribute(pugi::xml_node(), "name", "x"));
    EXPECT_FALSE(gf_appendStringAttribute(pugi::xml_node(), "name", std::string("x")));
}

TEST(XmlAttributes, SetChangesAnExistingAttributeOrAppendsOneAtTheEnd) {
    pugi::xml_document document = parse("<stand name=\"A1\"/>");
    pugi::xml_node stand = document.child("stand");
    ASSERT_TRUE(gf_setStringAttribute(stand, "name", "B2"));
    ASSERT_TRUE(gf_setStringAttribute(stand, "type", "GATE"));
    ASSERT_TRUE(gf_appendStringAttribute(stand, "heading", std::string("270")));
    std::string order;
    for (pugi::xml_attribute attribute : stand.attributes())
        order += std::string(attribute.name()) + "=" + attribute.value() + ";";
    // The order shows the difference between the two cases: "name" was changed in place and stays
    // first, while "type" did not exist and was appended, followed by "heading".
    EXPECT_EQ(order, "name=B2;type=GATE;heading=270;");
}

// The sample has traps on purpose: NUMBER occurs twice to show which entry counts, the _MISSING
// entries have a name but no value, and the last entry has a value but no name. Changing one of
// them changes what the tests below prove.
const char* const parameterFile = R"(<root><parameters>
    <parameter name="SWITCH_YES" value="yes"/>
    <parameter name="SWITCH_TRUE" value="True"/>
    <parameter name="SWITCH_ONE" value="1"/>
    <parameter name="SWITCH_ZERO" value="0"/>
    <parameter name="SWITCH_NO" value="no"/>
    <parameter name="SWITCH_EMPTY" value=""/>
    <parameter name="SWITCH_MISSING"/>
    <parameter name="NUMBER" value="7"/>
    <parameter name="NUMBER" value="8"/>
    <parameter name="NEGATIVE" value="-5"/>
    <parameter name="LETTERS" value="abc"/>
    <parameter name="HUGE" value="99999999999"/>
    <parameter name="NUMBER_MISSING"/>
    <parameter name="TEXT" value="a &amp; &quot;b&quot;"/>
    <parameter name="TEXT_MISSING"/>
    <parameter value="no name"/>
  </parameters></root>)";

TEST(XmlParameters, SwitchesReadByTheirFirstCharacter) {
    const pugi::xml_document document = parse(parameterFile);
    const std::pair<const char*, bool> cases[] = {
        {"SWITCH_YES", true}, {"SWITCH_TRUE", true},   {"SWITCH_ONE", true},     {"SWITCH_ZERO", false},
        {"SWITCH_NO", false}, {"SWITCH_EMPTY", false}, {"SWITCH_MISSING", false}};
    for (const auto& [key, expected] : cases) EXPECT_EQ(gf_findBoolParameter(document, key), expected) << key;
    // The key must match in case, and an unknown key gives no value rather than false, so a caller
    // can still apply its own default.
    EXPECT_EQ(gf_findBoolParameter(document, "switch_yes"), std::nullopt);
    EXPECT_EQ(gf_findBoolParameter(document, "ABSENT"), std::nullopt);
}

TEST(XmlParameters, NumbersTakeTheFirstEntryAndReadBadValuesAsZero) {
    const pugi::xml_document document = parse(parameterFile);
    // HUGE holds 99999999999, which is above the int maximum of 2147483647 and is clamped to it
    // instead of wrapping. LETTERS has no digits and NUMBER_MISSING no value, so both read as 0,
    // unlike an absent key.
    const std::pair<const char*, int> cases[] = {
        {"NUMBER", 7}, {"NEGATIVE", -5}, {"LETTERS", 0}, {"HUGE", INT_MAX}, {"NUMBER_MISSING", 0}};
    for (const auto& [key, expected] : cases) EXPECT_EQ(gf_findIntParameter(document, key), expected) << key;
    EXPECT_EQ(gf_findIntParameter(document, "ABSENT"), std::nullopt);
}

TEST(XmlParameters, TextsReadUnchangedAndMissingValueIsEmpty) {
    const pugi::xml_document document = parse(parameterFile);
    EXPECT_EQ(gf_findStringParameter(document, "TEXT"), "a & \"b\"");
    EXPECT_EQ(gf_findStringParameter(document, "TEXT_MISSING"), "");
    // pugixml returns empty text for a missing attribute, so a plain comparison with an empty key
    // would match the entry without a name. The helper must not return that entry's value.
    EXPECT_EQ(gf_findStringParameter(document, ""), std::nullopt);
}

TEST(XmlParameters, OldLayoutWithoutRootIsReadButParametersOutsideRootAreNot) {
    EXPECT_EQ(gf_findIntParameter(parse("<parameters><parameter name=\"RANGE\" value=\"9\"/></parameters>"), "RANGE"),
              9);
    // The document has two top-level elements. Once a root exists, the search stays inside it, so
    // the parameters beside it are ignored even though the same element alone is read above.
    const pugi::xml_document mixed = parse("<root/><parameters><parameter name=\"RANGE\" value=\"9\"/></parameters>");
    EXPECT_EQ(gf_findIntParameter(mixed, "RANGE"), std::nullopt);
    EXPECT_EQ(gf_findIntParameter(parse("<other/>"), "RANGE"), std::nullopt);
}

TEST(XmlParameters, AppendsWriteNameThenValueAndReadBack) {
    pugi::xml_document document;
    pugi::xml_node parameters = document.append_child("root").append_child("parameters");
    ASSERT_TRUE(gf_appendBoolParameter(parameters, "ON", true));
    ASSERT_TRUE(gf_appendBoolParameter(parameters, "OFF", false));
    // INT_MIN has no positive counterpart in int, so a conversion that negates the number first
    // would overflow here.
    ASSERT_TRUE(gf_appendIntParameter(parameters, "LOW", INT_MIN));
    ASSERT_TRUE(gf_appendStringParameter(parameters, "TEXT", "ünï <&>"));

    std::string entries;
    for (pugi::xml_node entry : parameters.children()) {
        EXPECT_STREQ(entry.name(), "parameter");
        EXPECT_STREQ(entry.first_attribute().name(), "name");
        EXPECT_STREQ(entry.first_attribute().next_attribute().name(), "value");
        // The check for no third attribute makes the layout exact: name, then value, and nothing
        // after them.
        EXPECT_FALSE(entry.first_attribute().next_attribute().next_attribute());
        entries += std::string(entry.attribute("name").value()) + "=" + entry.attribute("value").value() + ";";
    }
    // The tree holds the text unescaped, so "<&>" appears here as given; escaping takes place when
    // the tree is written out.
    EXPECT_EQ(entries, "ON=true;OFF=false;LOW=-2147483648;TEXT=ünï <&>;");
    EXPECT_EQ(gf_findIntParameter(document, "LOW"), INT_MIN);
    EXPECT_EQ(gf_findBoolParameter(document, "OFF"), false);

    EXPECT_FALSE(gf_appendBoolParameter(pugi::xml_node(), "ON", true));
    EXPECT_FALSE(gf_appendIntParameter(pugi::xml_node(), "N", 1));
    EXPECT_FALSE(gf_appendStringParameter(pugi::xml_node(), "T", "x"));
}

}  // namespace
