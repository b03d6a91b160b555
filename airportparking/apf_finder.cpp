// Finding and fetching airport files.
#include "airportparking/apf_finder.h"

#include "aircraftdata/airport_table.h"
#include "airportparking/airport_file.h"
#include "airportparking/parkpos_reader.h"
#include "foundation/log.h"
#include "foundation/windows_path.h"

#include <fmt/format.h>

#include <algorithm>
#include <optional>

namespace fs = std::filesystem;

namespace {

// Resolves an airport code to the name of the parking file that serves it, and fetches archived
// files by name. The lookup tries the users' two folders in order and falls back to a name built
// from the airports database, so it needs no network. A download joins the site's base and the
// name into an address and hands the transfer to Downloader.
constexpr std::string_view archivedStockPrefix = "archive/stock/";
constexpr std::string_view archivedFilesFolder = "P3D/";
constexpr std::string_view urlPathCharacters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~/";

bool lf_listedWithStands(const FixedCode<4>& icao) {
    const auto& airports = gf_airportTable().airports;
    // The binary search needs the table sorted by icao. It yields the first entry not below the
    // code, so equality is still checked.
    const auto it =
        std::lower_bound(airports.begin(), airports.end(), icao,
                         [](const Airport& airport, const FixedCode<4>& code) { return airport.icao < code; });
    return it != airports.end() && it->icao == icao && it->stands >= 1;
}

bool lf_isHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

}  // namespace

const ParkingPaths& gf_parkingPaths() {
    static const ParkingPaths paths;
    return paths;
}

std::string gf_findApf(const FixedCode<4>& icao) {
    const ParkingPaths& paths = gf_parkingPaths();
    // The users' own files go by Windows rules: "eham.xml" serves EHAM as well.
    for (const fs::path& folder : {paths.myThirdparty, paths.myOrbx}) {
        // A link file goes before the airport file of the same folder. One that yields no name
        // does not end the search: the folder's airport file is tried next.
        if (const auto link = gf_findPathNoCase(folder, gf_apfLinkFilePath(icao).string())) {
            if (const auto name = gf_readApfLink(*link)) return *name;
        }
        if (const auto file = gf_findPathNoCase(folder, gf_apfFilePath(icao).string())) return file->generic_string();
    }
    if (lf_listedWithStands(icao)) return std::string(archivedStockPrefix) + gf_apfFileName(icao);
    return {};
}

bool gf_hasApf(const FixedCode<4>& icao) { return !gf_findApf(icao).empty(); }

std::string gf_archivedApfUrl(std::string_view base, std::string_view name) {
    std::string url(base);
    if (!url.ends_with('/')) url += '/';
    url += archivedFilesFolder;
    std::size_t start = 0;
    while (start < name.size() && name[start] == '/') ++start;  // one separator between the parts
    for (std::size_t i = start; i < name.size(); ++i) {
        const char c = name[i];
        // Names carry blanks of publishers as "%20" already; those stay as they are.
        const bool escaped =
            c == '%' && i + 2 < name.size() && lf_isHexDigit(name[i + 1]) && lf_isHexDigit(name[i + 2]);
        // "a b%20c" becomes "a%20b%20c", while a "%" without two hex digits after it becomes
        // "%25". The cast to unsigned char keeps bytes from 0x80 up at two hex digits.
        if (escaped || urlPathCharacters.find(c) != std::string_view::npos)
            url += c;
        else
            url += fmt::format("%{:02X}", static_cast<unsigned char>(c));
    }
    return url;
}

std::string gf_downloadArchivedApf(std::string_view name, const fs::path& localPath, const DownloadLimits& limits) {
    const std::optional<std::string> base = gf_downloadSiteBase();
    // Without a site base nothing is transferred, and the error then shows the bare name.
    const std::string address = base ? gf_archivedApfUrl(*base, name) : std::string(name);
    if (base && Downloader(limits).download(address, localPath, true)) return {};
    // The downloader leaves no partial file: a failed transfer keeps the old one as it was.
    const std::string error = fmt::format("failed to download: '{}'", address);
    gf_logLine(error);
    return error;
}
