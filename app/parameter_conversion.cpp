// Reading "parameters.xml" at the start of a run and converting it from older versions.
#include "app/parameter_conversion.h"

#include "aircraftdata/data_file_decrypt.h"
#include "app/program_update.h"
#include "app/resources.h"
#include "foundation/folders.h"
#include "foundation/log.h"
#include "foundation/parameter_file.h"
#include "foundation/setting_controls.h"
#include "foundation/settings_catalogue.h"
#include "foundation/shell_state/window_display.h"

#include <fmt/format.h>

#include <filesystem>
#include <stdexcept>

namespace fs = std::filesystem;

namespace {

void lf_switchOn(BoolCheckParameter& scan) {
    scan.value = true;
    scan.save();
    gf_showCheck(scan);
    gf_repaintControlsBand();
}

// Both raise their file-system error for anything but a missing file.
void lf_removeFile(const fs::path& path) {
    if (fs::exists(path)) fs::remove(path);
}

void lf_removeFolder(const fs::path& path) {
    if (fs::exists(path)) fs::remove_all(path);
}

void lf_replaceByDefaults() {
    gf_logLine("\nYour previous version was too old to convert the old text box parameters to the newdropbox values.");
    gf_logLine(fmt::format("{} re-starts with default parameter values ...\n", productTitle));
    lf_removeFile(gf_parametersPath());
    gf_writeParameters(true);
    // The run goes on with what the file now holds, not with the old values still in memory.
    gf_readParameters();
}

}  // namespace

bool gf_updateProgramVersion() {
    StringParameter& stored = settings::PROGRAM_VERSION;
    const std::string running = g_programVersion.toString();
    if (stored.value.load() == stored.defaultValue.load()) {
        stored.setAndSave(running);
        return false;
    }
    const VersionData version = VersionData::parse(stored.value.load());
    if (version < g_programVersion) {
        gf_logLine(fmt::format("This is a version update from {} -> {}", version.toString(), running));
        if (version < otherDataFilesBefore) {
            const DataFilePaths& data = gf_dataFilePaths();
            for (const fs::path* file : {&data.airportsEnc, &data.aigRegcodesEnc, &data.dbaseEnc}) lf_removeFile(*file);
        }
        // The defaults that replace a file too old to convert carry the running version.
        if (version < convertibleFrom) return true;
        // The update it held has been installed.
        lf_removeFolder(fs::path(newVersionFolderName));
    }
    if (version != g_programVersion) stored.setAndSave(running);
    return false;
}

void gf_convertParameters() {
    if (!gf_setAsideDamagedParameterFile())
        throw std::runtime_error(
            fmt::format("{} is damaged and could not be set aside, see Log.txt", gf_parametersPath().string()));
    if (gf_readParameters()) {
        lf_switchOn(settings::SCAN_LIVERIES);
        lf_switchOn(settings::SCAN_AIRPORTS);
        return;
    }
    if (gf_updateProgramVersion()) lf_replaceByDefaults();
}
