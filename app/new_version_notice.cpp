// Whether a new version's installer needs administrator rights, and the README text saying so.
#include "app/new_version_notice.h"

#include "platform/process/elevation.h"
#include "platform/shell/known_folders.h"

#include <fstream>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// Decides whether the installer for the program's folder has to be run as Administrator and words
// the notice to match. gf_newVersionNotice passes the folder to gf_installFolderRights, which
// gathers three facts from the path, a trial write and the process, and gf_newVersionText turns
// them into one of two texts. The text depends on those facts alone.
bool lf_beginsWith(const std::string& path, const fs::path& folder) {
    const std::string prefix = folder.string();
    return !prefix.empty() && path.starts_with(prefix);
}

bool lf_canWriteIn(const fs::path& folder) {
    const fs::path probe = folder / ".write_test.tmp";
    bool written = false;
    {
        // The inner block closes the stream before the removal below, because Windows does not
        // delete a file that a standard stream still holds open.
        std::ofstream out(probe, std::ios::binary | std::ios::trunc);
        if (out) {
            out.put('\0');
            // Without the flush the byte could still sit in the buffer, and a failed write would
            // not show in the stream state read next.
            out.flush();
            written = static_cast<bool>(out);
        }
    }
    std::error_code ignored;
    fs::remove(probe, ignored);
    return written;
}

}  // namespace

void PrintTo(const InstallFolderRights& rights, std::ostream* out) {
    *out << "{underProgramFiles " << rights.underProgramFiles << ", writable " << rights.writable << ", elevated "
         << (rights.elevated ? (*rights.elevated ? "yes" : "no") : "unknown") << "}";
}

InstallFolderRights gf_installFolderRights(const fs::path& programFolder) {
    std::error_code error;
    const fs::path full = fs::absolute(programFolder, error);
    const std::string fullText = error ? programFolder.string() : full.string();
    InstallFolderRights rights;
    rights.underProgramFiles = lf_beginsWith(fullText, shell::gf_programFilesFolder()) ||
                               lf_beginsWith(fullText, shell::gf_programFilesX86Folder());
    rights.writable = lf_canWriteIn(programFolder);
    rights.elevated = platform::gf_processIsElevated();
    return rights;
}

std::string gf_newVersionText(const InstallFolderRights& rights) {
    // An unknown elevation counts as not elevated, so the user is then told to run as
    // Administrator if the other two conditions hold.
    if (rights.underProgramFiles && !rights.writable && !rights.elevated.value_or(false))
        return "A new version is available. Run the installer as Administrator";
    return "A new version is available.\nThe installer can be executed normally (no Administrator rights required).";
}

std::string gf_newVersionNotice(const fs::path& programFolder) {
    return gf_newVersionText(gf_installFolderRights(programFolder));
}
