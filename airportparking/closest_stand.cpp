// The nearest stand of another airport.
#include "airportparking/closest_stand.h"

#include "airportparking/apf_finder.h"
#include "airportparking/parkpos_reader.h"
#include "foundation/log.h"

#include <fmt/format.h>
#include <pugixml.hpp>

#include <exception>
#include <filesystem>
#include <system_error>
#include <utility>

namespace fs = std::filesystem;

namespace {

// Finds the airport's file by its code, downloads it unless its name starts with "airports", and
// scans its stands for the smallest distance. Early exits and caught exceptions return the same
// 100 that the search starts from, so standName is written just for a stand nearer than that and
// otherwise keeps the caller's text.
constexpr double noStandNm = 100.0;

// Removes the downloaded copy (or one left over) when the scope ends.
class DownloadedCopy {
public:
    explicit DownloadedCopy(fs::path path) : path_(std::move(path)) {}
    ~DownloadedCopy() {
        std::error_code ignored;
        // The overload with an error code reports a failure without throwing, which a destructor
        // must not do while another exception unwinds.
        fs::remove(path_, ignored);
    }
    DownloadedCopy(const DownloadedCopy&) = delete;
    DownloadedCopy& operator=(const DownloadedCopy&) = delete;

private:
    fs::path path_;
};

}  // namespace

double gf_readDestApfForClosestStand(const FixedCode<4>& icao, const LatLon& position, std::string& standName) {
    try {
        const std::string name = gf_findApf(icao);
        if (name.empty()) return noStandNm;
        fs::path path(name);
        if (!name.starts_with("airports")) {
            path = gf_parkingPaths().otherAirportFile;
            // A non-empty result counts as a failed download.
            if (!gf_downloadArchivedApf(name, path).empty()) return noStandNm;
        }
        // Only a look-up: the copy never stays, also when it does not load.
        const DownloadedCopy copy(gf_parkingPaths().otherAirportFile);
        pugi::xml_document document;
        if (!document.load_file(path.c_str())) return noStandNm;
        const pugi::xml_node parkpositions = gf_apfRoot(document).child("parkpositions");
        double best = noStandNm;
        for (const pugi::xml_node parkpos : parkpositions.children("parkpos")) {
            const LatLon stand{parkpos.attribute("latitude").as_double(0.0),
                               parkpos.attribute("longitude").as_double(0.0)};
            const double d = gf_distanceNm(position, stand);
            // The strict comparison keeps the first of several equally near stands, and a stand at
            // exactly 100 is not reported.
            if (d < best) {
                best = d;
                standName = parkpos.attribute("id").as_string();
            }
        }
        return best;
    } catch (const std::exception& e) {
        gf_logError(fmt::format("{}: {}", "gf_readDestApfForClosestStand", e.what()));
        return noStandNm;
    }
}
