// What reading the park airport's file needs of the layers above it: the traffic engine's park
// airport and the traffic reader's ground rule, the worker's automatic range and the "Now"
// button's state. The engine and the window install them at start; a missing hook
// does nothing, and without a park-airport hook there is no park airport.
#pragma once

#include "foundation/fixed_code.h"

#include <cstdint>
#include <functional>
#include <string_view>

struct ParkFileHooks {
    // The current park airport's code; the empty code when none is chosen.
    std::function<FixedCode<4>()> parkAirportIcao;
    // The park airport's field elevation in feet, from its file (before its stands are read).
    std::function<void(std::int32_t)> setParkAirportElevation;
    // The traffic reader's park elevation in feet, once the file has been read.
    std::function<void(std::int32_t)> setReaderParkElevation;
    // AUTO_RANGE changed: the range follows it.
    std::function<void()> applyAutoRange;
    // INITIAL_LOAD_ONLY went off: the "Now" button takes the enabled state its controls keep.
    std::function<void()> restoreNowButton;
};

// Installed once at start, before the worker reads a park airport.
void gf_setParkFileHooks(ParkFileHooks hooks);
const ParkFileHooks& gf_parkFileHooks();
void gf_resetParkFileHooks();
