// What each combo box does with a new selection.
#include "app/combo_boxes.h"

#include "app/controls.h"
#include "foundation/setting_controls.h"
#include "foundation/settings_buttons.h"
#include "foundation/settings_catalogue.h"
#include "foundation/shell_state/window_display.h"
#include "foundation/shell_state/worker_requests.h"
#include "foundation/text_conversion.h"
#include "platform/ui/messages.h"

#include <algorithm>
#include <cmath>

namespace {

using namespace settings;

// The choice at the entry's index; none for an index outside the choices (no entry selected).
template <typename T>
std::optional<T> lf_choiceAt(const ComboParameter<T>& setting, int index) {
    // The sign is tested before the cast to std::size_t, where an index of -1 would turn into a
    // huge number.
    if (index < 0 || index >= static_cast<int>(setting.choices.size())) return std::nullopt;
    return setting.choices[static_cast<std::size_t>(index)];
}

// Stores the chosen number; the previous value is returned for the caller's comparison.
std::optional<std::int32_t> lf_takeChoice(IntComboParameter& setting, int index, bool save) {
    const std::optional<std::int32_t> choice = lf_choiceAt(setting, index);
    if (!choice) return std::nullopt;
    const std::int32_t previous = setting.value.load();
    // The clamp can store a number other than the entry chosen, so callers read the setting back
    // for the new value instead of using the choice.
    setting.value = gf_clamp(setting, *choice);
    if (save) setting.save();
    return previous;
}

// The chosen text is kept in memory only; nothing is saved here. The block button is enabled just
// while BLOCK_CALLSIGN is empty, so a new selection cannot be blocked on top of an existing one.
void lf_callsignChosen(const ComboSelection& selection) {
    if (selection.text != CALLSIGN_2_OBJECTID.value.load()) CALLSIGN_2_OBJECTID.value = selection.text;
    gf_repaintControlsBand();
    ui::gf_enableControl(blockButton.window, BLOCK_CALLSIGN.value.load().empty());
}

void lf_maxFitChosen(int index) {
    const std::optional<float> hours = lf_choiceAt(MAX_FIT_FL, index);
    if (!hours) return;
    MAX_FIT_FL.value = *hours;
    // MAX_FIT counts half hours from 0: 0.5 hours gives 1 - 1 = 0, 2.5 hours gives 5 - 1 = 4 and
    // 24 hours gives 47, the upper limit. MAX_FIT is the one saved; MAX_FIT_FL keeps the hours as
    // chosen.
    MAX_FIT.value = std::clamp(static_cast<std::int32_t>(std::lround(2.0f * *hours)) - 1, 0, 47);
    MAX_FIT.save();
}

}  // namespace

std::optional<ComboSelection> gf_getComboSelection(ui::WindowHandle window, ui::ControlId id, std::uintptr_t wParam) {
    if (ui::gf_lowWord(wParam) != id || ui::gf_highWord(wParam) != ui::CBN_SELCHANGE) return std::nullopt;
    const ui::WindowHandle combo = ui::gf_controlById(window, id);
    ComboSelection selection;
    selection.index = ui::gf_comboSelection(combo);
    // When the entry's text cannot be had, the selection is still returned with its index and an
    // empty text, which is enough for the boxes that look up their choice by index.
    if (const std::optional<std::wstring> entry = ui::gf_comboEntry(combo, selection.index))
        selection.text = wide_to_utf8(*entry);
    return selection;
}

// Each box is asked in turn whether the command is its own. A command that belongs to a box counts
// as handled even when the index matches no choice; the setting then simply stays as it was.
bool gf_handleComboboxes(ui::WindowHandle window, std::uintptr_t wParam) {
    if (const auto s = gf_getComboSelection(window, CALLSIGN_2_OBJECTID.controlId, wParam)) {
        lf_callsignChosen(*s);
        return true;
    }
    if (const auto s = gf_getComboSelection(window, MATCHING_DEPTH.controlId, wParam)) {
        // The flag is set only when the number grows: going from 2 to 4 sets it, going from 4 to 2
        // or choosing the same entry again does not.
        if (const auto previous = lf_takeChoice(MATCHING_DEPTH, s->index, true);
            previous && MATCHING_DEPTH.value.load() > *previous)
            matchingDepthRaised.store(true);
        return true;
    }
    if (const auto s = gf_getComboSelection(window, MAX_PARK_SEL.controlId, wParam)) {
        lf_takeChoice(MAX_PARK_SEL, s->index, true);
        return true;
    }
    // Kept per airport in the learned files, never in "parameters.xml".
    if (const auto s = gf_getComboSelection(window, parking_percentage.controlId, wParam)) {
        lf_takeChoice(parking_percentage, s->index, false);
        return true;
    }
    if (const auto s = gf_getComboSelection(window, RANGE.controlId, wParam)) {
        // The test asks whether a choice was taken, not whether the previous range was different
        // from 0. gf_setRange then gets the clamped value.
        if (lf_takeChoice(RANGE, s->index, true)) gf_setRange(RANGE.value.load());
        return true;
    }
    // These settings need no further step here: storing and saving the number is all that a new
    // selection does.
    for (IntComboParameter* setting : {&AIRP_RANGE, &AR_ABOVE_HEIGHT, &AIRP_HEIGHT}) {
        if (const auto s = gf_getComboSelection(window, setting->controlId, wParam)) {
            lf_takeChoice(*setting, s->index, true);
            return true;
        }
    }
    if (const auto s = gf_getComboSelection(window, MAX_FIT_FL.controlId, wParam)) {
        lf_maxFitChosen(s->index);
        return true;
    }
    if (const auto s = gf_getComboSelection(window, MAX_LIVE_SEL.controlId, wParam)) {
        if (lf_takeChoice(MAX_LIVE_SEL, s->index, true)) maxLiveLoweredRequest.store(true);
        return true;
    }
    return false;
}
