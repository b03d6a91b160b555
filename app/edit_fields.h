// The three edit fields (install path, blocked callsign, destination): their input takes effect
// when the user presses Enter; each entry error is a logged notice and the field shows the
// stored value again.
#pragma once

#include "foundation/settings.h"
#include "platform/ui/window_layer.h"

#include <string_view>

// The subclass procedure of the setting's field; Enter is consumed and acted on, every other
// message goes to the field's standard procedure.
ui::WindowProc gf_editFieldProc(const StringEditParameter& setting);

// The handlers behind Enter, window thread.
void gf_enterInstallPath(std::string_view text);
void gf_enterBlockCallsign();
void gf_unblockCallsign();
void gf_blockSelectedCallsign(const std::string& callsign);
void gf_enterDestination();

// DESTINATION := the code, saved and shown; the worker is asked to make the airport the head of
// the park-airport list; "Re-read" disabled until the park airports are read again.
void gf_setDestination(const std::string& icao, double lat, double lon);
