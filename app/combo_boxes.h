// The combo boxes' new selections: the setting takes the chosen entry, is saved, and the worker
// is told where the change concerns the traffic. Window thread.
#pragma once

#include "platform/ui/window_layer.h"

#include <cstdint>
#include <optional>
#include <string>

struct ComboSelection {
    int index = -1;
    std::string text;  // UTF-8
};

// The selection of the combo box `id` when the command is its CBN_SELCHANGE; nothing otherwise.
std::optional<ComboSelection> gf_getComboSelection(ui::WindowHandle window, ui::ControlId id, std::uintptr_t wParam);

// True when the command was a new selection in one of the combo boxes.
bool gf_handleComboboxes(ui::WindowHandle window, std::uintptr_t wParam);
