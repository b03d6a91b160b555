// The child controls of the controls band and their states at the start of each run.
#pragma once

// The controls' enabled states, entries and selections at the start of a run; also sets the
// simulator number of the data files' <meta> headers.
void gf_initControlStates();
