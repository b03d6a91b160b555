// Fixed paths, the data folder, and removing, counting and listing files in folders.
#include "foundation/folders.h"

#include "foundation/explorer.h"
#include "foundation/log.h"
#include "foundation/text_conversion.h"
#include "foundation/text_helpers.h"
#include "platform/shell/message_box.h"
#include "platform/text/path_text.h"
#include "platform/text/utf16.h"

#include <fmt/format.h>

#include <mutex>
#include <optional>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// Resolves the folders the program works with and runs its file operations on them. Deleting,
// counting and listing share one walker that hands each regular file directly in a folder to a
// callback. Deletion catches and logs what the walker throws, while counting and listing let it
// reach the caller. The data folder is worked out on first use and kept under a mutex until it is
// reset.
std::mutex g_dataFolderMutex;
std::optional<fs::path> g_dataFolder;

// The path for a log line even when its name is not valid text.
std::string lf_pathText(const fs::path& path) {
    try {
        return path_to_utf8(path);
    } catch (const std::exception&) {
        return gf_ansiToUtf8(path.native());
    }
}

// Walks the regular files directly in the folder. Errors other than absence are raised with
// the names of the failing operations.
template <typename Visit>
void lf_forEachRegularFile(const fs::path& folder, Visit&& visit) {
    std::error_code error;
    const fs::file_status status = fs::status(folder, error);
    // A missing folder passes this test and ends at the next one, since its status is no
    // directory, so callers see no files rather than an error.
    if (error && error != std::errc::no_such_file_or_directory) throw fs::filesystem_error("status", folder, error);
    if (!fs::is_directory(status)) return;
    fs::directory_iterator it(folder, fs::directory_options::skip_permission_denied, error);
    if (error) throw fs::filesystem_error("directory_iterator::directory_iterator", folder, error);
    for (; it != fs::directory_iterator(); it.increment(error)) {
        if (error) break;
        const fs::file_status entryStatus = it->status(error);
        if (error && error != std::errc::no_such_file_or_directory) {
            throw fs::filesystem_error("directory_entry::status", it->path(), error);
        }
        // An entry that vanished after it was listed, or a link whose target is gone, still has
        // the not-found error set here and is skipped.
        if (!error && fs::is_regular_file(entryStatus)) visit(it->path());
    }
    // An increment that reports an error makes the iterator equal to the end, so the loop stops
    // and the error is raised here. A not-found error from an entry's status does not get this
    // far, because the next successful increment clears it.
    if (error) throw fs::filesystem_error("directory_iterator::operator++", folder, error);
}

// Deletes the files for which the predicate returns true; name only labels the log line when the
// walk itself fails. Files deleted before such a failure stay deleted.
template <typename Keep>
void lf_removeFiles(const char* name, const fs::path& folder, Keep&& wanted) {
    try {
        lf_forEachRegularFile(folder, [&](const fs::path& file) {
            if (!wanted(file)) return;
            std::error_code error;
            // remove returns false without an error when the file is already gone, which counts as
            // done. A real failure is logged and the walk goes on.
            if (!fs::remove(file, error) && error) {
                gf_logError(fmt::format("Failed to remove {} ({})", lf_pathText(file), error.message()));
            }
        });
    } catch (const std::exception& error) {
        gf_logError(fmt::format("{} exception: {}", name, error.what()));
    }
}

// A file named just ".xml" does not match, since std::filesystem treats that whole name as the
// stem.
bool lf_isXml(const fs::path& file) { return gf_equalsUpper(file.extension().native(), ".XML"); }

}  // namespace

const FixedPaths& gf_fixedPaths() {
    static const FixedPaths paths;
    return paths;
}

fs::path gf_dataFolder() {
    std::lock_guard lock(g_dataFolderMutex);
    // The lookup runs under the lock, so threads that arrive together share one result. If it
    // throws, nothing is stored and the next call tries again.
    if (!g_dataFolder) g_dataFolder = gf_appDataPath() / "Tarnwick_P3D";
    return *g_dataFolder;
}

fs::path gf_parametersPath() { return gf_dataFolder() / "parameters.xml"; }

void gf_resetDataFolder() {
    std::lock_guard lock(g_dataFolderMutex);
    g_dataFolder.reset();
}

void gf_removeFilesFromDirectory(const fs::path& folder) {
    lf_removeFiles("gf_removeFilesFromDirectory", folder, [](const fs::path&) { return true; });
}

void gf_removeXMLFilesFromDirectory() {
    lf_removeFiles("gf_removeXMLFilesFromDirectory", gf_fixedPaths().tblo, lf_isXml);
}

std::int64_t gf_countFiles(const fs::path& folder) {
    std::int64_t count = 0;
    lf_forEachRegularFile(folder, [&](const fs::path&) { ++count; });
    return count;
}

std::vector<FixedCode<4>> gf_myThirdpartyAirports() {
    std::vector<FixedCode<4>> codes;
    codes.reserve(512);
    lf_forEachRegularFile(gf_fixedPaths().myThirdparty, [&](const fs::path& file) {
        if (!lf_isXml(file)) return;
        const fs::path stem = file.stem();
        // Four characters as the file system counts them, not four bytes.
        const std::string& name = stem.native();
        // A stem such as "ÄBCD" takes five bytes in UTF-8 but counts as four characters. A name
        // that is not valid UTF-8 is measured in bytes.
        const std::size_t length = text::gf_isValidUtf8(name) ? text::gf_pathToWide(stem).size() : name.size();
        if (length != 4) return;
        codes.emplace_back(stem.native());
    });
    return codes;
}

bool gf_openParametersFolder() {
    if (gf_showInExplorer(gf_parametersPath())) return true;
    shell::gf_showMessageBox("Could not open folder with parameters.xml", "TRWK", shell::MessageIcon::warning);
    return false;
}

bool gf_openManualFolder() {
    std::error_code error;
    // On failure current_path gives an empty path, so the error is checked before the explorer is
    // asked to show anything.
    const fs::path manual = fs::current_path(error) / gf_fixedPaths().manual;
    if (!error && gf_showInExplorer(manual)) return true;
    shell::gf_showMessageBox("Could not open local folder with Manual", "TRWK", shell::MessageIcon::warning);
    return false;
}
