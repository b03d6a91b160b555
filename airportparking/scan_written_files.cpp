// The record of the files the add-on airport scan wrote.
#include "airportparking/scan_written_files.h"

#include "aircraftdata/scan_reports.h"
#include "airportparking/airport_scan_log.h"
#include "airportparking/apf_finder.h"
#include "foundation/log.h"
#include "foundation/safe_save.h"
#include "foundation/text_file.h"
#include "foundation/windows_path.h"

#include <fmt/format.h>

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

struct WrittenFiles {
    std::mutex mutex;                       // held across each write, so that writes are serialised
    std::map<std::string, FileMark> files;  // by the path's generic text, e.g. "airports/my_ORBX/EHAM.txt"
};

WrittenFiles& lf_written() {
    static WrittenFiles written;
    return written;
}

// FNV-1a over the file's bytes: enough to tell an edited file from the one the scan wrote.
std::optional<FileMark> lf_markOf(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    FileMark mark{0, 0xcbf29ce484222325ull};
    char buffer[65536];
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        const std::streamsize count = in.gcount();
        for (std::streamsize i = 0; i < count; ++i) {
            mark.checksum ^= static_cast<unsigned char>(buffer[i]);
            mark.checksum *= 0x100000001b3ull;
        }
        mark.size += static_cast<std::uintmax_t>(count);
    }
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

void lf_removeIfUnchanged(const RecordLine& entry) {
    std::error_code error;
    if (!fs::is_regular_file(fs::symlink_status(entry.path, error))) return;
    const std::optional<FileMark> mark = lf_markOf(entry.path);
    if (!mark || *mark != entry.mark) {
        gf_logLine(fmt::format("{} was changed after the scan wrote it: kept as a file of your own",
                               gf_logPathText(entry.path)));
        return;
    }
    if (!fs::remove(entry.path, error) && error)
        gf_logError(fmt::format("remove({}) failed: {}", gf_logPathText(entry.path), error.message()));
}

}  // namespace

void gf_removeFilesOfLastScan() {
    WrittenFiles& written = lf_written();
    std::lock_guard lock(written.mutex);
    written.files.clear();
    std::ifstream in;
    if (!gf_openForReading(in, gf_parkingPaths().scanWrittenFiles)) return;
    std::vector<std::string> lines;
    gf_readStreamLines(in, lines);
    for (const std::string& line : lines)
        if (const std::optional<RecordLine> entry = lf_parseRecordLine(line)) lf_removeIfUnchanged(*entry);
}

ScanFileWrite gf_writeScanFile(const fs::path& path, const std::function<bool(const fs::path&)>& write) {
    WrittenFiles& written = lf_written();
    std::lock_guard lock(written.mutex);
    const std::string key = path.generic_string();
    if (!written.files.contains(key) && gf_findPathNoCase(path.parent_path(), path.filename().string())) {
        gf_addScanLogLine(fmt::format("===> {} kept: it is not a file the scan wrote", gf_logPathText(path)));
        return ScanFileWrite::kept;
    }
    std::error_code error;
    fs::create_directories(path.parent_path(), error);
    if (!write(path)) return ScanFileWrite::failed;
    const std::optional<FileMark> mark = lf_markOf(path);
    // A file that cannot be read back is left out of the record: the next scan keeps it.
    if (mark)
        written.files[key] = *mark;
    else
        written.files.erase(key);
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
    std::string text;
    for (const auto& [key, mark] : written.files) text += lf_recordLine(fs::path(key), mark) + '\n';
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
}
