// The Prepar3D installation: which versions the registry knows, the install path detected at
// start-up, and the major version in use.
#pragma once

#include <string>

// Whether the registry holds the keys of Prepar3D v5 and v6; taken once at program start.
struct SimInstallations {
    bool v5 = false;
    bool v6 = false;
};
const SimInstallations& gf_simInstallations();
// Reads the registry again (tests; the program reads it once).
void gf_resetSimInstallations();

// The "SetupPath" of version 5 or 6; empty when the key or value is missing.
std::wstring gf_simSetupPath(int version);

// Start-up, while SIM_INSTALL_PATH is empty: stores the one installed version's path in
// SIM_INSTALL_PATH and ALL_INSTALL_PATH. Throws vel::UserErrorException 153 for two installed
// versions and 151 when no path is found and no livery or airport folder is set.
void gf_detectP3dInstallPath();

// "5" or "6": from SIM_INSTALL_PATH, else P3D_VERSION. Throws vel::UserErrorException 77 when
// neither gives one.
std::string gf_p3dMajorVersion();
