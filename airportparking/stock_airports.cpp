// The stock airports folder and the test whether a path lies in it.
#include "airportparking/stock_airports.h"

#include "foundation/windows_path.h"

#include <mutex>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::mutex g_stockMutex;
fs::path g_stockAirports;  // guarded by g_stockMutex

// The path's names as Windows sees them: absolute, split at both separators, "." dropped, ".."
// stepping back, each name without its trailing dots and blanks.
std::vector<std::string> lf_windowsParts(const fs::path& path) {
    std::error_code error;
    fs::path absolute = fs::absolute(path, error);
    if (error) absolute = path;
    std::vector<std::string> parts;
    const std::string text = absolute.generic_string();
    std::size_t begin = 0;
    while (begin <= text.size()) {
        std::size_t end = text.find_first_of("/\\", begin);
        if (end == std::string::npos) end = text.size();
        const std::string_view part = std::string_view(text).substr(begin, end - begin);
        if (part == "..") {
            if (!parts.empty()) parts.pop_back();
        } else if (part != ".") {
            // Windows drops trailing dots and blanks, so "Scenery." is "Scenery".
            const std::string_view name = gf_windowsName(part);
            if (!name.empty()) parts.emplace_back(name);
        }
        begin = end + 1;
    }
    return parts;
}

}  // namespace

void gf_setStockAirportsPath(const fs::path& path) {
    std::lock_guard lock(g_stockMutex);
    g_stockAirports = path;
}

fs::path gf_stockAirportsPath() {
    std::lock_guard lock(g_stockMutex);
    return g_stockAirports;
}

bool gf_isInSimFolder(const fs::path& path) {
    const fs::path stock = gf_stockAirportsPath();
    if (stock.empty()) return false;
    const std::vector<std::string> stockParts = lf_windowsParts(stock);
    const std::vector<std::string> pathParts = lf_windowsParts(path);
    if (pathParts.size() < stockParts.size()) return false;
    for (std::size_t i = 0; i < stockParts.size(); ++i)
        if (!gf_sameFileName(stockParts[i], pathParts[i])) return false;
    return true;
}
