// The controls' states for a run.
#include "app/controls.h"

#include "foundation/shell_state/run_flags.h"

// No controls are made yet; what holds without them is the data files' simulator number.
void gf_initControlStates() { metaSimNumber.store(3); }
