// Case-insensitive look-up of Windows relative paths under a folder, and stored path texts.
#include "foundation/windows_path.h"

#include "foundation/text_helpers.h"
#include "platform/text/utf16.h"

#include <algorithm>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Upper case of the letters Windows-1252 holds; other code points stay.
char32_t lf_foldCase(char32_t c) {
    if (c >= U'a' && c <= U'z') return c - 0x20;
    // 0xF7 is the division sign; 0x20 below it lies the multiplication sign, which is not its
    // upper case.
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 0x20;
    // The upper case of these letters does not lie 0x20 lower; for 0xFF that step would end at
    // 0xDF, the sharp s.
    switch (c) {
        case 0xFF:
            return 0x178;
        case 0x153:
            return 0x152;
        case 0x161:
            return 0x160;
        case 0x17E:
            return 0x17D;
        default:
            return c;
    }
}

bool lf_isMissing(const std::error_code& error) {
    // The second error arises when a part before the last is a file, as in "a.txt/b"; that path
    // counts as missing too.
    return error == std::errc::no_such_file_or_directory || error == std::errc::not_a_directory;
}

// Exists, missing, or the status error raised.
bool lf_exists(const fs::path& path) {
    std::error_code error;
    const fs::file_status status = fs::status(path, error);
    // A refused permission, for example, must not pass for a missing file, or the search would go
    // on with a wrong answer.
    if (error && !lf_isMissing(error)) throw fs::filesystem_error("status", path, error);
    return !error && fs::exists(status);
}

bool lf_isFolder(const fs::path& path) {
    std::error_code error;
    const fs::file_status status = fs::status(path, error);
    // Follows the error rule of lf_exists; a missing path is simply no folder.
    if (error && !lf_isMissing(error)) throw fs::filesystem_error("status", path, error);
    return !error && fs::is_directory(status);
}

std::vector<std::string> lf_windowsParts(std::string_view relative) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    // The equal case handles the empty piece after a closing separator; the loop ends because
    // start then moves beyond the size.
    while (start <= relative.size()) {
        std::size_t end = relative.find_first_of("\\/", start);
        if (end == std::string_view::npos) end = relative.size();
        const std::string_view piece = relative.substr(start, end - start);
        // Has to come before the trimming, which would reduce ".." to nothing and lose the step
        // up. A single "." does become empty that way and is dropped, so "sub\.\model." gives
        // "sub" and "model".
        if (piece == "..") {
            parts.emplace_back(piece);
        } else {
            const std::string_view name = gf_windowsName(piece);
            if (!name.empty()) parts.emplace_back(name);
        }
        start = end + 1;
    }
    return parts;
}

fs::path lf_step(const fs::path& current, const std::string& part) {
    return part == ".." ? current.parent_path() : current / part;
}

// The entry of the folder whose Windows name matches without regard to case.
std::optional<fs::path> lf_matchInFolder(const fs::path& folder, const std::string& name) {
    if (!lf_isFolder(folder)) return std::nullopt;
    std::optional<fs::path> best;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        const std::string entryName = entry.path().filename().string();
        // The entry's name is trimmed as well, since `name` already is: a folder "Model." on disk
        // matches "model".
        if (!gf_sameFileName(gf_windowsName(entryName), name)) continue;
        // The iteration order of a folder is unspecified, so the smallest name is kept to give the
        // same result on each run: of "Model" and "MODEL" it is "MODEL".
        if (!best || entry.path().filename() < best->filename()) best = entry.path();
    }
    return best;
}

}  // namespace

std::string_view gf_windowsName(std::string_view name) {
    // "model. ." becomes "model", and a name of nothing but dots and blanks becomes empty.
    const std::size_t last = name.find_last_not_of(". ");
    return last == std::string_view::npos ? std::string_view() : name.substr(0, last + 1);
}

bool gf_sameFileName(std::string_view a, std::string_view b) {
    // A name that is no UTF-8 is compared byte for byte, its ASCII letters without case.
    if (!text::gf_isValidUtf8(a) || !text::gf_isValidUtf8(b))
        return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
                   return gf_toUpperByte(x) == gf_toUpperByte(y);
               });
    const std::u16string x = text::gf_utf8ToUtf16(a);
    const std::u16string y = text::gf_utf8ToUtf16(b);
    // The sizes are compared first because std::equal reads as many units from y as x has.
    // Surrogates are outside the folded ranges and must match exactly.
    return x.size() == y.size() && std::equal(x.begin(), x.end(), y.begin(),
                                              [](char16_t p, char16_t q) { return lf_foldCase(p) == lf_foldCase(q); });
}

std::optional<fs::path> gf_findPathNoCase(const fs::path& folder, std::string_view relative) {
    const std::vector<std::string> parts = lf_windowsParts(relative);
    // The names as written cost one status; most packages spell them as they lie on disk.
    fs::path exact = folder;
    for (const std::string& part : parts) exact = lf_step(exact, part);
    // With no parts left, as for an empty `relative`, this returns the folder itself if it exists.
    if (lf_exists(exact)) return exact;

    fs::path current = folder;
    for (const std::string& part : parts) {
        const fs::path next = lf_step(current, part);
        // Each part is looked up under the path corrected so far: for "Texture\Body.dds" with
        // "texture/body.DDS" on disk, the first round settles "texture" and the second searches
        // inside it. A step up needs no look-up.
        if (part == ".." || lf_exists(next)) {
            current = next;
            continue;
        }
        const std::optional<fs::path> match = lf_matchInFolder(current, part);
        if (!match) return std::nullopt;
        current = *match;
    }
    return current;
}

std::string gf_windowsPathText(const fs::path& path) {
    std::string text = path.string();
    // Changes only the returned copy; the path itself keeps its separators for file access.
    std::replace(text.begin(), text.end(), '/', '\\');
    return text;
}
