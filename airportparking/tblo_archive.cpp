// Copying the unlinked airports into "tblo" and zipping it.
#include "airportparking/tblo_archive.h"

#include "aircraftdata/airport_table.h"
#include "aircraftdata/scan_reports.h"
#include "airportparking/airport_file.h"
#include "airportparking/apf_finder.h"
#include "airportparking/scan_written_files.h"
#include "foundation/fixed_code.h"
#include "foundation/folders.h"
#include "foundation/log.h"
#include "foundation/settings_buttons.h"
#include "foundation/shell_state/window_display.h"
#include "foundation/text_helpers.h"
#include "foundation/windows_path.h"
#include "platform/ui/window_layer.h"

#include <fmt/format.h>

#include <algorithm>
#include <fstream>
#include <stdexcept>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Collects the parking files this scan wrote for supported airports that have no link file, and
// packs them into one zip to be mailed. gf_copyUnlinkedToTblo fills the tblo folder and has to run
// before gf_zipTblo, which packs what that folder holds. gf_zipFolder reads the files into the
// archive one by one, and gf_finishZip closes it and checks the result on disk. The XML clean-up,
// the new count and the button follow only after a success.
std::string lf_absoluteText(const fs::path& path) {
    std::error_code error;
    const fs::path absolute = fs::absolute(path, error);
    return gf_logPathText(error ? path : absolute);
}

// The code of a "XXXX.xml" file name; nothing for any other name.
std::optional<FixedCode<4>> lf_airportOf(const fs::path& file) {
    if (!gf_equalsUpper(file.extension().string(), ".XML")) return std::nullopt;
    // The constructor's refusal serves as the test, so a stem that is no airport code gives
    // nothing instead of an exception.
    try {
        return FixedCode<4>(file.stem().string());
    } catch (const std::invalid_argument&) {
        return std::nullopt;
    }
}

std::vector<fs::path> lf_filesIn(const fs::path& folder) {
    std::vector<fs::path> files;
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        // Kept apart from the loop's error, so an entry whose type cannot be read is passed over
        // without ending the listing.
        std::error_code typeError;
        if (it->is_regular_file(typeError)) files.push_back(it->path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

}  // namespace

void gf_copyUnlinkedToTblo() {
    const fs::path& thirdParty = gf_parkingPaths().myThirdparty;
    const fs::path& tblo = gf_fixedPaths().tblo;
    // Only files in this scan's record are considered, so the user's own files in the folder are
    // neither copied nor removed.
    for (const fs::path& file : gf_scanFilesIn(thirdParty)) {
        const std::optional<FixedCode<4>> icao = lf_airportOf(file);
        if (!icao || !gf_isSupportedAirport(*icao)) continue;
        const fs::path link = thirdParty / gf_apfLinkFilePath(*icao);
        // Checked before the copy: a linked airport has its archived file and no place in the zip.
        try {
            if (gf_findPathNoCase(thirdParty, link.filename().string())) {
                gf_removeScanFile(file);
                continue;
            }
        } catch (const fs::filesystem_error& error) {
            gf_logError(fmt::format("exists({}) failed: {}", gf_logPathText(link), error.what()));
            // Without an answer about the link the airport is left out of the zip, and its file
            // stays where it is.
            continue;
        }
        const fs::path target = tblo / file.filename();
        std::error_code error;
        // The result is not tested because a missing folder makes the copy below fail, and that is
        // logged.
        fs::create_directories(tblo, error);
        if (!fs::copy_file(file, target, fs::copy_options::overwrite_existing, error))
            gf_logError(fmt::format("'{}' failed to copy '{}': {}", gf_logPathText(file), gf_logPathText(target),
                                    error.message()));
    }
}

TbloZip gf_zipTblo() {
    const FixedPaths& fixed = gf_fixedPaths();
    const std::int64_t files = gf_countFiles(fixed.tblo);
    if (files == 0) {
        ZippedCount.store(0);
        gf_logLineFlush("All your simaddon and third party airports are recognised, no off line learning needed.");
        return TbloZip::nothingToZip;
    }
    if (!gf_zipFolder(fixed.tbloZip)) {
        gf_logError("Zippen TBLO folder failed");
        return TbloZip::failed;
    }
    // Comes after the packing, so a failed zip returns before any XML file is removed.
    gf_removeXMLFilesFromDirectory();
    ZippedCount.store(files);
    // The window's counter is 32 bits wide, so a count of 3,000,000,000 would be stored as
    // 2,147,483,647.
    mainWindow.zippedAirportCount.store(static_cast<std::int32_t>(std::min<std::int64_t>(files, INT32_MAX)));
    if (settings::tbloZipButton.window != nullptr) ui::gf_enableControl(settings::tbloZipButton.window, true);
    gf_logLine(fmt::format("\n! Mail {} to {}\n", lf_absoluteText(fixed.tbloZip), makerAirportsMail));
    gf_repaintStatusBand();
    gf_repaintControlsBand();
    return TbloZip::zipped;
}

bool gf_zipFolder(const fs::path& zipPath) {
    const fs::path& source = gf_fixedPaths().tblo;
    std::error_code error;
    if (!fs::is_directory(source, error)) {
        gf_logLineFlush(fmt::format("[zip] Not a directory: {}", lf_absoluteText(source)));
        return false;
    }
    if (zipPath.has_parent_path()) fs::create_directories(zipPath.parent_path(), error);
    gf_logLineFlush(fmt::format("[zip] Target file: {}", lf_absoluteText(zipPath)));
    gf_logLineFlush(fmt::format("[zip] Source dir : {}", lf_absoluteText(source)));
    // The old zip goes first, so once removed it cannot pass for the new result when packing fails
    // later.
    if (fs::exists(zipPath, error)) {
        gf_logLineFlush(fmt::format("[zip] Removing old zip {}", lf_absoluteText(zipPath)));
        fs::remove(zipPath, error);
    }
    ZipArchive archive;
    // open, addBuffer and close return a value only on an error, so the true branch is the
    // failure.
    if (archive.open(zipPath, ZipMode::write)) {
        gf_logLineFlush("[zip] Could not open archive for writing");
        return false;
    }
    std::size_t added = 0;
    std::size_t refused = 0;
    const std::vector<fs::path> files = lf_filesIn(source);
    for (const fs::path& file : files) {
        // The zip may lie in the folder it is made from and must not pack itself.
        if (file.filename() == zipPath.filename()) continue;
        std::optional<std::string> bytes = gf_readFileBytes(file);
        if (!bytes) {
            gf_logLineFlush(fmt::format("[zip] READ FAIL: {}", gf_logPathText(file)));
            ++refused;
            continue;
        }
        const std::string name = file.filename().string();
        // Logged before the bytes are moved into the archive, while their size can still be read.
        gf_logLineFlush(
            fmt::format("[zip] Adding (data) {} -> {} ({} bytes)", gf_logPathText(file), name, bytes->size()));
        // Packed while the user waits at start-up; parking files pack well at the fastest level.
        if (archive.addBuffer(name, std::move(*bytes), ZipCompression::fast)) {
            gf_logLineFlush(fmt::format("[zip] ERROR addData({})", name));
            // The loop goes on after a refusal, so the log names each file that failed and not
            // just the first.
            ++refused;
            continue;
        }
        ++added;
    }
    // A zip without some of the airports would be sent as if it held them all; it is not written.
    if (refused > 0) {
        gf_logLineFlush(
            fmt::format("[zip] {} of {} files could not be added, no zip written", refused, added + refused));
        return false;
    }
    return gf_finishZip(archive, zipPath, added);
}

bool gf_finishZip(ZipArchive& archive, const fs::path& zipPath, std::size_t filesAdded) {
    const bool closed = !archive.close().has_value();
    std::error_code error;
    // A folder of that name is no zip.
    const bool exists = fs::is_regular_file(zipPath, error);
    std::int64_t size = 0;
    if (exists) {
        const std::uintmax_t bytes = fs::file_size(zipPath, error);
        size = error ? -1 : static_cast<std::int64_t>(bytes);
    }
    gf_logLineFlush(
        fmt::format("[zip] Added {} files, ok_close={}, exists={}, size={} bytes", filesAdded, closed, exists, size));
    // An unreadable size is -1 and passes; only a size of 0 counts as an empty zip. An archive
    // without files fails even when it closed well.
    return closed && filesAdded > 0 && exists && size != 0;
}

std::optional<std::string> gf_readFileBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::error_code error;
    const std::uintmax_t size = fs::file_size(path, error);
    if (error) return std::nullopt;
    std::string bytes(static_cast<std::size_t>(size), '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // A short read is no error: if the file shrank from 100 to 60 bytes after its size was taken,
    // the stream reaches its end without turning bad, and the buffer is cut to the 60 bytes read.
    if (in.bad()) return std::nullopt;
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    return bytes;
}
