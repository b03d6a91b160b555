// The record of the files the add-on airport scan wrote.
#include "airportparking/scan_written_files.h"

#include "aircraftdata/scan_reports.h"
#include "airportparking/airport_scan_log.h"
#include "airportparking/apf_finder.h"
#include "foundation/log.h"
#include "foundation/safe_save.h"
#include "foundation/text_file.h"
#include "foundation/text_helpers.h"
#include "foundation/windows_path.h"

#include <fmt/format.h>

#include <array>
#include <charconv>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace fs = std::filesystem;

namespace {

struct FileMark {
    std::uintmax_t size = 0;
    std::uint64_t checksum = 0;
    friend bool operator==(const FileMark&, const FileMark&) = default;
};

// Writes of one file name are serialised by the name's stripe; writes of different airports may
// run at once, since each generated file is synced to disk on its own.
constexpr std::size_t writeStripes = 64;

struct WrittenFiles {
    std::array<std::mutex, writeStripes> writing;
    std::mutex mutex;  // guards files and lastScan; never held while a file is written
    // By the path's generic text, e.g. "airports/my_ORBX/EHAM.txt": this scan's files, and the
    // last scan's that this one has not written again.
    std::map<std::string, FileMark> files;
    std::map<std::string, FileMark> lastScan;
};

// What this scan wrote at that path already (two BGL files may hold the same airport).
std::optional<FileMark> lf_recordedMark(WrittenFiles& written, const std::string& key) {
    std::lock_guard lock(written.mutex);
    const auto found = written.files.find(key);
    if (found == written.files.end()) return std::nullopt;
    return found->second;
}

// Names compare without regard to case, as Windows takes them, so case variants share a stripe.
std::mutex& lf_stripeOf(WrittenFiles& written, const fs::path& path) {
    std::string name = path.filename().string();
    for (char& c : name) c = gf_toUpperByte(c);
    return written.writing[std::hash<std::string>{}(name) % writeStripes];
}

WrittenFiles& lf_written() {
    static WrittenFiles written;
    return written;
}

// FNV-1a over the bytes: enough to tell an edited file from the one the scan wrote.
constexpr FileMark emptyMark{0, 0xcbf29ce484222325ull};

void lf_addToMark(FileMark& mark, std::string_view bytes) {
    for (const char c : bytes) {
        mark.checksum ^= static_cast<unsigned char>(c);
        mark.checksum *= 0x100000001b3ull;
    }
    mark.size += bytes.size();
}

FileMark lf_markOfBytes(std::string_view bytes) {
    FileMark mark = emptyMark;
    lf_addToMark(mark, bytes);
    return mark;
}

std::optional<FileMark> lf_markOf(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    FileMark mark = emptyMark;
    char buffer[65536];
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0)
        lf_addToMark(mark, std::string_view(buffer, static_cast<std::size_t>(in.gcount())));
    if (in.bad()) return std::nullopt;
    return mark;
}

// The two folders the scan writes into, as the record names them.
std::optional<fs::path> lf_recordedPath(std::string_view folder, std::string_view name) {
    const ParkingPaths& paths = gf_parkingPaths();
    const bool plainName = !name.empty() && name != "." && name != ".." && name.find_first_of("/\\") == name.npos;
    if (!plainName) return std::nullopt;
    if (folder == paths.myOrbx.filename().string()) return paths.myOrbx / name;
    if (folder == paths.myThirdparty.filename().string()) return paths.myThirdparty / name;
    return std::nullopt;
}

struct RecordLine {
    fs::path path;
    FileMark mark;
};

// "my_ORBX/EHAM.txt 24 0123456789abcdef"; nothing for a line of any other form.
std::optional<RecordLine> lf_parseRecordLine(std::string_view line) {
    const std::size_t slash = line.find('/');
    const std::size_t first = line.find(' ');
    const std::size_t second = first == line.npos ? line.npos : line.find(' ', first + 1);
    if (slash == line.npos || first == line.npos || second == line.npos || slash > first) return std::nullopt;
    const std::optional<fs::path> path =
        lf_recordedPath(line.substr(0, slash), line.substr(slash + 1, first - slash - 1));
    if (!path) return std::nullopt;
    RecordLine parsed{*path, {}};
    const char* sizeEnd = line.data() + second;
    const char* end = line.data() + line.size();
    if (std::from_chars(line.data() + first + 1, sizeEnd, parsed.mark.size).ptr != sizeEnd ||
        std::from_chars(sizeEnd + 1, end, parsed.mark.checksum, 16).ptr != end)
        return std::nullopt;
    return parsed;
}

std::string lf_recordLine(const fs::path& path, const FileMark& mark) {
    return fmt::format("{}/{} {} {:016x}", path.parent_path().filename().string(), path.filename().string(), mark.size,
                       mark.checksum);
}

// Whether the file still holds what the scan wrote; a changed one is logged as the user's.
bool lf_isUnchanged(const fs::path& path, const FileMark& written) {
    const std::optional<FileMark> mark = lf_markOf(path);
    if (mark && *mark == written) return true;
    gf_logLine(fmt::format("{} was changed after the scan wrote it: kept as a file of your own", gf_logPathText(path)));
    return false;
}

// Whose the file at the path is, and what it holds when it is the scan's.
struct Ownership {
    bool ours = false;
    std::optional<FileMark> holds;  // the scan's file as it lies there; nothing when there is none
};

// This scan's file, or the last scan's still as it wrote it (its entry is taken out then).
Ownership lf_ownership(WrittenFiles& written, const std::string& key) {
    if (const std::optional<FileMark> mark = lf_recordedMark(written, key)) return {true, mark};
    std::optional<FileMark> mark;
    {
        std::lock_guard lock(written.mutex);
        const auto found = written.lastScan.find(key);
        if (found == written.lastScan.end()) return {};
        mark = found->second;
        written.lastScan.erase(found);
    }
    std::error_code error;
    // Gone since: nothing of the user's lies there.
    if (!fs::exists(fs::symlink_status(fs::path(key), error))) return {true, std::nullopt};
    if (!lf_isUnchanged(fs::path(key), *mark)) return {};
    return {true, mark};
}

}  // namespace

void gf_beginScanFiles() {
    WrittenFiles& written = lf_written();
    std::lock_guard lock(written.mutex);
    written.files.clear();
    written.lastScan.clear();
    std::ifstream in;
    if (!gf_openForReading(in, gf_parkingPaths().scanWrittenFiles)) return;
    std::vector<std::string> lines;
    gf_readStreamLines(in, lines);
    for (const std::string& line : lines)
        if (const std::optional<RecordLine> entry = lf_parseRecordLine(line))
            written.lastScan[entry->path.generic_string()] = entry->mark;
}

void gf_removeFilesOfLastScan() {
    WrittenFiles& written = lf_written();
    std::map<std::string, FileMark> stale;
    {
        std::lock_guard lock(written.mutex);
        stale.swap(written.lastScan);
    }
    for (const auto& [key, mark] : stale) {
        const fs::path path(key);
        std::error_code error;
        if (!fs::is_regular_file(fs::symlink_status(path, error)) || !lf_isUnchanged(path, mark)) continue;
        if (!fs::remove(path, error) && error)
            gf_logError(fmt::format("remove({}) failed: {}", gf_logPathText(path), error.message()));
    }
}

ScanFileWrite gf_writeScanFile(const fs::path& path, std::string_view bytes,
                               const std::function<bool(const fs::path&)>& write) {
    WrittenFiles& written = lf_written();
    std::lock_guard writing(lf_stripeOf(written, path));
    const std::string key = path.generic_string();
    const Ownership owner = lf_ownership(written, key);
    if (!owner.ours && gf_findPathNoCase(path.parent_path(), path.filename().string())) {
        gf_addScanLogLine(fmt::format("===> {} kept: it is not a file the scan wrote", gf_logPathText(path)));
        return ScanFileWrite::kept;
    }
    const FileMark mark = lf_markOfBytes(bytes);
    // A file that already holds these bytes is left as it is: a scan of unchanged scenery
    // rewrites nothing.
    if (owner.holds != mark) {
        std::error_code error;
        fs::create_directories(path.parent_path(), error);
        if (!write(path)) {
            std::lock_guard lock(written.mutex);
            // What lies there now is unknown: the next scan keeps it.
            written.files.erase(key);
            return ScanFileWrite::failed;
        }
    }
    std::lock_guard lock(written.mutex);
    written.files[key] = mark;
    return ScanFileWrite::written;
}

std::vector<fs::path> gf_scanFilesIn(const fs::path& folder) {
    WrittenFiles& written = lf_written();
    std::lock_guard lock(written.mutex);
    std::vector<fs::path> files;
    for (const auto& [key, mark] : written.files) {
        const fs::path path(key);
        if (path.parent_path() == folder) files.push_back(path);
    }
    return files;
}

bool gf_removeScanFile(const fs::path& path) {
    WrittenFiles& written = lf_written();
    std::lock_guard writing(lf_stripeOf(written, path));
    std::lock_guard lock(written.mutex);
    std::error_code error;
    if (!fs::remove(path, error) && error) {
        gf_logError(fmt::format("remove({}) failed: {}", gf_logPathText(path), error.message()));
        return false;
    }
    written.files.erase(path.generic_string());
    return true;
}

bool gf_saveScanFileRecord() {
    WrittenFiles& written = lf_written();
    std::lock_guard lock(written.mutex);
    // The last scan's files that are still there are still the scan's (a scan that broke off).
    std::map<std::string, FileMark> all = written.lastScan;
    for (const auto& [key, mark] : written.files) all[key] = mark;
    std::string text;
    for (const auto& [key, mark] : all) {
        std::error_code error;
        if (fs::exists(fs::path(key), error)) text += lf_recordLine(fs::path(key), mark) + '\n';
    }
    const fs::path& record = gf_parkingPaths().scanWrittenFiles;
    std::error_code error;
    fs::create_directories(record.parent_path(), error);
    if (gf_saveFileSafely(record, text)) return true;
    gf_logError(fmt::format("Failed to write file {}", gf_logPathText(record)));
    return false;
}

void gf_resetScanWrittenFiles() {
    WrittenFiles& written = lf_written();
    std::lock_guard lock(written.mutex);
    written.files.clear();
    written.lastScan.clear();
}
