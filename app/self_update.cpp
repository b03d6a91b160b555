// The version check: reading the site's version list, the program update it may call for, and
// the data files and scans that are newer at the site.
#include "app/self_update.h"

#include "aircraftdata/data_file_decrypt.h"
#include "app/new_version_notice.h"
#include "app/program_update.h"
#include "foundation/explorer.h"
#include "foundation/file_signature.h"
#include "foundation/folders.h"
#include "foundation/log.h"
#include "foundation/settings_catalogue.h"
#include "foundation/shell_state/message_line.h"
#include "foundation/shell_state/stop_request.h"
#include "foundation/shell_state/window_display.h"
#include "foundation/text_file.h"
#include "foundation/user_error.h"
#include "foundation/version_data.h"
#include "platform/shell/message_box.h"
#include "platform/ui/window_layer.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <array>
#include <fstream>
#include <iterator>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <system_error>

namespace fs = std::filesystem;
using nlohmann::json;
using namespace settings;

namespace {

// Only `download` fetches a file here; the two scan actions just switch the scan's setting on.
enum class DataAction { download, scanLiveries, scanAirports };

// Ties a key of the version list to the setting that holds the local version. The setting is
// compared with the list and is overwritten only after the action has succeeded.
struct DataKey {
    std::string_view key;
    StringParameter* setting;
    DataAction action;
    std::string_view fileName;  // downloaded, or only looked for; empty: none
};

// In the order the keys are handled.
const std::array<DataKey, 5> dataKeys{{
    {"airports", &AIRPORTS_VERSION, DataAction::download, "airports.enc"},
    {"aig", &AIG_VERSION, DataAction::download, "AIG-regcodes.enc"},
    {"liveries", &LIV_SCAN_VERSION, DataAction::scanLiveries, "LiveriesScanned.xml"},
    {"addons", &ADDONS_SCAN_VERSION, DataAction::scanAirports, ""},
    {"dbase", &DBASE_VERSION, DataAction::download, "dbase.enc"},
}};

void logUpdated(std::string_view key, std::string_view version) {
    gf_logLine(fmt::format("{} updated to {}", key, version));
}
void logUpToDate(std::string_view key) { gf_logLine(fmt::format("{} version up-to-date", key)); }
void logNotFound(std::string_view key) { gf_logError(fmt::format("{} version not found", key)); }

// Throws when the entry is no object, or when the member is missing, is not an integer or does not
// fit 32 bits. A value such as 1.0 is refused too, as JSON reads it as a floating-point number.
std::int32_t lf_versionMember(const json& entry, const char* member, std::string_view key) {
    const auto refuse = [&] {
        return std::runtime_error(
            fmt::format("{}: \"{}\" needs whole numbers \"major\", \"minor\" and \"patch\"", versionListName, key));
    };
    // The order of the tests matters: operator[] on a const json must not be used with a key that
    // is not there.
    if (!entry.is_object() || !entry.contains(member) || !entry[member].is_number_integer()) throw refuse();
    const json& value = entry[member];
    if (value.is_number_unsigned()) {
        // Unsigned values are compared as such, since a very large one would turn negative when
        // read as a signed 64-bit number. For example, 3000000000 is above 2147483647 and is
        // refused.
        if (value.get<std::uint64_t>() > std::uint64_t{std::numeric_limits<std::int32_t>::max()}) throw refuse();
        return static_cast<std::int32_t>(value.get<std::uint64_t>());
    }
    const auto number = value.get<std::int64_t>();
    if (number < std::numeric_limits<std::int32_t>::min() || number > std::numeric_limits<std::int32_t>::max())
        throw refuse();
    return static_cast<std::int32_t>(number);
}

// One bad member throws out of the whole version check, as nothing between here and
// gf_checkVersions catches it.
VersionData lf_versionOf(const json& entry, std::string_view key) {
    return {lf_versionMember(entry, "major", key), lf_versionMember(entry, "minor", key),
            lf_versionMember(entry, "patch", key)};
}

// The archive's size and signature beside the program's version; nothing (logged) when either
// is missing or unusable, for an unsigned archive is never taken.
std::optional<UpdateOffer> lf_updateOffer(const json& entry, const VersionData& version) {
    UpdateOffer offer{version};
    const auto size = entry.find("size");
    const auto signature = entry.find("signature");
    // Accepts 1 up to updateArchiveMaxBytes, which is 1073741824. An unsigned number too large for
    // 64 signed bits comes out negative and fails the test against 0.
    const bool sizeUsable = size != entry.end() && size->is_number_integer() && size->get<std::int64_t>() > 0 &&
                            size->get<std::int64_t>() <= updateArchiveMaxBytes;
    // The parse also fills offer.signature, and runs only when the member is a string.
    const bool signatureUsable = signature != entry.end() && signature->is_string() &&
                                 gf_parseHexInto(signature->get_ref<const std::string&>(), offer.signature);
    if (!sizeUsable || !signatureUsable) {
        gf_logError(fmt::format("{} offers version {} without a usable \"size\" and \"signature\": not taken",
                                versionListName, version.toString()));
        return std::nullopt;
    }
    offer.archiveBytes = size->get<std::int64_t>();
    return offer;
}

std::string lf_text(const fs::path& path) { return path.string(); }

// The new version is ready: release notes, README, the folder shown, and the run stopped.
void lf_offerNewVersion(const DownloadLimits& limits) {
    // gf_downloadNewVersion has made this folder already; this function runs only after it
    // returned true.
    const fs::path folder{newVersionFolderName};
    const fs::path notes = folder / "ReleaseNotes.pdf";
    const std::optional<std::string> base = gf_downloadSiteBase();
    DownloadLimits notesLimits = limits;
    notesLimits.maxBytes = releaseNotesMaxBytes;
    // The release notes and the README are extras: when either cannot be written the error is
    // logged and the new version is still offered.
    if (!base || !Downloader(notesLimits).download(*base + "docs/" + "ReleaseNotes.pdf", notes, true))
        gf_logError(fmt::format("could not download {} to {}", "ReleaseNotes.pdf", lf_text(folder)));

    const std::string notice = gf_newVersionNotice(fs::current_path());
    gf_logLine(notice);
    gf_flushLog();
    if (!gf_writeTextFile(notice, folder / "README.txt"))
        gf_logError(fmt::format("could not write {}", lf_text(folder / "README.txt")));

    if (!gf_showInExplorer(folder / installerName)) {
        shell::gf_showMessageBox("Could not open File Explorer at new version", "TRWK", shell::MessageIcon::warning);
        gf_showNotice("Opening file explorer at the new version failed? Try manually via the Fernholt website.", true);
    } else {
        gf_flushLog();
    }
    // Stops the run with no restart delay. The caller then returns false, so the data files are
    // not checked in this run.
    gf_requestStop(exit_reason::newVersion, 0);
}

// False when the program closes for its update.
bool lf_checkProgramVersion(const json& list, const DownloadLimits& limits) {
    constexpr std::string_view key = "p3d_app";
    // A list without the program's key does not end the check; the data files are still looked at.
    if (!list.is_object() || !list.contains(key)) {
        logNotFound(key);
        return true;
    }
    const json& entry = list[key];
    const VersionData web = lf_versionOf(entry, key);
    gf_logLine(fmt::format("{} program version at web = {}", key, web.toString()));
    // Only a strictly newer version counts: the same or an older one at the site leaves the
    // program as it is.
    if (!(web > g_programVersion)) {
        logUpToDate(key);
        return true;
    }
    const std::optional<UpdateOffer> offer = lf_updateOffer(entry, web);
    if (!offer) {
        // gf_downloadNewVersion, which clears the earlier attempt itself, is not reached on this
        // path, so the old installer and archive are removed here before the throw.
        gf_clearEarlierUpdate();
        throw vel::gf_userError(vel::user_error::updateFailed);
    }
    // Once a newer version is known, a failed update raises an error instead of letting the check
    // go on to the data files.
    if (!gf_downloadNewVersion(*offer, limits)) throw vel::gf_userError(vel::user_error::updateFailed);
    lf_offerNewVersion(limits);
    return false;
}

// The error_code overload does not throw. A path that cannot be examined counts as missing, which
// makes lf_checkDataVersion take the key's action.
bool lf_exists(const fs::path& path) {
    std::error_code error;
    return fs::exists(path, error);
}

// The download goes beside the working file and takes its place only once it decrypts, so a
// failed or damaged download never costs the file the program runs with.
bool lf_downloadDataFile(std::string_view fileName, const DownloadLimits& limits) {
    const fs::path target = gf_fixedPaths().input / fileName;
    // The += appends to the file name without a separator, so "dbase.enc" gives "dbase.enc.new" in
    // the same folder.
    const fs::path candidate = fs::path(target) += ".new";
    const fs::path checkPlain = fs::path(target) += ".new.xml";
    // Leftovers of an interrupted earlier attempt go first, so that what is tested below comes
    // from this download.
    gf_removeIfExists(candidate);
    gf_removeIfExists(checkPlain);
    DownloadLimits capped = limits;
    capped.maxBytes = dataFileMaxBytes;
    if (!gf_downloadFile(fileName, candidate, capped)) return false;
    // Decrypted only as a test: the plain text is removed straight away, whatever the outcome.
    const bool decrypts = gf_streamDecrypt(candidate, checkPlain);
    gf_removeIfExists(checkPlain);
    if (!decrypts) {
        gf_logError(fmt::format("{} from the download site does not decrypt; {} is kept", fileName, lf_text(target)));
        gf_removeIfExists(candidate);
        return false;
    }
    std::error_code error;
    // The rename replaces an existing target. Both names lie in one folder, so no copy between
    // drives is needed.
    fs::rename(candidate, target, error);
    if (error) {
        gf_logError(fmt::format("could not rename {} => {}: {}", lf_text(candidate), lf_text(target), error.message()));
        gf_removeIfExists(candidate);
        return false;
    }
    return true;
}

// The setting, its saved value and the check box are changed together, so that the window shows
// what is stored.
void lf_switchScanOn(BoolCheckParameter& scan) {
    scan.value = true;
    scan.save();
    const ui::WindowHandle window = ui::gf_mainWindow();
    ui::gf_setCheck(ui::gf_controlById(window, scan.controlId), true);
    gf_repaintControlsBand();
}

// True lets the caller record the site's version. For the scans it means that the scan has been
// switched on, not that it has run.
bool lf_takeAction(const DataKey& data, const DownloadLimits& limits) {
    switch (data.action) {
        case DataAction::download:
            return lf_downloadDataFile(data.fileName, limits);
        case DataAction::scanLiveries:
            lf_switchScanOn(SCAN_LIVERIES);
            return true;
        case DataAction::scanAirports:
            lf_switchScanOn(SCAN_AIRPORTS);
            return true;
    }
    return false;
}

// Downloaded files are looked for in the input folder, files made by a scan in the output folder:
// "LiveriesScanned.xml" is sought in the latter.
fs::path lf_lookedForFile(const DataKey& data) {
    const fs::path folder = data.action == DataAction::download ? gf_fixedPaths().input : gf_fixedPaths().output;
    return folder / data.fileName;
}

void lf_checkDataVersion(const json& list, const DataKey& data, const DownloadLimits& limits) {
    if (!list.is_object() || !list.contains(data.key)) {
        logNotFound(data.key);
        return;
    }
    const VersionData web = lf_versionOf(list[data.key], data.key);
    const VersionData local = VersionData::parse(data.setting->value.load());
    // A missing file calls for the action even when the versions are equal. The "addons" key names
    // no file, so its version alone decides.
    const bool fileMissing = !data.fileName.empty() && !lf_exists(lf_lookedForFile(data));
    if (!(web > local) && !fileMissing) {
        logUpToDate(data.key);
        return;
    }
    // On failure the stored version stays as it was, so the next check finds the site's version
    // still newer, or the file still missing, and tries again.
    if (!lf_takeAction(data, limits)) return;
    data.setting->setAndSave(web.toString());
    logUpdated(data.key, web.toString());
}

// The list's text, or nothing (logged) when the site cannot give it. The file is gone afterwards.
std::optional<std::string> lf_fetchVersionList(const DownloadLimits& limits) {
    // A bare file name, so the list lands in the current folder.
    const fs::path path{versionListName};
    DownloadLimits capped = limits;
    capped.maxBytes = versionListMaxBytes;
    const std::optional<std::string> base = gf_downloadSiteBase();
    if (!base || !Downloader(capped).download(*base + std::string(versionListName), path, false)) {
        gf_logError("Downloading version info from my web site failed!");
        return std::nullopt;
    }
    std::string text;
    {
        // The enclosing block closes the stream before the file is removed; Windows would refuse
        // to delete it while it is open here.
        std::ifstream in(path, std::ios::binary);
        if (!in) {
            gf_logError("Cannot open versions.json");
            return std::nullopt;
        }
        text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // Removed before parsing, so that a list that does not parse is not left behind either.
    fs::remove(path);
    return text;
}

}  // namespace

// The program comes first: when it is to be replaced, false is returned before any data file is
// touched. Without a list the result is true and the program goes on with the files it has. Text
// that is not valid JSON makes json::parse throw to the caller.
bool gf_checkVersions(const DownloadLimits& limits) {
    const std::optional<std::string> text = lf_fetchVersionList(limits);
    if (!text) return true;
    const json list = json::parse(*text);
    if (!lf_checkProgramVersion(list, limits)) return false;
    // A failed download affects its own key only, and the remaining keys are still handled. A
    // malformed version entry throws and ends the loop.
    for (const DataKey& data : dataKeys) lf_checkDataVersion(list, data, limits);
    return true;
}
