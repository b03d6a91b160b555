// Detection of the Prepar3D installation through the registry and the settings.
#include "simlink/sim_installation.h"

#include "foundation/log.h"
#include "foundation/settings_catalogue.h"
#include "foundation/shell_state/message_line.h"
#include "foundation/user_error.h"
#include "platform/registry/registry.h"
#include "platform/text/utf16.h"

#include <fmt/format.h>

namespace {

// Finds out which Prepar3D versions the registry knows and turns that into an install path and a
// major version. The registry is read once into a shared record, which gf_detectP3dInstallPath
// uses to choose the version whose setup path goes into the settings. gf_p3dMajorVersion works
// later from those settings alone and does not look at the registry again. Registry failures count
// as "not there"; only the two functions that need a definite answer throw user errors.
const char* lf_keyOf(int version) {
    return version == 6 ? "SOFTWARE\\Lockheed Martin\\Prepar3D v6" : "SOFTWARE\\Lockheed Martin\\Prepar3D v5";
}

bool lf_isSimInstalled(int version) {
    try {
        // A key that cannot be opened counts as not installed. Nothing may escape from here,
        // because the first call runs during static initialisation, where an exception would
        // terminate the program.
        return registry::gf_openKey(registry::Root::LocalMachine, lf_keyOf(version)).has_value();
    } catch (...) {
        return false;
    }
}

SimInstallations lf_readInstallations() { return {lf_isSimInstalled(5), lf_isSimInstalled(6)}; }

// Read during static initialisation, before any window exists.
SimInstallations installations = lf_readInstallations();

[[noreturn]] void lf_noInstallPath() {
    // ALL_INSTALL_PATH is emptied and refreshed before the throw, so no earlier path stays on show
    // after the error.
    settings::ALL_INSTALL_PATH.value.store("");
    settings::ALL_INSTALL_PATH.refresh();
    throw vel::gf_userError(vel::user_error::noP3dInstallPath);
}

}  // namespace

const SimInstallations& gf_simInstallations() { return installations; }

void gf_resetSimInstallations() { installations = lf_readInstallations(); }

std::wstring gf_simSetupPath(int version) {
    try {
        const auto key = registry::gf_openKey(registry::Root::LocalMachine, lf_keyOf(version));
        if (!key) return {};
        return registry::gf_readString(*key, "SetupPath").value_or(std::wstring());
    } catch (...) {
        return {};
    }
}

void gf_detectP3dInstallPath() {
    // The sum is 0 for none, 5 or 6 for one version and 11 for both, so a value above 6 means two
    // installations and any other nonzero value is the version itself.
    const int n = (installations.v6 ? 6 : 0) + (installations.v5 ? 5 : 0);
    if (n > 6) throw vel::gf_userError(vel::user_error::severalP3dVersions);
    if (n == 0) {
        gf_showNotice("P3D not detected?", true);
        // One livery or airport folder that is set is enough to go on without a simulator path;
        // both path settings then keep their values.
        for (const auto* folders : {&settings::lfolder, &settings::afolder})
            for (const StringParameter& folder : *folders)
                if (!folder.value.load().empty()) return;
        lf_noInstallPath();
    }
    gf_logLine(fmt::format("P3Dv{} detected", n));
    const std::wstring wide = gf_simSetupPath(n);
    // The key exists but gives no usable SetupPath, which is an error even when folders are set.
    if (wide.empty()) lf_noInstallPath();
    const std::string path = text::gf_wideToUtf8(wide);
    settings::ALL_INSTALL_PATH.value.store(path);
    settings::ALL_INSTALL_PATH.refresh();
    settings::SIM_INSTALL_PATH.setAndSave(path);
}

std::string gf_p3dMajorVersion() {
    const std::string path = settings::SIM_INSTALL_PATH.value.load();
    std::string result;
    // The first mark of this list that the path holds decides.
    for (const auto& [mark, version] : {std::pair{"v5", "5"}, {"V5", "5"}, {"v6", "6"}, {"V6", "6"}}) {
        // The order of the list decides, not the place in the path: a path holding both "v6" and,
        // further on, "v5" gives "5".
        if (path.find(mark) != std::string::npos) {
            result = version;
            break;
        }
    }
    if (result.empty()) {
        const std::int32_t configured = settings::P3D_VERSION.value.load();
        // A configured version below 5 counts as not set and leads to the error below.
        if (configured >= 5) result = std::to_string(configured);
    }
    if (result.empty()) throw vel::gf_userError(vel::user_error::noP3dVersionInPath, settings::P3D_VERSION.name);
    return result;
}
