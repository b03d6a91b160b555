// The 39 child controls of the controls band: their creation in tab order, their states at the
// start of each run, and reading a control's text.
#pragma once

#include "platform/ui/window_layer.h"

#include <string>

// Creates every control (WM_CREATE) and stores its handle in its setting or button; then the
// whole window is repainted. A control that cannot be made is logged and stays null.
void gf_createControls(ui::WindowHandle window);

// The controls' enabled states, entries and selections at the start of a run; also sets the
// simulator number of the data files' <meta> headers.
void gf_initControlStates();

// The control's text in UTF-8; the empty text when the control is missing ("GetDlgItem failed for
// ID {}"), has no text, or its text does not convert (logged).
std::string gf_getTextFromId(ui::ControlId id);

// Every control handle back to null, as before the window existed (tests; the program's controls
// live as long as its process).
void gf_forgetControlHandles();
