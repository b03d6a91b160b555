// The process's start: one instance only, the log, the command line, the window system, the data
// folder and the main window; then the first run is posted and the message loop runs until the
// program ends.
#pragma once

#include <optional>
#include <string>
#include <vector>

// The name of the instance lock.
inline constexpr const char* instanceLockName = "TRWK_P3D";

// "--production" or "/production" switch production mode on, "--no-production" or
// "/no-production" off, case ignored; the last of them decides; nothing when none is given.
// `arguments` are those after the program's own name.
std::optional<bool> gf_productionSwitch(const std::vector<std::string>& arguments);

// Everything after the instance check: the message loop's exit code, or 1 when the start fails
// (logged).
int gf_runApplication(const std::vector<std::string>& arguments);

// The whole process: -1 at once, untouched log included, when another instance runs; 1 when the
// log cannot be opened; else gf_runApplication's code, once the run's simulator thread has ended.
int gf_programMain(const std::vector<std::string>& arguments);
