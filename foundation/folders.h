// The program's fixed folders and files, the data folder, and the file operations on folders
// that several parts share: removing files, counting them, the user's own airport files, and
// opening the parameter and manual folders.
#pragma once

#include "foundation/fixed_code.h"

#include <cstdint>
#include <filesystem>
#include <vector>

// Relative to the program's folder, which is the current folder.
struct FixedPaths {
    std::filesystem::path docs{"docs"};
    std::filesystem::path manual = docs / "Manual.pdf";
    std::filesystem::path input{"input"};
    std::filesystem::path aigRegcodes = input / "AIG-regcodes.xml";
    std::filesystem::path myRegcodes = input / "my_regcodes";
    std::filesystem::path output{"output"};
    std::filesystem::path outputInfo = output / "info";
    std::filesystem::path objectIdList = outputInfo / "ObjectIdList.txt";
    std::filesystem::path outputErrors = output / "errors";
    std::filesystem::path airports{"airports"};
    std::filesystem::path learned = airports / "learned";
    std::filesystem::path learnedStock = learned / "stock";
    std::filesystem::path learnedSimaddon = learned / "simaddon";
    std::filesystem::path learnedThirdparty = learned / "thirdparty";
    std::filesystem::path myParkAirports = airports / "my_park_airports.txt";
    std::filesystem::path myOrbx = airports / "my_ORBX";
    std::filesystem::path myThirdparty = airports / "my_thirdparty";
    std::filesystem::path tblo{"tblo"};
    std::filesystem::path tbloZip = tblo / "tblo.zip";
    // RealTraffic's folder name under the roaming application-data folder.
    std::filesystem::path insideSystems{"InsideSystems"};
};

const FixedPaths& gf_fixedPaths();

// The roaming application-data folder joined with "Tarnwick_P3D", or the relative folder
// "Tarnwick_P3D" when there is no such folder. Found once, on first use.
std::filesystem::path gf_dataFolder();
// The data folder joined with "parameters.xml".
std::filesystem::path gf_parametersPath();
// Forgets the data folder, so that the next use finds it again (restarts and tests).
void gf_resetDataFolder();

// Deletes every regular file directly in the folder; subfolders stay. Failures are logged.
void gf_removeFilesFromDirectory(const std::filesystem::path& folder);
// The same for the "tblo" folder, only for files whose extension is ".XML" in any case.
void gf_removeXMLFilesFromDirectory();

// Regular files directly in the folder; 0 when it does not exist. Walk errors are raised.
std::int64_t gf_countFiles(const std::filesystem::path& folder);

// The ICAO codes of the files airports/my_thirdparty/XXXX.xml (any case), in folder order.
// A four-character name that is no valid code raises the FixedCode error.
std::vector<FixedCode<4>> gf_myThirdpartyAirports();

// Show the folder of "parameters.xml" / of docs/Manual.pdf in the file explorer; on failure a
// warning box (caption "TRWK") says so and the result is false.
bool gf_openParametersFolder();
bool gf_openManualFolder();
