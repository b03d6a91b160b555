// What the shell lends the scans, which lie below it: the stop flags, the message line's notice,
// the window's livery count and the simulator number of the data files' headers.
#pragma once

// Installs the shell's functions for the scans; the start-up worker calls it before any scan.
void gf_installScanShellHooks();
