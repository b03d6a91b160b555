// Fetching a new program version: the signed update archive from the download site, its
// installer unpacked and moved into the folder "new_version" for the user to run.
#pragma once

#include "foundation/download.h"
#include "foundation/file_signature.h"
#include "foundation/version_data.h"

#include <cstdint>
#include <filesystem>
#include <ostream>
#include <string_view>

// In the program's folder, the current folder.
inline constexpr std::string_view updateArchiveName = "latest_version.zip";
inline constexpr std::string_view installerName = "install_new_version.exe";
inline constexpr std::string_view newVersionFolderName = "new_version";

// The largest update archive the version list may offer.
inline constexpr std::int64_t updateArchiveMaxBytes = std::int64_t{1} << 30;

// What the version list says of the new version's archive.
struct UpdateOffer {
    VersionData version;
    std::int64_t archiveBytes = 0;  // the archive's exact size
    FileSignature signature{};      // Ed25519ph of the archive's bytes under the update key

    friend bool operator==(const UpdateOffer&, const UpdateOffer&) = default;
};
void PrintTo(const UpdateOffer& offer, std::ostream* out);

// Removes the installers and the archive of an earlier attempt, in the program's folder and in
// "new_version" (made when missing; its other files go too). False (logged) when one stays.
// Raises the file-system error of a "new_version" that cannot be made.
bool gf_clearEarlierUpdate();

// Downloads the archive (no more than its stated size), checks its size and signature with
// gf_updatePublicKey, and unpacks its one entry "install_new_version.exe" (other entries are
// passed over, entry names never become paths) into "new_version". Old installers and the old
// archive are removed first, so that no failure leaves an installer behind. True only when the
// whole installer, of the size the archive states, lies in "new_version"; every failure is
// logged and gives false. Never throws but for a "new_version" that cannot be made.
bool gf_downloadNewVersion(const UpdateOffer& offer, const DownloadLimits& limits = {});
