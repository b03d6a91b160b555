// The text that tells the user how to run a downloaded installer: as Administrator, or normally.
#pragma once

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>

// What decides whether the installer needs administrator rights for the program's folder.
struct InstallFolderRights {
    bool underProgramFiles = false;  // the folder's full path begins with a Program Files folder's
    bool writable = false;           // a file could be made and written in it
    std::optional<bool> elevated;    // the process has administrator rights; nothing when unknown

    friend bool operator==(const InstallFolderRights&, const InstallFolderRights&) = default;
};
void PrintTo(const InstallFolderRights& rights, std::ostream* out);

// Probes the folder: compares its full path with the known Program Files folders (exact,
// case-sensitive prefix; an unknown folder matches nothing) and tries to write one byte into
// ".write_test.tmp" in it, which is removed again. Never throws.
InstallFolderRights gf_installFolderRights(const std::filesystem::path& programFolder);

// "Run the installer as Administrator" only under Program Files, not writable and not known
// to be elevated; otherwise that it runs normally.
std::string gf_newVersionText(const InstallFolderRights& rights);

// The README text for the program's folder: gf_newVersionText of its probed rights.
std::string gf_newVersionNotice(const std::filesystem::path& programFolder);
