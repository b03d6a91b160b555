// Livery matching over a hand-built set of a few dozen installed liveries: the step each kind of
// aircraft reaches and the title it gets, static aircraft, failed titles and error 81, the
// livery cache, the two log reports, and a rebuild of the tables under the views of the last.
#include "aircraftdata/livery_matching.h"

#include "aircraftdata/livery_index.h"
#include "aircraftdata/regcode_tables.h"
#include "foundation/shell_state/message_line.h"
#include "foundation/shell_state/stop_request.h"
#include "foundation/user_error.h"
#include "livery_tables_fixture.h"
#include "support/case_name.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <numeric>
#include <set>
#include <string>
#include <vector>

namespace {

using livery_testing::gf_livery;
using ::testing::HasSubstr;
using ::testing::Not;

// Checks which livery title an aircraft gets and at which step the matching finds it. The fixture
// writes the liveries below and the registration records to disk and runs the start-up processing
// on them, so the matching works on tables built the normal way. The case tables then build an
// aircraft, mark titles as failed where needed, run the live or static matching and compare title,
// step count and log line. The other tests follow state that outlasts one match: failed titles,
// the cache, the counts behind the reports and the tables themselves. Failures have to be reported
// before the match that should avoid them.
std::list<LiveryData> lf_installed() {
    return {
        gf_livery("KLM B738 Orange", "KLM", "B738"),
        gf_livery("KLM B738 PH-BXA", "KLM", "B738", "PH-BXA"),
        gf_livery("KLM B738 Skyteam", "KLM", "B738"),
        gf_livery("KLM A321", "KLM", "A321"),
        gf_livery("FSLTL_KLM_B77W", "KLM", "B77W"),
        gf_livery("Transavia for KLM B738", "KLM", "B738", "", false, "TRA"),
        gf_livery("Transavia B737", "TRA", "B737"),
        gf_livery("Endeavor E190 Alpha house", "EDV", "E190"),
        gf_livery("Endeavor E190 Delta Connection", "EDV", "E190"),
        gf_livery("Lufthansa B744", "DLH", "B744"),
        gf_livery("Lufthansa Cargo B77W", "DLH", "B77W", "", true),
        gf_livery("Private C172 D-EABC", "PVT", "C172", "D-EABC"),
        gf_livery("Private C172 OE-KAB", "PVT", "C172", "OE-KAB"),
        gf_livery("Private PA28 A", "PVT", "PA28", "N12345"),
        gf_livery("Private PA28 B", "PVT", "PA28", "OE-KAA"),
        gf_livery("Private PA28 C", "PVT", "PA28", "D-EAAA"),
        gf_livery("Generic C172 D-EFGH", "ZZZ", "C172", "D-EFGH"),
        gf_livery("Generic C172 white", "ZZZ", "C172"),
        gf_livery("Generic C182", "ZZZ", "C182"),
        gf_livery("Generic B738", "ZZZ", "B738"),
        gf_livery("Generic B77W", "ZZZ", "B77W"),
        gf_livery("Generic B744 Freighter", "ZZZ", "B744", "", true),
        gf_livery("Generic EC35", "ZZZ", "EC35", "D-HABC"),
        gf_livery("Generic GLF5 N-reg", "ZZZ", "GLF5", "N500GA"),
        gf_livery("Vistajet CL60", "VJT", "CL60", "9H-VJA"),
    };
}

// Installs the liveries through the start-up processing, with two special records of the user's.
class LiveryMatching : public livery_testing::LiveryTablesTest {
protected:
    void SetUp() override {
        LiveryTablesTest::SetUp();
        // The scan and both kinds of registration records must be on disk before the processing at
        // the end reads them.
        writeScan(lf_installed());
        // Names a title that is not among the installed liveries.
        writeAig(R"(<l t="Not installed" r="PH-AAA"/>)");
        // Makes both titles special, which the matching by airline and model avoids while another
        // title fits. PH-BXO is the single registration of its title and is found at step 0.
        // PH-XRA and PH-XRB share a title, and PH-XRB is found at step 1.
        writeUserRegcodes("mine.txt", "KLM B738 Orange;PH-BXO\nTransavia B737;PH-XRA,PH-XRB;#\n");
        gf_processScannedLiveries();
    }

    // Builds an aircraft with the ids the tables use, by interning the codes in the same way. An
    // empty operator code stands for a flight without a separate operator.
    static AircraftPerformance aircraft(std::string_view airline, std::string_view model, std::string registration,
                                        bool cargo = false, std::string_view operatorCode = "") {
        FlightIdentity identity;
        identity.ids.airlineId = gf_internAirline(airline);
        identity.ids.operatorId = gf_internAirline(operatorCode);
        identity.ids.modelId = gf_internModel(model);
        identity.ids.cargo = cargo ? 1 : 0;
        identity.callsign = "TST123";
        identity.registration = std::move(registration);
        return AircraftPerformance(identity);
    }

    // The one step whose count grew, or -1.
    static int countedStep(const std::array<std::int32_t, matchStepCount>& before) {
        const auto after = gf_matchStepCounts();
        int step = -1;
        // Gives -2 if a count grew by more than one or if a second step changed as well. If steps
        // 2 and 4 both grow by one, step first becomes 2 and then -2, and it stays -2 on further
        // changes. No case expects -2, so double counting fails the test.
        for (std::size_t i = 0; i < matchStepCount; ++i)
            if (after[i] != before[i]) step = after[i] == before[i] + 1 && step == -1 ? static_cast<int>(i) : -2;
        return step;
    }

    // Reports a title as refused by the simulator through the same call the program uses. The
    // aircraft is a KLM B738 whatever the title, which is enough because the matching skips a
    // failed title by its text.
    static void fail(std::string_view title) {
        AircraftPerformance failed = aircraft("KLM", "B738", "");
        failed.liveryTitle = title;
        gf_liveryCreationFailed(failed);
    }
};

// One row of the live matching: the identity of the flight, the matching depth and the titles that
// failed before, followed by the expected title and step.
struct MatchCase {
    const char* name;
    const char* airline;
    const char* operatorCode;
    const char* model;
    bool cargo;
    const char* registration;
    // How far the matching may go: 1 stops after the registrations, 2 adds the airline's own
    // livery of the model, 3 its similar models and 4 the generic liveries and those found by
    // registration prefix.
    int depth;
    std::vector<std::string> failed;
    const char* title;  // "" for no match
    int step;           // -1 for no match
};

// Lets GoogleTest print the case name instead of the raw bytes of the struct.
void PrintTo(const MatchCase& c, std::ostream* os) { *os << c.name; }

class LiveryMatchSteps : public LiveryMatching, public ::testing::WithParamInterface<MatchCase> {};

TEST_P(LiveryMatchSteps, ChoosesTheTitleOfTheFirstStepThatFits) {
    const MatchCase& c = GetParam();
    settings::MATCHING_DEPTH.value = c.depth;
    for (const std::string& title : c.failed) fail(title);
    AircraftPerformance ac = aircraft(c.airline, c.model, c.registration, c.cargo, c.operatorCode);
    // Read directly before the match, so that the difference comes from this one call.
    const auto before = gf_matchStepCounts();
    gf_matchLivery(ac);
    EXPECT_EQ(ac.liveryTitle, c.title);
    EXPECT_EQ(countedStep(before), c.step);
    // The flag is 1 for a title that begins with "FSLTL_" and 0 otherwise, also when nothing
    // matched.
    EXPECT_EQ(ac.liveryFlag, std::string_view(c.title).starts_with("FSLTL_") ? 1 : 0);
    const std::string log = folder.logBody();
    // A match logs the identity, the step between equals signs and the title, for example "=2= KLM
    // B738 PH-BXA". The log is not checked for cases without a match.
    if (c.step >= 0)
        EXPECT_THAT(log,
                    HasSubstr(fmt::format("          {} ={}= {}\n", flightIdentityText(ac.identity), c.step, c.title)));
}

// Steps 0 and 1 come from registrations, 2 from airline and model, 3 from similar models of the
// airline, 4 from generic ZZZ liveries, 5 from light liveries of the model by registration prefix
// and 6 from similar light models or rotorcraft. For a KLM B738 without registration, Orange is
// special, so the next title in order, PH-BXA, wins at step 2. A private aircraft takes a generic
// livery of its model already at depth 2, and the step is still 4. Cargo may fall back to a
// passenger livery of the airline, but not the other way round.
INSTANTIATE_TEST_SUITE_P(
    Identities, LiveryMatchSteps,
    ::testing::Values(
        MatchCase{"unique registration", "KLM", "", "B738", false, "PH-BXO", 4, {}, "KLM B738 Orange", 0},
        MatchCase{"in-line registration", "XXX", "", "B744", false, "PH-BXA", 4, {}, "KLM B738 PH-BXA", 1},
        MatchCase{"special registration of two", "KLM", "", "B738", false, "PH-XRB", 1, {}, "Transavia B737", 1},
        MatchCase{"depth 1 has only registrations", "KLM", "", "B738", false, "PH-ZZZ", 1, {}, "", -1},
        MatchCase{"own identity avoids the special title", "KLM", "", "B738", false, "", 2, {}, "KLM B738 PH-BXA", 2},
        MatchCase{
            "a list of only special titles still gives one", "TRA", "", "B737", false, "", 2, {}, "Transavia B737", 2},
        MatchCase{"the FSLTL title sets the flag", "KLM", "", "B77W", false, "", 2, {}, "FSLTL_KLM_B77W", 2},
        MatchCase{"operator livery under the combined key",
                  "KLM",
                  "TRA",
                  "B738",
                  false,
                  "",
                  2,
                  {},
                  "Transavia for KLM B738",
                  2},
        MatchCase{"operator livery that names the airline",
                  "DAL",
                  "EDV",
                  "E190",
                  false,
                  "",
                  2,
                  {},
                  "Endeavor E190 Delta Connection",
                  2},
        MatchCase{"cargo falls back to the passenger livery", "DLH", "", "B744", true, "", 2, {}, "Lufthansa B744", 2},
        MatchCase{"passenger never takes the cargo livery", "DLH", "", "B77W", false, "", 4, {}, "Generic B77W", 4},
        MatchCase{"similar model needs depth 3", "KLM", "", "A320", false, "", 2, {}, "", -1},
        MatchCase{"similar model of the same category", "KLM", "", "A320", false, "", 3, {}, "KLM A321", 3},
        MatchCase{"private with a generic livery takes it at depth 2",
                  "PVT",
                  "",
                  "C172",
                  false,
                  "HB-XYZ",
                  2,
                  {},
                  "Generic C172 D-EFGH",
                  4},
        MatchCase{"private prefers its own prefix", "PVT", "", "PA28", false, "OE-XYZ", 2, {}, "Private PA28 B", 2},
        MatchCase{
            "private takes an alternative prefix", "PVT", "", "PA28", false, "HB-XYZ", 2, {}, "Private PA28 C", 2},
        MatchCase{"private without a prefix match takes the first",
                  "PVT",
                  "",
                  "PA28",
                  false,
                  "SE-ABC",
                  2,
                  {},
                  "Private PA28 A",
                  2},
        MatchCase{"generic livery needs depth 4", "XXX", "", "B738", false, "", 3, {}, "", -1},
        MatchCase{"generic livery of the own model", "XXX", "", "B738", false, "", 4, {}, "Generic B738", 4},
        MatchCase{"generic cargo livery", "XXX", "", "B744", true, "", 4, {}, "Generic B744 Freighter", 4},
        MatchCase{"light by registration prefix", "XXX", "", "PA28", false, "D-EXYZ", 4, {}, "Private PA28 C", 5},
        MatchCase{"light similar model by prefix", "XXX", "", "C152", false, "OE-XYZ", 4, {}, "Private C172 OE-KAB", 6},
        MatchCase{"rotorcraft from the category list", "XXX", "", "R44", false, "D-HXYZ", 4, {}, "Generic EC35", 6},
        MatchCase{"light without registration gets no model generic", "XXX", "", "C152", false, "", 4, {}, "", -1},
        MatchCase{"heavy never takes a similar model's generic", "XXX", "", "B744", false, "PH-XYZ", 4, {}, "", -1},
        MatchCase{"large never takes a model generic by prefix", "XXX", "", "A320", false, "PH-XYZ", 4, {}, "", -1},
        MatchCase{"a failed title goes on to the next step",
                  "KLM",
                  "",
                  "B738",
                  false,
                  "",
                  4,
                  {"KLM B738 PH-BXA"},
                  "Generic B738",
                  4},
        MatchCase{"a failed registration title goes on",
                  "KLM",
                  "",
                  "B738",
                  false,
                  "PH-BXO",
                  4,
                  {"KLM B738 Orange"},
                  "KLM B738 PH-BXA",
                  2}),
    testing_support::CaseNameOf{});

// The prefix ends with the hyphen, as in "D-". Without a hyphen it is the first character alone,
// so "PHBXA" gives "P". An empty registration has no prefix, which differs from an empty prefix.
TEST_F(LiveryMatching, RegistrationPrefixes) {
    EXPECT_EQ(gf_registrationPrefix("D-EABC"), "D-");
    EXPECT_EQ(gf_registrationPrefix("N123AB"), "N");
    EXPECT_EQ(gf_registrationPrefix("-ABC"), "-");
    EXPECT_EQ(gf_registrationPrefix("PHBXA"), "P");
    EXPECT_EQ(gf_registrationPrefix(""), std::nullopt);
}

TEST_F(LiveryMatching, RandomChoicesStayAmongTheFittingTitles) {
    settings::RANDOM.value = true;
    std::set<std::string_view> seen;
    // Two titles fit. If both are equally likely, the chance that 200 draws miss one of them is 2
    // to the power of -199, so the exact comparison of the sets below does not fail by bad luck.
    for (int i = 0; i < 200; ++i) {
        AircraftPerformance ac = aircraft("KLM", "B738", "");
        gf_matchLivery(ac);
        seen.insert(ac.liveryTitle);
    }
    // Never the special title while others fit.
    EXPECT_EQ(seen, (std::set<std::string_view>{"KLM B738 PH-BXA", "KLM B738 Skyteam"}));
}

// One row of the matching for a parked aircraft. The cargo flag of the identity and that of the
// stand are separate, so that a row can let them disagree.
struct StaticCase {
    const char* name;
    const char* airline;
    const char* model;
    bool cargo;
    const char* registration;
    // Passed to the matching as an argument. With it, an XXX B744 that is not cargo itself gets
    // the generic freighter.
    bool standCargo;
    const char* given;  // the title the aircraft already has
    std::vector<std::string> failed;
    const char* title;
    const char* step;  // "s", a step number, or "" for no match
};

// Prints the case name in place of the struct's bytes, as for the live cases.
void PrintTo(const StaticCase& c, std::ostream* os) { *os << c.name; }

class StaticLiveryMatch : public LiveryMatching, public ::testing::WithParamInterface<StaticCase> {};

TEST_P(StaticLiveryMatch, ChoosesWithTheStandsCargoFlagAndCountsNothing) {
    const StaticCase& c = GetParam();
    for (const std::string& title : c.failed) fail(title);
    AircraftPerformance ac = aircraft(c.airline, c.model, c.registration, c.cargo);
    ac.liveryTitle = c.given;
    // A value that the live matching does not set, so any write to the flag by the static matching
    // would show.
    ac.liveryFlag = 7;
    const auto before = gf_matchStepCounts();
    // The result says whether the aircraft has a title afterwards, including one it already had.
    EXPECT_EQ(gf_matchLiveryStatic(ac, "A12", c.standCargo), *c.step != '\0');
    EXPECT_EQ(ac.liveryTitle, c.title);
    // Parked aircraft must not change the counts, because the summary built from them covers live
    // traffic.
    EXPECT_EQ(gf_matchStepCounts(), before);
    EXPECT_EQ(ac.liveryFlag, 7);
    const std::string log = folder.logBody();
    // A match is logged in the same form as for live traffic, with "s" as the step if the title
    // was kept. Without a match the line starts with the stand, padded to eight characters.
    if (*c.step != '\0')
        EXPECT_THAT(log,
                    HasSubstr(fmt::format("          {} ={}= {}\n", flightIdentityText(ac.identity), c.step, c.title)));
    else
        EXPECT_THAT(
            log, HasSubstr(fmt::format("A12     : {} no livery match ...\n", registrationIdentityText(ac.identity))));
}

// The steps have the same numbers as in the live matching. A failed registration title leads on to
// step 2, while a failed generic livery leaves the XXX B738 with nothing. The private PA28 on a
// cargo stand has no generic cargo livery to take, so it gets its own livery with the prefix "D-"
// at step 2.
INSTANTIATE_TEST_SUITE_P(
    Stands, StaticLiveryMatch,
    ::testing::Values(
        StaticCase{
            "a title it has stays", "KLM", "B738", false, "", false, "KLM B738 Skyteam", {}, "KLM B738 Skyteam", "s"},
        StaticCase{"registration", "KLM", "B738", false, "PH-BXO", false, "", {}, "KLM B738 Orange", "0"},
        StaticCase{"a failed registration title is skipped",
                   "KLM",
                   "B738",
                   false,
                   "PH-BXO",
                   false,
                   "",
                   {"KLM B738 Orange"},
                   "KLM B738 PH-BXA",
                   "2"},
        StaticCase{"own identity", "DLH", "B744", false, "", false, "", {}, "Lufthansa B744", "2"},
        StaticCase{"similar model", "KLM", "A320", false, "", false, "", {}, "KLM A321", "3"},
        StaticCase{"a cargo stand gives the generic cargo livery",
                   "XXX",
                   "B744",
                   false,
                   "",
                   true,
                   "",
                   {},
                   "Generic B744 Freighter",
                   "4"},
        StaticCase{"a passenger stand gives none", "XXX", "B744", false, "", false, "", {}, "", ""},
        StaticCase{"private on a cargo stand finds no generic cargo livery",
                   "PVT",
                   "PA28",
                   false,
                   "D-EXYZ",
                   true,
                   "",
                   {},
                   "Private PA28 C",
                   "2"},
        StaticCase{
            "a failed generic livery is skipped", "XXX", "B738", false, "", false, "", {"Generic B738"}, "", ""}),
    testing_support::CaseNameOf{});

TEST_F(LiveryMatching, StaticMatchingAtDepthOneStopsAfterTheRegistration) {
    // At this depth the liveries of KLM for the B738 are out of reach, and no livery or record has
    // the registration PH-NEW.
    settings::MATCHING_DEPTH.value = 1;
    AircraftPerformance ac = aircraft("KLM", "B738", "PH-NEW");
    EXPECT_FALSE(gf_matchLiveryStatic(ac, "B7", false));
    EXPECT_TRUE(ac.liveryTitle.empty());
    EXPECT_THAT(folder.logBody(),
                HasSubstr("B7      : " + registrationIdentityText(ac.identity) + " no livery match ...\n"));
}

TEST_F(LiveryMatching, TheTwentiethFailedTitleEndsTheRunWithError81) {
    std::vector<std::string> titles(20);
    for (std::size_t i = 0; i < titles.size(); ++i) titles[i] = fmt::format("Title {}", i);
    // Nineteen different failed titles are accepted, and the last of them, "Title 18", still puts
    // up the normal notice.
    for (std::size_t i = 0; i < 19; ++i) fail(titles[i]);
    EXPECT_THAT(gf_messageLineCopy().notice, HasSubstr("TST123 'Title 18' could not be created by your Sim!"));
    // Set around the failing call and put back afterwards, because the flag is global and would
    // otherwise reach later tests.
    programClosing.store(true);
    // Empties the notice left by the nineteenth title, so that the check further down shows the
    // twentieth puts up none.
    gf_clearNotice();
    try {
        fail(titles[19]);
        // Reached if the call returns normally, which would mean that the limit did not take
        // effect.
        ADD_FAILURE() << "no error 81";
    } catch (const vel::UserErrorException& error) {
        EXPECT_STREQ(error.what(), "81: There are too many liveries that could not be created!, see Log.txt");
    }
    programClosing.store(false);
    // The title is recorded before the error is thrown, so it counts as failed even though the
    // call did not return.
    EXPECT_TRUE(gf_liveryFailed("Title 19"));
    EXPECT_TRUE(gf_messageLineCopy().notice.empty());
    const std::string log = folder.logBody();
    EXPECT_THAT(log, HasSubstr("\n\n===> Error 81, There are too many liveries that could not be created!\n\n"));
    // Error 81 takes the place of the usual log line for this title.
    EXPECT_THAT(log, Not(HasSubstr("'Title 19' could not be created")));
}

TEST_F(LiveryMatching, TheCacheForgetsATitleThatFailedSince) {
    AircraftPerformance ac = aircraft("KLM", "B738", "");
    gf_matchLivery(ac);
    gf_cacheLivery(4711, ac.liveryTitle);
    // The title is still usable here, so the lookup returns it, while a key that was not stored
    // gives nothing.
    EXPECT_EQ(gf_cachedLivery(4711), ac.liveryTitle);
    EXPECT_EQ(gf_cachedLivery(4712), std::nullopt);
    gf_liveryCreationFailed(ac);
    // The entry was not removed by the test. A title that fails after it was cached must not be
    // handed out again.
    EXPECT_EQ(gf_cachedLivery(4711), std::nullopt);
    // The match goes on to the next step once the title failed.
    AircraftPerformance next = aircraft("KLM", "B738", "");
    gf_matchLivery(next);
    // The result is not "KLM B738 Skyteam", although that has the same airline and model. A step
    // offers one title, and if it has failed the matching moves on. KLM has no similar model for
    // step 3 to use, so the generic livery of step 4 follows.
    EXPECT_EQ(next.liveryTitle, "Generic B738");
}

TEST_F(LiveryMatching, SummaryAndNoMatchListAsLogged) {
    // Both reports are called before any match and must write nothing, which the checks on the
    // first log confirm.
    gf_logLiveryMatchingSummary();
    gf_logNoMatchList();
    // The three aircraft match at steps 0, 1 and 2 in this order, which gives the three ones in
    // the summary.
    for (const char* registration : {"PH-BXO", "PH-BXA", ""}) {
        AircraftPerformance ac = aircraft("KLM", "B738", registration);
        gf_matchLivery(ac);
    }
    AircraftPerformance heavy = aircraft("XXX", "B744", "PH-XYZ");
    // Finds no livery, so no step is counted.
    gf_matchLivery(heavy);
    // The test itself fills the list of aircraft without a match. The B744 is added first but
    // printed second, because the report sorts its lines.
    gf_addNoMatch(identityRegistrationText(heavy.identity));
    gf_addNoMatch(identityRegistrationText(aircraft("XXX", "A320", "D-ABCD").identity));
    AircraftPerformance failed = aircraft("DLH", "B744", "");
    // The title is set by hand and then reported as failed, without a match. The aircraft
    // therefore appears under "Could not be created" but in no step count.
    failed.liveryTitle = "Lufthansa B744";
    gf_liveryCreationFailed(failed);
    // Static aircraft count nothing.
    AircraftPerformance parked = aircraft("KLM", "B738", "");
    // This aircraft would match at step 2, yet the summary still shows a single match there.
    gf_matchLiveryStatic(parked, "A1", false);
    // Must be read before the log is opened anew, since the second log is compared as a whole.
    const std::string before = folder.logBody();
    gf_openLogIn(folder.path() / "log");
    gf_logLiveryMatchingSummary();
    gf_logNoMatchList();
    EXPECT_THAT(before, Not(HasSubstr("livery matching summary")));
    EXPECT_THAT(before, Not(HasSubstr("No match found for:")));
    // Steps without a match are listed with 0. A failed livery is shown with the model before the
    // airline, the list of aircraft without a match the other way round.
    EXPECT_EQ(folder.logBody(), "\n" + std::string(49, '*') + " live traffic livery matching summary " +
                                    std::string(49, '*') +
                                    "\n"
                                    "Matches at step: \n"
                                    "  0: 1\n"
                                    "  1: 1\n"
                                    "  2: 1\n"
                                    "  3: 0\n"
                                    "  4: 0\n"
                                    "  5: 0\n"
                                    "  6: 0\n"
                                    "\n"
                                    "Could not be created\n"
                                    "  B744 DLH\n" +
                                    std::string(100, '*') +
                                    "\n"
                                    "\n"
                                    "\n"
                                    "No match found for:\n"
                                    "XXX     A320     D-ABCD\n"
                                    "XXX     B744     PH-XYZ\n"
                                    "\n");
}

TEST_F(LiveryMatching, NoReportWhileNothingWasMatched) {
    // The set-up builds the tables but matches no aircraft, so neither report has anything to say.
    gf_logLiveryMatchingSummary();
    gf_logNoMatchList();
    const std::string log = folder.logBody();
    EXPECT_THAT(log, Not(HasSubstr("summary")));
    EXPECT_THAT(log, Not(HasSubstr("No match")));
}

// Under ASan: nothing may keep a view of a title that a rebuild freed.
TEST_F(LiveryMatching, ARebuildLeavesNoViewOfTheOldTitles) {
    AircraftPerformance ac = aircraft("KLM", "B738", "PH-BXO");
    gf_matchLivery(ac);
    ASSERT_EQ(ac.liveryTitle, "KLM B738 Orange");
    gf_cacheLivery(1, ac.liveryTitle);
    // This title fails after it was cached and returns below as a livery of another model.
    gf_liveryCreationFailed(ac);
    AircraftPerformance other = aircraft("KLM", "B738", "");
    gf_matchLivery(other);
    // Caches a title that has not failed, so that the rebuild alone is the reason for its entry to
    // disappear.
    gf_cacheLivery(2, other.liveryTitle);

    // Needed because the processing skips its work while the tables are built.
    gf_clearLiveryTables();
    // Gives the registration PH-BXO to a new title and the failed title to the B737, so that
    // anything left from the old tables would lead to a wrong answer.
    writeScan({gf_livery("KLM B738 New", "KLM", "B738", "PH-BXO"), gf_livery("KLM B738 Orange", "KLM", "B737")});
    // Without the user's file, PH-XRA and the special mark of "Transavia B737" have no source any
    // more.
    std::filesystem::remove_all(gf_fixedPaths().myRegcodes);
    gf_processScannedLiveries();

    EXPECT_EQ(gf_cachedLivery(2), std::nullopt);
    // Failed titles outlast the rebuild and are compared by their text, not by where the old title
    // was stored.
    EXPECT_TRUE(gf_liveryFailed("KLM B738 Orange"));
    EXPECT_EQ(gf_regcodeTitle("PH-BXO"), "KLM B738 New");
    EXPECT_EQ(gf_regcodeTitle("PH-XRA"), std::nullopt);
    EXPECT_FALSE(gf_isSpecialLivery("Transavia B737"));
    AircraftPerformance again = aircraft("KLM", "B738", "PH-BXO");
    // The registration now leads to the new title. If the old record had survived, the failed
    // title would have been tried first.
    gf_matchLivery(again);
    EXPECT_EQ(again.liveryTitle, "KLM B738 New");
    // The one title of its own failed before the rebuild and is still refused.
    AircraftPerformance refused = aircraft("KLM", "B737", "");
    gf_matchLivery(refused);
    // The refused title is the one livery KLM has for the B737, and "KLM B738 New" is not given in
    // its place.
    EXPECT_TRUE(refused.liveryTitle.empty());
}

}  // namespace
