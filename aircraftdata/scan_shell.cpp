// The shell's functions for the scans, each doing nothing until installed.
#include "aircraftdata/scan_shell.h"

#include <utility>

namespace {

// Created on first use, so it is ready whatever order the program's globals are initialised in.
ScanShell& lf_shell() {
    static ScanShell shell;
    return shell;
}

}  // namespace

// Replaces the whole set: a function left empty in the new shell is switched off, not kept from
// the previous one.
void gf_installScanShell(ScanShell shell) { lf_shell() = std::move(shell); }

void gf_resetScanShell() { lf_shell() = ScanShell{}; }

// Tested first because calling an empty std::function throws.
bool gf_scanStopping() { return lf_shell().stopping && lf_shell().stopping(); }

void gf_scanNotice(std::string_view text) {
    if (lf_shell().showNotice) lf_shell().showNotice(text);
}

void gf_scanClearNotice() {
    if (lf_shell().clearNotice) lf_shell().clearNotice();
}

void gf_scanSetLiveryCount(std::int32_t count) {
    if (lf_shell().setLiveryCount) lf_shell().setLiveryCount(count);
}

std::int32_t gf_scanMetaSimNumber() { return lf_shell().metaSimNumber ? lf_shell().metaSimNumber() : 0; }
