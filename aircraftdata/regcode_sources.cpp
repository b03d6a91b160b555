// Reading the AIG registration file and the user's registration files into RegcodeRecords.
#include "aircraftdata/regcode_sources.h"

#include "foundation/charset.h"
#include "foundation/folders.h"
#include "foundation/log.h"
#include "foundation/meta_info.h"
#include "foundation/text_conversion.h"
#include "foundation/text_helpers.h"
#include "foundation/xml_helpers.h"

#include <fmt/format.h>
#include <pugixml.hpp>

#include <algorithm>
#include <cstddef>
#include <string_view>

namespace {

// Reads registrations from two kinds of source into one record form: a title, its registrations
// and a mark for special ones. The AIG file is parsed as XML and handed over as views into the
// document, which gf_readAigRegcodes copies for callers that keep them. The users' text files are
// split line by line at semicolons and commas, with lengths checked. A record without
// registrations marks a title not to be used, and the last two functions collect those titles.
// Errors are logged and make the result false, while the good records around them are still
// delivered.
constexpr std::size_t minLineLength = 6;
// Both limits are inclusive and compare bytes, not characters. They apply to the users' files
// only.
constexpr std::size_t minRegcodeLength = 3;
constexpr std::size_t maxRegcodeLength = 12;

const char* lf_liveries(std::size_t count) { return count == 1 ? "livery" : "liveries"; }

// Every part between the separators, trimmed; a trailing separator gives a last empty part.
template <class Each>
void lf_eachTrimmed(std::string_view text, char separator, Each each) {
    // Empty parts are kept: "a;;b" gives "a", "" and "b", and an empty text gives one empty part.
    // Callers for whom an empty field means "none" must test for it first.
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find(separator, start);
        each(gf_trimmedView(text.substr(start, end == std::string_view::npos ? end : end - start)));
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
}

std::vector<std::string> lf_splitTrimmed(std::string_view text, char separator) {
    std::vector<std::string> parts;
    // One part more than there are separators, which is the exact number: "A;B;C" has two
    // separators and three parts.
    parts.reserve(static_cast<std::size_t>(std::count(text.begin(), text.end(), separator)) + 1);
    lf_eachTrimmed(text, separator, [&parts](std::string_view part) { parts.emplace_back(part); });
    return parts;
}

// Registrations are compared exactly later on, so the blanks around them go here.
std::vector<std::string> lf_regcodes(std::string_view field) {
    // Without this test, "Title;" would give one empty registration, logged as a wrong length, and
    // the title would get no record instead of one without registrations.
    if (field.empty()) return {};
    return lf_splitTrimmed(field, ',');
}

// The AIG list is not checked for lengths, so a stray comma would leave an empty registration
// that every aircraft without one matches.
void lf_aigRegcodes(std::string_view field, std::vector<std::string_view>& regcodes) {
    // The caller reuses one vector for all records, so the previous record's parts must go first,
    // even when this field is empty.
    regcodes.clear();
    if (field.empty()) return;
    lf_eachTrimmed(field, ',', [&regcodes](std::string_view regcode) {
        if (!regcode.empty()) regcodes.push_back(regcode);
    });
}

// The first attribute of each name, as pugixml's look-up by name finds it, in one walk.
struct AigAttributes {
    const char* title = nullptr;
    const char* regcodes = nullptr;
    pugi::xml_attribute special;
};

AigAttributes lf_aigAttributes(pugi::xml_node l) {
    AigAttributes found;
    for (pugi::xml_attribute attribute = l.first_attribute(); attribute; attribute = attribute.next_attribute()) {
        const char* name = attribute.name();
        // Only names of exactly one character count. The empty name is tested first, so name[1] is
        // read only when there is a first character.
        if (name[0] == '\0' || name[1] != '\0') continue;
        if (name[0] == 't' && found.title == nullptr)
            found.title = attribute.value();
        else if (name[0] == 'r' && found.regcodes == nullptr)
            found.regcodes = attribute.value();
        else if (name[0] == 's' && !found.special)
            found.special = attribute;
    }
    return found;
}

bool lf_isValidRegcode(const std::string& regcode) {
    return regcode.size() >= minRegcodeLength && regcode.size() <= maxRegcodeLength;
}

// One line of a user's file; false when it held a registration of a wrong length.
bool lf_readRegcodeLine(const std::string& line, const std::string& fileText, std::vector<RegcodeRecord>& records) {
    const std::vector<std::string> fields = lf_splitTrimmed(line, ';');
    // A line without a semicolon is a title alone and gives a record without registrations. A line
    // of blanks trims to an empty title and is skipped.
    if (fields.size() == 1) {
        if (!fields[0].empty()) records.push_back({fields[0], {}, false});
        return true;
    }
    // Lines with more than three fields are passed over without an error. A trailing semicolon
    // adds a field, so "Title;PH-BFA;#;" has four and is skipped.
    if (fields.size() > 3) return true;

    bool ok = true;
    std::vector<std::string> valid;
    const std::vector<std::string> regcodes = lf_regcodes(fields[1]);
    for (const std::string& regcode : regcodes) {
        if (lf_isValidRegcode(regcode)) {
            valid.push_back(regcode);
        } else {
            gf_logError(fmt::format("wrong regcode length '{}' in {}", regcode, fileText));
            ok = false;
        }
    }
    // The cases go by the number of registrations listed, not of valid ones. "Title;AB" lists one,
    // which is too short, so no record is made and the title is not taken for one without
    // registrations. "Title;AB,PH-BFA" lists two and keeps PH-BFA, without becoming special
    // through the single remaining entry.
    if (regcodes.empty()) {
        records.push_back({fields[0], {}, false});
    } else if (regcodes.size() == 1) {
        // A livery named for a single aircraft belongs to that aircraft only.
        if (!valid.empty()) records.push_back({fields[0], std::move(valid), true});
    } else if (valid.empty()) {
        records.push_back({fields[0], {}, false});
    } else {
        // With several registrations listed, the livery is special only if the third field is
        // exactly "#".
        const bool special = fields.size() == 3 && fields[2] == "#";
        records.push_back({fields[0], std::move(valid), special});
    }
    return ok;
}

std::string lf_pathText(const std::filesystem::path& path) {
    try {
        return path_to_utf8(path);
    } catch (const std::exception&) {
        return path.string();
    }
}

}  // namespace

bool gf_readAigRegcodes(std::vector<RegcodeRecord>& records) {
    return gf_readAigRegcodes(gf_fixedPaths().aigRegcodes, records);
}

bool gf_readAigRegcodes(const std::filesystem::path& plain, std::vector<RegcodeRecord>& records) {
    // The views end with the document when gf_useAigRegcodes returns, so titles and registrations
    // are copied into strings here.
    return gf_useAigRegcodes(plain, [&records](std::span<const RegcodeRecordView> views) {
        for (const RegcodeRecordView& view : views)
            records.push_back({std::string(view.title),
                               std::vector<std::string>(view.regcodes.begin(), view.regcodes.end()), view.special});
    });
}

bool gf_useAigRegcodes(const std::filesystem::path& plain,
                       const std::function<void(std::span<const RegcodeRecordView>)>& use) {
    pugi::xml_document document;
    if (!document.load_file(plain.c_str())) {
        gf_logError(fmt::format("Failed to load {}", lf_pathText(plain)));
        // Only a file that fails to load is removed. One that loads but lacks its header or its
        // <aig> node is left in place.
        if (std::filesystem::exists(plain)) std::filesystem::remove(plain);
        return false;
    }
    if (!gf_readMeta(document, false)) return false;
    const pugi::xml_node aig = document.child("root").child("aig");
    if (!aig) {
        gf_logError("No <aig> node found in XML.");
        return false;
    }
    bool ok = true;
    // Holds the last accepted title, so only neighbours are compared: the order A, A, B reports a
    // duplicate, while A, B, A gives three records.
    std::string_view previous;  // the document's text
    std::vector<RegcodeRecordView> records;
    records.reserve(7000);
    std::vector<std::string_view> regcodes;  // of all records, one after the other
    // The end of each record's registrations in the shared vector. Spans cannot be made inside the
    // loop, because a growing vector may move its elements. Records with 2, 0 and 1 registrations
    // store the ends 2, 2 and 3, from which the loop below cuts the ranges 0-2, 2-2 and 2-3.
    std::vector<std::size_t> regcodeEnds;
    std::vector<std::string_view> parts;
    for (const pugi::xml_node l : aig.children("l")) {
        const AigAttributes found = lf_aigAttributes(l);
        const std::string_view title = found.title == nullptr ? std::string_view() : found.title;
        // An entry without a title is skipped silently: it does not make the result false, nor
        // does it replace the title the next one is compared with.
        if (title.empty()) continue;
        if (title == previous) {
            gf_logError(fmt::format("Duplicate title '{}' (same as previous)", title));
            ok = false;
            continue;
        }
        previous = title;
        lf_aigRegcodes(found.regcodes == nullptr ? std::string_view() : found.regcodes, parts);
        regcodes.insert(regcodes.end(), parts.begin(), parts.end());
        regcodeEnds.push_back(regcodes.size());
        records.push_back({title, {}, found.special.as_bool(false)});
    }
    // The registrations have stopped moving.
    for (std::size_t i = 0, start = 0; i < records.size(); start = regcodeEnds[i++])
        records[i].regcodes = std::span<const std::string_view>(regcodes).subspan(start, regcodeEnds[i] - start);
    const std::size_t count = records.size();
    gf_logLine(fmt::format("{:5} {} read from {}", count, lf_liveries(count), lf_pathText(plain.filename())));
    // Called also when duplicates were found, so a false result does not mean that no records were
    // delivered. The document is still alive here and is freed on return.
    use(records);
    return ok;
}

bool gf_readRegcodeFiles(const std::filesystem::path& folder, std::vector<RegcodeRecord>& records) {
    // Name order, as the folder lists them on the simulator's platform.
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.is_regular_file() && gf_equalsUpper(entry.path().extension().string(), ".TXT"))
            files.push_back(entry.path());
    // A directory iterator promises no order, and the order has an effect: when two files give the
    // same registration to different installed titles, gf_applyRegcodeRecords lets the later
    // record replace the earlier one.
    std::sort(files.begin(), files.end());

    bool ok = true;
    for (const std::filesystem::path& path : files) {
        const std::string fileText = lf_pathText(path);
        // Users save these files in whatever encoding their editor picks (UTF-16 included).
        std::vector<std::string> lines;
        lines.reserve(1024);
        // An unreadable file makes the result false, but the remaining files are still read.
        if (!gf_readLinesByCharset(gf_detectCharset(path), path, lines)) {
            gf_logError(fmt::format("Could not read {}", fileText));
            ok = false;
            continue;
        }
        // The caller's vector may already hold records, from earlier files too, so this file's
        // number is taken as a difference.
        const std::size_t before = records.size();
        // The minimum length is tested on the untrimmed line, in bytes. Shorter lines are skipped
        // without an error, and a bad line does not stop the ones after it.
        for (const std::string& line : lines)
            if (line.size() >= minLineLength && !lf_readRegcodeLine(line, fileText, records)) ok = false;
        const std::size_t count = records.size() - before;
        gf_logLine(fmt::format("{:5} {} read from {}", count, lf_liveries(count), fileText));
    }
    return ok;
}

void gf_readAigDontUseTitles(std::vector<std::string>& dontUseTitles) {
    std::vector<RegcodeRecord> records;
    records.reserve(7000);
    // The result is ignored on purpose of use: records read before or after a duplicate still
    // count, and a file that does not load leaves the list empty and the count at 0.
    gf_readAigRegcodes(records);
    std::size_t count = 0;
    for (const RegcodeRecord& record : records)
        if (record.regcodes.empty()) {
            dontUseTitles.push_back(record.title);
            ++count;
        }
    gf_logLine(fmt::format("{:5} don't use title{} read", count, count == 1 ? "" : "s"));
}

void gf_readFileDontUseTitles(std::vector<std::string>& dontUseTitles) {
    std::vector<RegcodeRecord> records;
    records.reserve(1000);
    const std::filesystem::path& folder = gf_fixedPaths().myRegcodes;
    gf_readRegcodeFiles(folder, records);
    // Counted separately, because the caller's list may already hold titles from the other source.
    std::size_t count = 0;
    for (const RegcodeRecord& record : records)
        if (record.regcodes.empty()) {
            dontUseTitles.push_back(record.title);
            ++count;
        }
    gf_logLine(
        fmt::format("{:5} don't use title{} read from files in {}", count, count == 1 ? "" : "s", lf_pathText(folder)));
}
