// The edit fields: Enter in the blocked-callsign, destination and install-path fields, with what
// is stored, shown, told and asked of the worker; entry errors change nothing.
#include "app/edit_fields.h"

#include "aircraftdata/airport_table.h"
#include "aircraftdata/data_file_key.h"
#include "foundation/shell_state/worker_requests.h"
#include "foundation/text_conversion.h"
#include "support/case_name.h"
#include "tools/datakit/secret_stream.h"
#include "window_fixture.h"

#include <gmock/gmock.h>

#include <filesystem>

namespace {

using app_testing::storedValue;
using app_testing::WindowTest;
using namespace settings;
using ::testing::Contains;
using ::testing::Not;

// The airport table is global. It is emptied before and after each test, so that only a test that
// calls readAirports knows any airports and none are left for the next one.
class EditFieldsTest : public WindowTest {
protected:
    EditFieldsTest() { gf_resetAirportTable(); }
    ~EditFieldsTest() override { gf_resetAirportTable(); }

    // The airports database holds Schiphol and Rotterdam.
    void readAirports() {
        // gf_readAirportsFrom takes an encrypted file, so the plain XML is written first and then
        // encrypted with the default key. The la and lo of an airport are the coordinates that
        // later appear in the destination request. The ASSERT macros return from the function on
        // failure, which is why this helper has to be void.
        const std::filesystem::path input = folder_.path() / "input";
        std::filesystem::create_directories(input);
        testing_support::writeFile(input / "source.xml",
                                   "<?xml version=\"1.0\"?>\n<root><airports>\n"
                                   "<ap c='EHAM' i='AMS' la='52.3086' lo='4.7639' a='-11' s='222'/>\n"
                                   "<ap c='EHRD' i='RTM' la='51.9569' lo='4.4372' a='-15' s='30'/>\n"
                                   "</airports></root>\n");
        // gf_encryptFile returns a value only when it fails, so an empty result is the success.
        ASSERT_FALSE(gf_encryptFile(input / "source.xml", input / "airports.enc", defaultDataFileKey).has_value());
        ASSERT_TRUE(gf_readAirportsFrom(input / "airports.enc", input / "airports.xml"));
    }
};

// One row: the callsign blocked before, the text typed, and what must be blocked, told and asked
// afterwards. A refused entry has the same callsign before and after.
struct CallsignCase {
    const char* name;
    const char* blockedBefore;
    const wchar_t* typed;
    const char* blockedAfter;  // stored and shown
    const char* notice;
    bool requested;
};

class BlockCallsignEntry : public EditFieldsTest, public ::testing::WithParamInterface<CallsignCase> {};

TEST_P(BlockCallsignEntry, StoresAValidCallsignAndRefusesTheRest) {
    const CallsignCase& c = GetParam();
    // The callsign is saved as well as set, even when it is empty. A refused entry writes nothing,
    // so without this the stored value would be missing and not equal to the expected text.
    BLOCK_CALLSIGN.setAndSave(c.blockedBefore);
    gf_initControlStates();  // as a run starts with it
    enter(BLOCK_CALLSIGN, c.typed);
    EXPECT_EQ(BLOCK_CALLSIGN.value.load(), c.blockedAfter);
    EXPECT_EQ(storedValue("BLOCK_CALLSIGN"), c.blockedAfter);
    EXPECT_EQ(notice(), c.notice);
    // A row without a notice has no line to look for; the others are logged in the same words as
    // they are shown.
    if (*c.notice != '\0') {
        EXPECT_THAT(logLines(), Contains(c.notice));
    }
    // The worker is only asked when the blocked callsign really changes, so a refused entry, a
    // repeated one and an empty one with nothing blocked leave the flag down.
    EXPECT_EQ(blockedCallsignChanged.load(), c.requested);
    // The first character is the terminator only in an empty text, so unblocking must be possible
    // exactly while a callsign is blocked.
    EXPECT_EQ(enabled(unblockButton), *c.blockedAfter != '\0');
    // The field shows the stored value, never a typed one that was refused (nor an Enter).
    EXPECT_EQ(fieldText(BLOCK_CALLSIGN), utf8_to_wide(c.blockedAfter));
}

// The entry is compared in upper case, so klm1234 counts as the stored KLM1234, and that notice
// quotes the upper-case form. A refusal quotes the text just as it was typed.
INSTANTIATE_TEST_SUITE_P(EditFieldsTest, BlockCallsignEntry,
                         ::testing::Values(CallsignCase{"seven letters in lower case are stored in upper case", "",
                                                        L"klm1234", "KLM1234", "", true},
                                           CallsignCase{"two characters are not valid", "", L"KL", "",
                                                        "callsign 'KL' is not valid", false},
                                           CallsignCase{"nine characters are not valid", "KLM1", L"klm123456", "KLM1",
                                                        "callsign 'klm123456' is not valid", false},
                                           CallsignCase{"the stored callsign again", "KLM1234", L"klm1234", "KLM1234",
                                                        "callsign 'KLM1234' was already set ...", false},
                                           CallsignCase{"an empty field unblocks", "KLM1234", L"", "",
                                                        "no more blocking of live aircraft 'KLM1234'", true},
                                           CallsignCase{"an empty field with nothing blocked", "", L"", "", "", false}),
                         testing_support::CaseNameOf{});

TEST_F(EditFieldsTest, BlockingTheListedCallsignAsksTheWorkerToClearTheList) {
    *CALLSIGN_2_OBJECTID.texts = {"DLH4AB", "KLM1234"};
    // The chosen entry decides, not the whole list: DLH4AB is in the texts too, but blocking it
    // below does not ask for the list to be cleared.
    CALLSIGN_2_OBJECTID.value = std::string("KLM1234");
    enter(BLOCK_CALLSIGN, L"KLM1234");
    EXPECT_TRUE(callsignListClearRequest.load());
    EXPECT_FALSE(enabled(blockButton));

    // No worker runs in this test to take the request, so it is taken back by hand before the
    // second entry.
    callsignListClearRequest.store(false);
    enter(BLOCK_CALLSIGN, L"DLH4AB");  // not the listed one
    EXPECT_FALSE(callsignListClearRequest.load());
}

// One row: the destination before, the text typed, and what must be held and shown afterwards. A
// request is expected only when a new, known airport is accepted; emptying the field changes the
// value but makes none.
struct DestinationCase {
    const char* name;
    const char* before;
    const wchar_t* typed;
    const char* after;
    const char* notice;
    bool requested;
};

class DestinationEntry : public EditFieldsTest, public ::testing::WithParamInterface<DestinationCase> {};

TEST_P(DestinationEntry, TakesAKnownAirportAndRefusesTheRest) {
    // The table has to be filled before the entry, because a code of the right form is looked up
    // in it.
    readAirports();
    const DestinationCase& c = GetParam();
    DESTINATION.value = std::string(c.before);
    enter(DESTINATION, c.typed);
    EXPECT_EQ(DESTINATION.value.load(), c.after);
    EXPECT_EQ(notice(), c.notice);
    EXPECT_THAT(logLines(), Contains(c.notice));
    EXPECT_EQ(fieldText(DESTINATION), utf8_to_wide(c.after));
    // Taking the request also removes it, so it is taken once and kept for the checks below.
    const std::optional<DestinationRequest> request = gf_takeDestinationRequest();
    EXPECT_EQ(request.has_value(), c.requested);
    if (request) {
        // The one accepted row enters EHAM, so its code and coordinates are fixed here; a row with
        // another accepted airport would need its own expected request.
        EXPECT_EQ(*request, (DestinationRequest{"EHAM", 52.3086, 4.7639}));
        EXPECT_EQ(storedValue("DESTINATION"), "EHAM");
        // An accepted destination disables re-reading; the next test shows that an empty one
        // enables it.
        EXPECT_FALSE(enabled(rereadButton));
    }
}

// The form is checked before the table: EH-M and EHA are refused as not valid, while ZZZZ has the
// right form and is refused as unknown.
INSTANTIATE_TEST_SUITE_P(
    EditFieldsTest, DestinationEntry,
    ::testing::Values(
        DestinationCase{"a known code in mixed case", "", L"eHaM", "EHAM", "New destination: EHAM", true},
        DestinationCase{"the same code again", "EHAM", L"eham", "EHAM", "destination 'EHAM' was already set ...",
                        false},
        DestinationCase{"a hyphen is not valid", "", L"EH-M", "", "destination 'EH-M' is not valid", false},
        DestinationCase{"an unknown code", "", L"ZZZZ", "", "destination 'ZZZZ' is unknown ...", false},
        DestinationCase{"three letters are not valid", "EHRD", L"EHA", "EHRD", "destination 'EHA' is not valid", false},
        DestinationCase{"an empty field empties it", "EHRD", L"", "", "destination set to empty", false}),
    testing_support::CaseNameOf{});

TEST_F(EditFieldsTest, AnEmptyDestinationEnablesReRead) {
    // An empty entry needs no look-up, so the airports are not read here.
    enter(DESTINATION, L"");
    EXPECT_TRUE(enabled(rereadButton));
}

TEST_F(EditFieldsTest, AnInstallPathThatExistsIsStoredAndRestartsTheRun) {
    // The folder is really created, because the entry is accepted only if the path exists.
    const std::filesystem::path sim = folder_.path() / "Prepar3D v5";
    std::filesystem::create_directories(sim);
    // An error on show keeps notices away, so the entry has to clear it before its own notice can
    // appear.
    gf_showError("No P3D install path detected");
    enter(ALL_INSTALL_PATH, sim.wstring());
    EXPECT_EQ(SIM_INSTALL_PATH.value.load(), sim.string());
    EXPECT_EQ(storedValue("SIM_INSTALL_PATH"), sim.string());
    EXPECT_EQ(gf_messageLineCopy().error, "");  // the error the entry answers goes
    EXPECT_EQ(notice(), "Install path exists, Tarnwick_P3D will restart");
    const StopSnapshot stop = gf_stopSnapshot();
    EXPECT_TRUE(stopRequest.stop.load());
    EXPECT_EQ(stop.reason, exit_reason::newSettings);
    // The delay is 3 seconds here, against 2 for a restart that a scan box asks for, though the
    // reason is the same.
    EXPECT_EQ(stop.restartDelaySeconds, 3);
}

TEST_F(EditFieldsTest, AMissingInstallPathOnlyTellsSo) {
    const std::filesystem::path missing = folder_.path() / "nowhere";
    enter(ALL_INSTALL_PATH, missing.wstring());
    EXPECT_EQ(notice(), "This install path does not exist: " + missing.string());
    EXPECT_EQ(SIM_INSTALL_PATH.value.load(), "");
    EXPECT_FALSE(stopRequest.stop.load());
}

TEST_F(EditFieldsTest, AnEmptyInstallPathOnlyClearsTheStoredOne) {
    // A path is stored first, so that the empty text afterwards shows that it was cleared. The key
    // stays in the file with an empty value.
    SIM_INSTALL_PATH.setAndSave("D:\\P3D");
    enter(ALL_INSTALL_PATH, L"");
    EXPECT_EQ(storedValue("SIM_INSTALL_PATH"), "");
    EXPECT_FALSE(stopRequest.stop.load());
    EXPECT_EQ(notice(), "");
}

TEST_F(EditFieldsTest, OtherMessagesGoToTheFieldsOwnProcedure) {
    const auto state = window_.state(DESTINATION.controlId);
    // A plain character is not an entry, so the field's procedure passes it on to the one it
    // replaced, which is kept in previousWindowProc. The log check below shows that no destination
    // was evaluated.
    EXPECT_EQ(state->proc(DESTINATION.window, ui::WM_CHAR, L'e', 0), 0);
    EXPECT_EQ(DESTINATION.previousWindowProc, &ui::gf_defaultWindowProc);
    EXPECT_THAT(logLines(), Not(Contains(::testing::HasSubstr("destination"))));
}

}  // namespace
