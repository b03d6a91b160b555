// The edit fields' Enter handlers.
#include "app/edit_fields.h"

#include "aircraftdata/airport_table.h"
#include "app/controls.h"
#include "app/resources.h"
#include "app/run_control.h"
#include "foundation/log.h"
#include "foundation/setting_controls.h"
#include "foundation/settings_buttons.h"
#include "foundation/settings_catalogue.h"
#include "foundation/shell_state/message_line.h"
#include "foundation/shell_state/worker_requests.h"
#include "foundation/text_helpers.h"
#include "platform/ui/messages.h"

#include <fmt/format.h>

#include <algorithm>
#include <exception>
#include <filesystem>
#include <string>
#include <system_error>

namespace {

using settings::ALL_INSTALL_PATH;
using settings::BLOCK_CALLSIGN;
using settings::DESTINATION;

// Characters, not bytes: a UTF-8 sequence counts once.
std::size_t lf_characters(std::string_view text) {
    // A continuation byte of UTF-8 has 10 as its top two bits, so it is skipped and the other
    // bytes are counted: "Zü12" is five bytes but four characters.
    return static_cast<std::size_t>(
        std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// Works byte by byte, so the number of bytes stays the same.
std::string lf_upper(std::string_view text) {
    std::string result(text);
    for (char& c : result) c = gf_toUpperByte(c);
    return result;
}

// Only upper-case ASCII letters and digits pass, so the text goes through lf_upper first. The
// empty text would pass too, since there is no byte to fail; the caller has already made sure of
// four characters.
bool lf_isCode(std::string_view text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); });
}

void lf_notice(const std::string& text) { gf_showNotice(text, true); }

// A binary search, which relies on the airport table being sorted by icao in ascending order. The
// result points into the table itself and is null when no airport has the code.
const Airport* lf_findAirport(const std::string& icao) {
    const FixedCode<4> code(icao);
    const std::vector<Airport>& airports = gf_airportTable().airports;
    const auto it = std::lower_bound(airports.begin(), airports.end(), code,
                                     [](const Airport& a, const FixedCode<4>& c) { return a.icao < c; });
    // lower_bound gives the first airport not below the code. For an unknown code that is the next
    // airport in order or the end, so both have to be ruled out.
    return it != airports.end() && it->icao == code ? &*it : nullptr;
}

// The setting is recognised by its address, not by its name or value. It must therefore be the
// catalogue's own object; a copy would match no branch and Enter would do nothing.
void lf_handleEnter(const StringEditParameter& setting) {
    gf_clearNotice();
    if (&setting == &BLOCK_CALLSIGN)
        gf_enterBlockCallsign();
    else if (&setting == &DESTINATION)
        gf_enterDestination();
    else if (&setting == &ALL_INSTALL_PATH)
        gf_enterInstallPath(gf_getTextFromId(ALL_INSTALL_PATH.controlId));
}

std::intptr_t lf_editEnterKey(const StringEditParameter& setting, ui::WindowHandle window, ui::MessageId message,
                              std::uintptr_t wParam, std::intptr_t lParam) {
    // Only the character message of Enter is taken. Other messages, the key-down and key-up of
    // Enter among them, go on to the previous procedure.
    if (message == ui::WM_CHAR && wParam == L'\r') {
        // The field belongs to FLTK's (or Win32's) event handling: nothing may escape into it.
        try {
            lf_handleEnter(setting);
        } catch (const std::exception& e) {
            gf_logError(fmt::format("{} exception {}", "lf_editEnterKey", e.what()));
        }
        // Enter counts as handled even after an exception, so the field's own procedure does not
        // see the character.
        return 0;
    }
    // The default procedure stands in while the setting holds no previous one, so the call below
    // never goes through a null pointer.
    const ui::WindowProc previous =
        setting.previousWindowProc != nullptr ? setting.previousWindowProc : &ui::gf_defaultWindowProc;
    return previous(window, message, wParam, lParam);
}

// A window procedure is a plain function pointer and cannot carry a setting along, so each field
// has its own small procedure that names the setting for lf_editEnterKey.
std::intptr_t lf_installPathProc(ui::WindowHandle w, ui::MessageId m, std::uintptr_t wp, std::intptr_t lp) {
    return lf_editEnterKey(ALL_INSTALL_PATH, w, m, wp, lp);
}
std::intptr_t lf_blockCallsignProc(ui::WindowHandle w, ui::MessageId m, std::uintptr_t wp, std::intptr_t lp) {
    return lf_editEnterKey(BLOCK_CALLSIGN, w, m, wp, lp);
}
std::intptr_t lf_destinationProc(ui::WindowHandle w, ui::MessageId m, std::uintptr_t wp, std::intptr_t lp) {
    return lf_editEnterKey(DESTINATION, w, m, wp, lp);
}

}  // namespace

// A setting other than the first two gets the install path's procedure. A further edit field needs
// a branch of its own here and another in lf_handleEnter.
ui::WindowProc gf_editFieldProc(const StringEditParameter& setting) {
    if (&setting == &BLOCK_CALLSIGN) return &lf_blockCallsignProc;
    if (&setting == &DESTINATION) return &lf_destinationProc;
    return &lf_installPathProc;
}

void gf_enterInstallPath(std::string_view text) {
    gf_clearError();
    gf_clearNotice();
    if (text.empty()) {
        // An emptied field erases the stored path, and only if there is one, which spares a
        // needless save. This way out neither shows a notice nor requests a stop.
        if (!settings::SIM_INSTALL_PATH.value.load().empty()) settings::SIM_INSTALL_PATH.setAndSave("");
        return;
    }
    const std::filesystem::path path{std::string(text)};
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(path, error);
    // Tested before the error code, because a missing path can set that as well; in the other
    // order it would be reported as inaccessible instead of nonexistent.
    if (status.type() == std::filesystem::file_type::not_found) {
        lf_notice(fmt::format("This install path does not exist: {}", text));
        return;
    }
    if (error) {
        lf_notice(fmt::format("Cannot access install path '{}': {}", text, error.message()));
        return;
    }
    // Saved before the stop is requested, so the run that follows finds the new path.
    settings::SIM_INSTALL_PATH.setAndSave(std::string(text));
    lf_notice(fmt::format("Install path exists, {} will restart", productTitle));
    gf_requestStop(exit_reason::newSettings, 3);
}

void gf_enterBlockCallsign() {
    gf_clearNotice();
    const std::string typed = gf_getTextFromId(BLOCK_CALLSIGN.controlId);
    if (typed.empty()) {
        // Enter on an emptied field means unblocking. With nothing blocked it has no effect beyond
        // clearing the notice.
        if (!BLOCK_CALLSIGN.value.load().empty()) gf_unblockCallsign();
        return;
    }
    const std::size_t length = lf_characters(typed);
    // Four to eight characters, both ends included: "BAW" is refused, "BAW1" and "BAW1234X" are
    // accepted.
    if (length < 4 || length > 8) {
        lf_notice(fmt::format("callsign '{}' is not valid", typed));
        BLOCK_CALLSIGN.refresh();
        return;
    }
    const std::string callsign = lf_upper(typed);
    // Compared after upper-casing, so "baw12" counts as the stored "BAW12". The refresh then
    // replaces the typed spelling, and neither a save nor a change mark follows.
    if (callsign == BLOCK_CALLSIGN.value.load()) {
        lf_notice(fmt::format("callsign '{}' was already set ...", callsign));
        BLOCK_CALLSIGN.refresh();
        return;
    }
    // Blocking the very callsign that is held in CALLSIGN_2_OBJECTID also asks for the callsign
    // list to be cleared.
    if (callsign == settings::CALLSIGN_2_OBJECTID.value.load()) callsignListClearRequest.store(true);
    BLOCK_CALLSIGN.setAndSave(callsign);
    BLOCK_CALLSIGN.refresh();
    gf_enableControlOf(settings::unblockButton, true);
    // Raised last, so that whoever reacts to the mark finds the new callsign already stored.
    blockedCallsignChanged.store(true);
}

void gf_unblockCallsign() {
    // Copied before the setting is emptied, because the notice below still names the old callsign.
    const std::string old = BLOCK_CALLSIGN.value.load();
    // With nothing blocked there is no notice and no change mark, so a repeated call does nothing.
    if (old.empty()) return;
    BLOCK_CALLSIGN.setAndSave("");
    BLOCK_CALLSIGN.refresh();
    gf_enableControlOf(settings::unblockButton, false);
    lf_notice(fmt::format("no more blocking of live aircraft '{}'", old));
    blockedCallsignChanged.store(true);
}

// Takes the callsign as it is: unlike gf_enterBlockCallsign, it checks no length, changes no case
// and compares with no stored value. The caller must pass a complete callsign in its final
// spelling.
void gf_blockSelectedCallsign(const std::string& callsign) {
    BLOCK_CALLSIGN.setAndSave(callsign);
    BLOCK_CALLSIGN.refresh();
    gf_enableControlOf(settings::unblockButton, true);
    blockedCallsignChanged.store(true);
}

void gf_enterDestination() {
    gf_clearNotice();
    const std::string typed = gf_getTextFromId(DESTINATION.controlId);
    if (typed.empty()) {
        DESTINATION.value = std::string();
        gf_enableControlOf(settings::rereadButton, true);
        lf_notice("destination set to empty");
    } else if (lf_characters(typed) == 4) {
        // The cases below run from cheap to costly: the same code again, a malformed code, then
        // the table search. Typing "eddf" while "EDDF" is stored ends at the first.
        const std::string code = lf_upper(typed);
        if (code == DESTINATION.value.load()) {
            lf_notice(fmt::format("destination '{}' was already set ...", code));
        } else if (!lf_isCode(code)) {
            // Four characters may still be more than four bytes, as in "ÄBCD". Such text stops
            // here, so lf_findAirport is given exactly four ASCII bytes.
            lf_notice(fmt::format("destination '{}' is not valid", code));
        } else if (const Airport* airport = lf_findAirport(code)) {
            gf_setDestination(code, airport->lat, airport->lon);
        } else {
            lf_notice(fmt::format("destination '{}' is unknown ...", code));
        }
    } else {
        lf_notice(fmt::format("destination '{}' is not valid", typed));
    }
    // Reached on every path: a refused entry gives way to the stored code, and an accepted one
    // appears in upper case.
    DESTINATION.refresh();
}

// Does not check the code or the position; gf_enterDestination passes those of an airport found in
// the table.
void gf_setDestination(const std::string& icao, double lat, double lon) {
    DESTINATION.setAndSave(icao);
    DESTINATION.refresh();
    lf_notice(fmt::format("New destination: {}", icao));
    // Sent after the setting is stored, so that DESTINATION already holds the new code when the
    // request is picked up.
    gf_requestDestinationFirst(DestinationRequest{icao, lat, lon});
    gf_enableControlOf(settings::rereadButton, false);
}
