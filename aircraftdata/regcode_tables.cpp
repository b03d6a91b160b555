// The registration tables and their reports.
#include "aircraftdata/regcode_tables.h"

#include "aircraftdata/aircraft_identity.h"
#include "aircraftdata/data_file_decrypt.h"
#include "aircraftdata/livery_index.h"
#include "aircraftdata/scan_reports.h"
#include "foundation/folders.h"
#include "foundation/log.h"
#include "foundation/shell_state/message_line.h"
#include "foundation/text_helpers.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <iterator>
#include <optional>

namespace fs = std::filesystem;

namespace {

RegcodeTables tables;

// Room made before filling: the in-line registrations and those of the AIG file.
constexpr std::size_t regcodeRoom = 36000;
constexpr double regcodeLoad = 0.7;

std::string lf_clash(std::string_view what, std::string_view mine, std::string_view theirs) {
    return fmt::format("{} '{}' => already in use by '{}'", what, mine, theirs);
}

std::string lf_counted(std::int64_t count, std::string_view what) {
    return fmt::format("{} regcode{} {}", count, gf_plural(count), what);
}

// What applying records counts, for their summary line, and the registrations of special
// records, entered into their sets all at once (lf_enterSpecialRegcodes) while their texts live.
struct AppliedCounts {
    std::int64_t added = 0;
    std::int64_t replaced = 0;
    std::int64_t special = 0;
    std::vector<std::string_view> pendingSpecial;
    std::vector<std::string_view> pendingUnique;
};

// In order, so that each lands next to the one before, and once each.
void lf_enterAll(std::vector<std::string_view>& regcodes, std::set<std::string, std::less<>>& set) {
    std::sort(regcodes.begin(), regcodes.end());
    regcodes.erase(std::unique(regcodes.begin(), regcodes.end()), regcodes.end());
    auto next = set.begin();
    for (const std::string_view regcode : regcodes) next = std::next(set.emplace_hint(next, regcode));
    regcodes.clear();
}

void lf_enterSpecialRegcodes(AppliedCounts& counts) {
    lf_enterAll(counts.pendingSpecial, tables.SpecialRegcodes);
    lf_enterAll(counts.pendingUnique, tables.UniqueRegcodes);
}

// Appended piece by piece: the AIG file replaces hundreds of registrations at each start.
std::string lf_replacedLine(std::string_view registration, std::string_view title, std::string_view before) {
    constexpr std::string_view head = "   regcode ";
    constexpr std::string_view middle = " for '";
    constexpr std::string_view instead = "', instead of the same for '";
    std::string line;
    line.reserve(head.size() + registration.size() + middle.size() + title.size() + instead.size() + before.size() + 1);
    line.append(head).append(registration).append(middle).append(title).append(instead).append(before).append("'");
    return line;
}

// The title is the index's copy of the record's, empty when the livery is not installed;
// firstHash is the hash of the record's first registration, made by a caller that fetched its slot.
void lf_applyRecord(const RegcodeRecordView& record, std::string_view title, AppliedCounts& counts,
                    std::optional<std::uint32_t> firstHash = std::nullopt) {
    if (title.empty()) return;
    for (std::size_t r = 0; r < record.regcodes.size(); ++r) {
        const std::string_view registration = record.regcodes[r];
        const std::uint32_t hash = r == 0 && firstHash ? *firstHash : RegcodeTitleMap::hash(registration);
        const auto [entry, isNew] = tables.RegcodeTitles.try_emplace(registration, title, hash);
        if (isNew) {
            // The record's text goes with the record; the table keeps a copy.
            entry->first = tables.offlineRegistrations.emplace_back(registration);
            ++counts.added;
        } else if (entry->second != title) {
            tables.OfflineRegcodeLines.push_back(lf_replacedLine(registration, title, entry->second));
            entry->second = title;
            ++counts.replaced;
        }
        if (record.special) {
            counts.pendingSpecial.push_back(registration);
            if (record.regcodes.size() == 1) counts.pendingUnique.push_back(registration);
        }
    }
    if (record.special) {
        tables.SpecialLiveries.push_back(title);
        tables.specialTitles.insert(title);
        ++counts.special;
    }
}

void lf_appendSummary(const AppliedCounts& counts) {
    std::string summary = fmt::format("{} new regcode{} added", counts.added, gf_plural(counts.added));
    if (counts.replaced != 0) summary += ", " + lf_counted(counts.replaced, "replaced");
    if (counts.special != 0) summary += ", " + lf_counted(counts.special, "defined as special");
    tables.OfflineRegcodeLines.push_back(std::move(summary));
}

void lf_applyAigRegcodes(const fs::path& plain) {
    const std::string path = gf_logPathText(plain);
    tables.OfflineRegcodeLines.push_back(fmt::format("Processing file {}", path));
    // The records are applied while the file's document holds their texts, so none is copied;
    // the line about errors in the file still goes before the lines its records add.
    const std::size_t errorLine = tables.OfflineRegcodeLines.size();
    AppliedCounts counts;
    const auto apply = [&counts](std::span<const RegcodeRecordView> records) {
        std::vector<std::string_view> titles(records.size());
        std::vector<std::uint32_t> firstHashes(records.size());
        for (std::size_t i = 0; i < records.size(); ++i) {
            titles[i] = records[i].title;
            if (!records[i].regcodes.empty()) firstHashes[i] = RegcodeTitleMap::hash(records[i].regcodes.front());
        }
        std::vector<std::string_view> installed(records.size());
        gf_findIndexedTitles(titles, installed);
        // The slot of a record's first registration is fetched a few records ahead.
        constexpr std::size_t ahead = 8;
        for (std::size_t i = 0; i < records.size(); ++i) {
            if (i + ahead < records.size() && !records[i + ahead].regcodes.empty())
                tables.RegcodeTitles.prefetch(firstHashes[i + ahead]);
            lf_applyRecord(records[i], installed[i], counts, firstHashes[i]);
        }
        lf_enterSpecialRegcodes(counts);
    };
    if (!gf_useAigRegcodes(plain, apply))
        tables.OfflineRegcodeLines.insert(
            tables.OfflineRegcodeLines.begin() + static_cast<std::ptrdiff_t>(errorLine),
            fmt::format("There were errors processing the AIG-regcode file '{}', see Log.txt", path));
    lf_appendSummary(counts);
}

void lf_applyRegcodeFiles() {
    const fs::path& folder = gf_fixedPaths().myRegcodes;
    if (gf_countFiles(folder) == 0) return;
    const std::string path = gf_logPathText(folder);
    tables.OfflineRegcodeLines.push_back(fmt::format("Processing files in {}", path));
    std::vector<RegcodeRecord> records;
    records.reserve(1000);
    if (!gf_readRegcodeFiles(folder, records))
        gf_showNotice(fmt::format("There were errors processing the regcode files in folder '{}', see Log.txt", path),
                      true);
    gf_applyRegcodeRecords(records);
}

}  // namespace

const RegcodeTables& gf_regcodeTables() { return tables; }

void gf_inlineRegcodes() {
    const LiveryTables& index = gf_liveryTables();
    const std::vector<LiveryView>& liveries = index.liveries.liveries;
    tables.RegcodeTitles.reserve(regcodeRoom, regcodeLoad);
    tables.TitleRegcodes.assign(index.indexedTitles.size(), std::string_view());
    std::vector<std::string> clashes;
    // Each registration's slot is fetched from memory a few liveries ahead of its entry.
    constexpr std::size_t ahead = 8;
    std::vector<std::uint32_t> hashes(liveries.size());
    for (std::size_t i = 0; i < liveries.size(); ++i) hashes[i] = RegcodeTitleMap::hash(liveries[i].registration);
    for (std::size_t i = 0; i < liveries.size(); ++i) {
        if (i + ahead < liveries.size()) tables.RegcodeTitles.prefetch(hashes[i + ahead]);
        const LiveryView& livery = liveries[i];
        if (livery.registration.empty()) continue;
        // A filed livery's title is the index's copy; the others take the index's copy of it.
        const std::uint32_t number = index.titleNumbers[i];
        if (number == noIndexedTitle || livery.title.empty()) {
            clashes.push_back(fmt::format("==> [{}] {} '{}' not available, system error, should not happen?",
                                          identityText(livery.ids), livery.registration, livery.title));
            continue;
        }
        const std::string_view title = index.filed[i] ? livery.title : (index.indexedTitles.begin() + number)->first;
        const auto [byRegistration, newRegistration] =
            tables.RegcodeTitles.try_emplace(livery.registration, title, hashes[i]);
        if (!newRegistration && byRegistration->second != title)
            clashes.push_back(lf_clash(livery.registration, title, byRegistration->second));
        std::string_view& byTitle = tables.TitleRegcodes[number];
        if (byTitle.empty())
            byTitle = livery.registration;
        else if (byTitle != livery.registration)
            clashes.push_back(lf_clash(title, livery.registration, byTitle));
    }
    // Removed first: a report of clashes that are gone would mislead, and on ext4 rewriting a
    // truncated file starts writing it out on close, which takes milliseconds on a busy disk.
    const fs::path& path = gf_liveryReportPaths().inlineRegcodes;
    gf_removeIfExists(path);
    if (clashes.empty()) return;
    fs::create_directories(path.parent_path());
    if (!gf_writeListLines(clashes, path)) {
        gf_logError(fmt::format("Failed to write file {}", gf_logPathText(path)));
        return;
    }
    gf_logLine(fmt::format("{:5} in-line regcode clashes, see '{}'", clashes.size(), gf_logPathText(path)));
}

void gf_processOfflineRegcodes() {
    tables.OfflineRegcodeLines.clear();
    try {
        // Removed first: a report from an earlier start would otherwise stay when the AIG file
        // cannot be read now.
        const fs::path& report = gf_liveryReportPaths().offlineRegcodes;
        fs::remove(report);
        const DataFilePaths& data = gf_dataFilePaths();
        if (!gf_streamDecrypt(data.aigRegcodesEnc, data.aigRegcodesXml)) return;
        {
            const PlainFileRemoval removal(data.aigRegcodesXml);
            lf_applyAigRegcodes(data.aigRegcodesXml);
        }
        lf_applyRegcodeFiles();
        if (tables.OfflineRegcodeLines.empty()) return;
        if (gf_writeListLines(tables.OfflineRegcodeLines, report))
            gf_logLine(
                fmt::format("Offline regcode files processed, results can be found in '{}'", gf_logPathText(report)));
        else
            gf_logError(fmt::format("Failed to write file {}", gf_logPathText(report)));
        if (!tables.SpecialLiveries.empty())
            gf_logLine(fmt::format("{:5} special liveries", tables.SpecialLiveries.size()));
        if (!tables.UniqueRegcodes.empty())
            gf_logLine(fmt::format("{:5} unique liveries", tables.UniqueRegcodes.size()));
    } catch (const std::exception& error) {
        gf_logError(fmt::format("exception: {}", error.what()));
    }
}

void gf_applyRegcodeRecords(const std::vector<RegcodeRecord>& records) {
    AppliedCounts counts;
    std::vector<std::string_view> regcodes;
    for (const RegcodeRecord& record : records) {
        regcodes.assign(record.regcodes.begin(), record.regcodes.end());
        lf_applyRecord({record.title, regcodes, record.special}, gf_findIndexedTitle(record.title), counts);
    }
    lf_enterSpecialRegcodes(counts);
    lf_appendSummary(counts);
}

std::string_view gf_titleRegcode(std::string_view title) {
    const std::uint32_t number = gf_indexedTitleNumber(title);
    return number < tables.TitleRegcodes.size() ? tables.TitleRegcodes[number] : std::string_view();
}

bool gf_isSpecialLivery(std::string_view title) { return tables.specialTitles.contains(title); }

void gf_clearRegcodeTables() { tables = RegcodeTables{}; }
