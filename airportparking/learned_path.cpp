// Deriving a learned file's path from the name of an airport file.
#include "airportparking/learned_path.h"

#include "foundation/folders.h"
#include "foundation/text_helpers.h"

#include <algorithm>
#include <string_view>

namespace fs = std::filesystem;

namespace {

// Maps an airport file's name to its learned counterpart by testing known folder prefixes in turn
// and joining the file name to the matching base folder. Slashes become backslashes first, so one
// set of prefixes serves both styles. Folder parts taken from the name or publisher are checked or
// cleaned before they are joined, and a name that fits no rule gives an empty path.
constexpr std::string_view archiveStock = "archive\\stock\\";
constexpr std::string_view archiveSimaddon = "archive\\simaddon\\";
constexpr std::string_view archiveThirdparty = "archive\\thirdparty\\";
constexpr std::string_view localAirports = "airports\\";
// Folders of "airports" whose files belong to the simulator's add-on airports.
constexpr std::string_view simaddonFolders[] = {"my_ORBX\\", "my_simaddon\\"};
constexpr std::string_view thirdpartyFolders[] = {"my_thirdparty2024\\", "my_thirdparty\\"};
constexpr std::string_view forbiddenInFolderNames = "/\\:*?\"<>|";

std::string lf_trimBlanks(std::string_view text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(' ');
    return std::string(text.substr(first, last - first + 1));
}

// Only plain folder and file names: nothing that climbs out or names a drive.
bool lf_isPlainComponent(std::string_view part) {
    return !part.empty() && part != "." && part != ".." && part.find(':') == std::string_view::npos;
}

fs::path lf_thirdpartyPath(std::string_view publisher, const std::string& fileName) {
    const std::string folder = gf_publisherFolder(publisher);
    const fs::path& thirdparty = gf_fixedPaths().learnedThirdparty;
    return folder.empty() ? thirdparty / fileName : thirdparty / folder / fileName;
}

// The rest of a local name below "airports", kept as it is when every part is a plain name.
fs::path lf_keptPath(std::string_view rest) {
    // Checks each part before appending it: "my_files\EDDF.xml" becomes
    // "learned/my_files/EDDF.xml" under the airports folder, while "..\EDDF.xml" or a doubled
    // separator, which makes an empty part, gives an empty path.
    fs::path path = gf_fixedPaths().airports / "learned";
    std::size_t start = 0;
    while (true) {
        const auto end = rest.find('\\', start);
        const std::string_view part = rest.substr(start, end == std::string_view::npos ? rest.npos : end - start);
        if (!lf_isPlainComponent(part)) return {};
        path /= std::string(part);
        if (end == std::string_view::npos) return path;
        start = end + 1;
    }
}

}  // namespace

std::string gf_publisherFolder(std::string_view publisher) {
    std::string text;
    text.reserve(publisher.size());
    for (std::size_t i = 0; i < publisher.size(); ++i) {
        // Near the end substr returns fewer than three characters, which cannot match. After a
        // match, i skips two characters and the loop skips the third.
        if (publisher.substr(i, 3) == "%20") {
            text += ' ';
            i += 2;
            continue;
        }
        const char c = publisher[i];
        const bool forbidden =
            static_cast<unsigned char>(c) < 0x20 || forbiddenInFolderNames.find(c) != std::string_view::npos;
        text += forbidden ? ' ' : c;
    }
    // Blanks go first, then the loop below takes mixed endings: " Foo. . " becomes "Foo. ." and
    // then "Foo".
    text = lf_trimBlanks(text);
    // The file system drops trailing dots and blanks; "." and ".." must never name a folder.
    while (!text.empty() && (text.back() == '.' || text.back() == ' ')) text.pop_back();
    return text;
}

fs::path gf_learnedApfPath(std::string_view name, std::string_view publisher) {
    std::string text(name);
    std::replace(text.begin(), text.end(), '/', '\\');
    const std::string_view view(text);
    const auto lastSeparator = view.rfind('\\');
    const std::string fileName(lastSeparator == std::string_view::npos ? view : view.substr(lastSeparator + 1));
    // The length test comes first because the subtraction would wrap for a name shorter than four
    // characters.
    if (fileName.size() < 4 || !gf_equalsUpper(std::string_view(fileName).substr(fileName.size() - 4), ".XML"))
        return {};
    // With the extension settled, this mainly stops a colon, as in "C:EDDF.xml".
    if (!lf_isPlainComponent(fileName)) return {};

    const FixedPaths& paths = gf_fixedPaths();
    if (view.starts_with(archiveStock)) return paths.learnedStock / fileName;
    if (view.starts_with(archiveSimaddon)) return paths.learnedSimaddon / fileName;
    // This folder may stand anywhere in the name, unlike the prefixes above. The part after it is
    // the publisher: "archive\thirdparty\Some%20Pub\EDDF.xml" ends in "Some Pub/EDDF.xml", and
    // folders between the two are dropped.
    if (const auto at = view.find(archiveThirdparty); at != std::string_view::npos) {
        const std::string_view rest = view.substr(at + archiveThirdparty.size());
        const auto end = rest.find('\\');
        // Without a further separator there is no publisher folder in the name.
        if (end == std::string_view::npos) return {};
        return lf_thirdpartyPath(rest.substr(0, end), fileName);
    }
    if (!view.starts_with(localAirports)) return {};
    const std::string_view rest = view.substr(localAirports.size());
    for (const std::string_view folder : simaddonFolders)
        if (rest.starts_with(folder)) return paths.learnedSimaddon / fileName;
    for (const std::string_view folder : thirdpartyFolders)
        if (rest.starts_with(folder)) return lf_thirdpartyPath(publisher, fileName);
    // Other local files keep their subfolders, so equal file names in different folders do not
    // collide.
    return lf_keptPath(rest);
}
