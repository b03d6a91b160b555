// Scoring the learned stand use of an airport.
#include "airportparking/quality_factors.h"

#include <fmt/format.h>
#include <gsl/narrow>

#include <algorithm>
#include <bitset>
#include <cmath>

namespace {

// Scores how much is known about the use of an airport's stands and formats the result as text.
// gf_qualityFactors tallies the real and soft entries of each stand apart, scores both tallies and
// averages them by stand weight before scaling to percent. Helipads are left out, while any other
// stand without entries still adds its weight and so pulls the average down.
constexpr double scoreToPercent = 0.00625;

// Every real stand weighs 0.3; the other steps only matter for radii of whole nautical miles.
double lf_weight(const Stand& stand) {
    if (stand.radius <= 7.0) return 0.3;
    if (stand.radius <= 10.0) return 1.5;
    return 1.0;
}

struct GroupTally {
    std::int64_t entries = 0;
    std::bitset<8> weekdays;
    std::int64_t halfHours = 0;

    double score() const {
        if (entries == 0) return 0.0;
        // The caps keep one stand below 100 percent: 4000 + 10000 + 700 for seven weekdays + 1200
        // makes 15900, times 0.00625 is 99.4, so 99. The fixed 10000 makes the first entry count
        // most: one entry of a single half hour scores 10122, already 63 percent.
        return static_cast<double>(std::min<std::int64_t>(20 * entries, 4000) + 10000 +
                                   100 * static_cast<std::int64_t>(weekdays.count()) +
                                   2 * std::min<std::int64_t>(halfHours, 600));
    }
};

std::int32_t lf_percent(double sum, double totalWeight) {
    const auto rounded = gsl::narrow<std::int32_t>(std::round(sum / totalWeight * scoreToPercent));
    return std::clamp(rounded, 0, 100);
}

}  // namespace

QualityFactors gf_qualityFactors(const StandList& stands) {
    const bool anyEntry = std::any_of(stands.begin(), stands.end(), [](const Stand& s) { return !s.options.empty(); });
    if (!anyEntry) return {-1, -1};

    double totalWeight = 0.0;
    double realSum = 0.0;
    double softSum = 0.0;
    for (const Stand& stand : stands) {
        if (stand.heli) continue;
        const double weight = lf_weight(stand);
        totalWeight += weight;
        GroupTally real;
        GroupTally soft;
        for (const ParkDataEntry& entry : stand.options) {
            if (entry.order == 0) continue;
            GroupTally& group = entry.real == 1 ? real : soft;
            ++group.entries;
            if (entry.day >= 1 && entry.day <= 7) group.weekdays.set(static_cast<std::size_t>(entry.day));
            group.halfHours += static_cast<std::int64_t>(entry.hh.count());
        }
        realSum += real.score() * weight;
        softSum += soft.score() * weight;
    }
    // Guards the division in lf_percent.
    if (!(totalWeight > 0.0)) return {0, 0};
    return {lf_percent(realSum, totalWeight), lf_percent(softSum, totalWeight)};
}

std::string gf_qualityFactorText(const QualityFactors& factors) {
    if (factors.real < 0 && factors.soft < 0) return "  ";
    if (factors.real < 45) return fmt::format("{:2}/{:2}", factors.real, factors.soft);
    return fmt::format("{:2}", factors.real);
}
