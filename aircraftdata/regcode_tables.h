// The registration tables: which installed livery belongs to which registration, the titles
// kept for their own registrations, and the two reports of their building ("InlineRegcodes.txt"
// for clashes among the liveries' own registrations, "OfflineRegcodes.txt" for the AIG file and
// the user's files). Titles are views of the texts the livery index owns.
// Built on the start-up worker after the livery index, read by the worker while traffic runs,
// emptied with the livery index on a rebuild (gf_clearRegcodeTables). No lock.
#pragma once

#include "aircraftdata/regcode_sources.h"
#include "foundation/text_view_map.h"

#include <deque>
#include <set>
#include <string>
#include <string_view>
#include <vector>

using RegcodeTitleMap = TextViewMap<std::string_view>;

struct RegcodeTables {
    // Registration -> the livery made for it. A registration that a livery carries is the
    // index's text; one that only the AIG file or the user's files name is kept below.
    RegcodeTitleMap RegcodeTitles;
    std::deque<std::string> offlineRegistrations;  // a deque, so that the texts never move
    // Title -> the registration the livery itself carries (the first one kept), by the
    // title's number in the livery index (gf_titleRegcode); empty for a title without one.
    std::vector<std::string_view> TitleRegcodes;
    // Every registration of a special record; the one of each special record that has only one.
    std::set<std::string, std::less<>> SpecialRegcodes;
    std::set<std::string, std::less<>> UniqueRegcodes;
    // The title of each special record, once per record, and the same titles for look-ups.
    std::vector<std::string_view> SpecialLiveries;
    TextViewSet specialTitles;
    // The lines of "OfflineRegcodes.txt".
    std::vector<std::string> OfflineRegcodeLines;
};

const RegcodeTables& gf_regcodeTables();

// Enters the registrations the indexed liveries carry (in their order) into RegcodeTitles and
// TitleRegcodes; a clash keeps the first entry and is reported in "InlineRegcodes.txt" (a
// previous report is removed when there is none). A folder that cannot be created raises its
// filesystem error.
void gf_inlineRegcodes();

// Applies the AIG file, then the user's files in input/my_regcodes, and writes
// "OfflineRegcodes.txt" (removed beforehand, so it never outlives its run). Nothing is applied
// when the AIG file cannot be decrypted. Errors are logged, never raised.
void gf_processOfflineRegcodes();

// Applies the records in order: later ones replace earlier entries. Records of titles that are
// not installed are skipped. Appends the summary line to OfflineRegcodeLines.
void gf_applyRegcodeRecords(const std::vector<RegcodeRecord>& records);

// The registration the livery of this title carries; empty when none does.
std::string_view gf_titleRegcode(std::string_view title);

// Whether a special record names the title.
bool gf_isSpecialLivery(std::string_view title);

void gf_clearRegcodeTables();
