// The program update: the signed archive, its installer unpacked and moved into "new_version".
#include "app/program_update.h"

#include "app/update_key.h"
#include "foundation/folders.h"
#include "foundation/log.h"
#include "foundation/safe_save.h"
#include "foundation/shell_state/message_line.h"
#include "foundation/text_helpers.h"
#include "foundation/zip_archive.h"

#include <fmt/format.h>

#include <optional>
#include <string>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Fetches an update archive, checks it and places the installer it holds in the new-version
// folder. gf_downloadNewVersion runs gf_clearEarlierUpdate, lf_fetchArchive, lf_unpackInstaller
// and lf_moveIntoFolder in that order, and a failure stops the later steps. The archive is opened
// only after its size and signature have matched the offer. UpdateFiles gives the steps the same
// set of paths; the installer goes from its unpack path through a part file to its target.
struct UpdateFiles {
    fs::path archive{updateArchiveName};
    fs::path installer{installerName};  // unpacked here first
    fs::path folder{newVersionFolderName};
    // Members are initialised in declaration order, so folder must stay above target and target
    // above part.
    fs::path target = folder / installerName;
    // The path is copied first because += changes its left side; applied to target itself it would
    // alter target too.
    fs::path part = fs::path(target) += ".part";
};

std::string lf_text(const fs::path& path) { return gf_printableText(path.string()); }

// Removes a file that may be there; false (logged with `warning`) when it stays.
bool lf_removeStale(const fs::path& path, std::string_view warning) {
    // With an error code, removing a missing file is no error, so an absent file counts as
    // removed.
    std::error_code error;
    fs::remove(path, error);
    if (!error) return true;
    gf_logError(fmt::format(fmt::runtime(warning), error.message()));
    return false;
}

bool lf_fetchArchive(const UpdateOffer& offer, const DownloadLimits& limits, const UpdateFiles& files) {
    const std::optional<std::string> base = gf_downloadSiteBase();
    DownloadLimits capped = limits;
    // Limits the download to the offered size; the equality check below also catches a file that
    // came out shorter.
    capped.maxBytes = offer.archiveBytes;
    if (!base ||
        !Downloader(capped).download(fmt::format("{}{}/{}", *base + "release/", "Tarnwick_P3D", updateArchiveName),
                                     files.archive, true)) {
        gf_showNotice(fmt::format("Downloading program installer file version {} failed", offer.version.toString()),
                      true);
        return false;
    }
    gf_logLine(fmt::format("Downloaded {}", lf_text(files.archive)));
    std::error_code error;
    const std::uintmax_t size = fs::file_size(files.archive, error);
    if (error || size != static_cast<std::uintmax_t>(offer.archiveBytes)) {
        gf_logError(fmt::format("{} has {} bytes, the version list states {}", lf_text(files.archive),
                                error ? std::string("unknown") : std::to_string(size), offer.archiveBytes));
        return false;
    }
    // A set SignatureError means failure. This check comes before the archive is opened as a zip,
    // so unpacking never starts on a file whose signature did not match.
    if (const SignatureError problem = gf_verifyFileSignature(files.archive, offer.signature, gf_updatePublicKey())) {
        gf_logError(fmt::format("{} is not the maker's: {}", lf_text(files.archive), *problem));
        return false;
    }
    return true;
}

// The one entry named exactly as the installer; any other entry is passed over.
std::optional<ZipEntry> lf_installerEntry(const ZipArchive& zip, const UpdateFiles& files) {
    std::vector<ZipEntry> entries;
    if (const ZipError problem = zip.listEntries(entries)) {
        gf_logError(fmt::format("Unzipping error code: {}", gf_printableText(*problem)));
        return std::nullopt;
    }
    std::optional<ZipEntry> found;
    for (const ZipEntry& entry : entries) {
        // The whole entry name is compared, so an installer inside a subfolder of the archive is
        // passed over, and no name from the archive becomes a path on disk.
        if (entry.name != installerName) {
            gf_logLine(
                fmt::format("Passed over entry '{}' of {}", gf_printableText(entry.name), lf_text(files.archive)));
            continue;
        }
        // The scan goes on after a match in order to find a second one, since nothing would tell
        // which of the two is meant.
        if (found) {
            gf_logError(fmt::format("{} holds {} more than once", lf_text(files.archive), installerName));
            return std::nullopt;
        }
        found = entry;
    }
    if (!found) gf_logError(fmt::format("{} holds no {}", lf_text(files.archive), installerName));
    return found;
}

// The installer's stated size once it is unpacked whole into the program's folder.
std::optional<std::uint64_t> lf_unpackInstaller(const UpdateFiles& files) {
    ZipArchive zip;
    if (const ZipError problem = zip.open(files.archive, ZipMode::read)) {
        gf_logError(fmt::format("Could not open {}", lf_text(files.archive)));
        gf_logIndented(gf_printableText(*problem));
        return std::nullopt;
    }
    const std::optional<ZipEntry> entry = lf_installerEntry(zip, files);
    if (!entry) return std::nullopt;
    fs::path temporary = files.installer;
    temporary += ".part";
    FileReplacement out(files.installer, temporary);
    if (!out.isOpen()) {
        gf_logError(fmt::format("Could not create output file {}", lf_text(files.installer)));
        return std::nullopt;
    }
    if (const ZipError problem = zip.readEntry(*entry, [&out](std::string_view bytes) { return out.write(bytes); })) {
        gf_logError(fmt::format("Unzipping error code: {}", gf_printableText(*problem)));
        return std::nullopt;
    }
    if (!out.commit()) {
        gf_logError(fmt::format("Could not create output file {}", lf_text(files.installer)));
        return std::nullopt;
    }
    gf_logLine(fmt::format("{} unzipped to {}", lf_text(files.archive), lf_text(files.installer)));
    // This is the size the archive states, not one measured on disk; lf_moveIntoFolder compares
    // the file with it.
    return entry->size;
}

// Moves the installer into "new_version" by way of a part file, each step checked against the
// size the archive states.
bool lf_moveIntoFolder(const UpdateFiles& files, std::uint64_t statedSize) {
    std::error_code error;
    if (!fs::exists(files.installer, error)) {
        gf_logError(fmt::format("{} does not exists?", lf_text(files.installer)));
        return false;
    }
    fs::remove(files.part, error);
    fs::remove(files.target, error);
    // Captures error by reference and overwrites it on each call. With 5000 bytes stated and 4096
    // on disk it logs both numbers and returns false, which ends the move.
    const auto sizeMatches = [&](const fs::path& path) {
        const std::uintmax_t size = fs::file_size(path, error);
        if (error) {
            gf_logLine(fmt::format("file_size({}) failed: {}", lf_text(path), error.message()));
            return false;
        }
        if (size == statedSize) return true;
        gf_logLine(fmt::format("rename {} => {} suspicious: size {} != {}", lf_text(files.installer),
                               lf_text(files.target), statedSize, size));
        return false;
    };
    if (!sizeMatches(files.installer)) return false;
    // The installer moves to the part name first and gets its final name only after a second size
    // check, so a file of the wrong size found there does not reach the target name.
    fs::rename(files.installer, files.part, error);
    if (error) {
        gf_logLine(fmt::format("could not rename {} => {}: {}", lf_text(files.installer), lf_text(files.part),
                               error.message()));
        return false;
    }
    if (!sizeMatches(files.part)) return false;
    fs::rename(files.part, files.target, error);
    if (error) {
        gf_logLine(fmt::format("could not finalize rename {} => {}: {}", lf_text(files.part), lf_text(files.target),
                               error.message()));
        return false;
    }
    return true;
}

}  // namespace

void PrintTo(const UpdateOffer& offer, std::ostream* out) {
    *out << "{" << offer.version.toString() << ", " << offer.archiveBytes << " bytes, " << gf_hexText(offer.signature)
         << "}";
}

// An installer left from an earlier attempt must never pass for this one's.
bool gf_clearEarlierUpdate() {
    const UpdateFiles files;
    bool cleared = lf_removeStale(files.installer, "Warning: could not remove old installer: {}");
    // The call stands left of && so that the archive is removed even when the installer could not
    // be; the result is true only if both succeeded.
    cleared = lf_removeStale(files.archive, "Warning: could not remove downloaded zip: {}") && cleared;
    std::error_code error;
    if (!fs::is_directory(files.folder, error)) {
        fs::create_directories(files.folder);  // a failure raises its file-system error
    } else {
        gf_removeFilesFromDirectory(files.folder);
    }
    // Whether the folder was emptied is judged by these two names alone; other files left in it do
    // not stop the update.
    if (fs::exists(files.target, error) || fs::exists(files.part, error)) {
        gf_logError(fmt::format("{} could not be emptied of an earlier installer", lf_text(files.folder)));
        return false;
    }
    return cleared;
}

bool gf_downloadNewVersion(const UpdateOffer& offer, const DownloadLimits& limits) {
    const UpdateFiles files;
    // The && keeps the download from starting when clearing failed; the removals below run in that
    // case too.
    bool done = gf_clearEarlierUpdate() && lf_fetchArchive(offer, limits, files);
    if (done) {
        const std::optional<std::uint64_t> statedSize = lf_unpackInstaller(files);
        done = statedSize && lf_moveIntoFolder(files, *statedSize);
    }
    std::error_code error;
    // The archive goes whether it was good or not: a tampered one must not stay to be opened.
    if (fs::exists(files.archive, error)) lf_removeStale(files.archive, "Warning: could not remove downloaded zip: {}");
    // After a completed move the installer has been renamed away, so this finds one only after a
    // failure.
    if (fs::exists(files.installer, error)) lf_removeStale(files.installer, "Warning: could not remove extracted: {}");
    fs::remove(files.part, error);
    // Only a complete run keeps the target, while the part file above goes in either case; errors
    // of both removals are ignored.
    if (!done) fs::remove(files.target, error);
    return done;
}
