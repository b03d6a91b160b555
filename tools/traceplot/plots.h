// The PNG plots of one aircraft: its path seen from above in metres with the raw traffic points
// over it, and its altitude, heading, bank and pitch over time with its flight states marked.
#pragma once

#include "tools/traceplot/trace_data.h"

#include <string>
#include <vector>

namespace traceplot {

// Throws std::runtime_error when the file cannot be written.
void gf_plotTopView(const std::string& pngPath, const std::string& title, const std::vector<Pose>& poses,
                    const std::vector<RawPoint>& raw);
// `delaySeconds`: how long after its arrival a raw point is flown (the engine's buffer).
void gf_plotProfiles(const std::string& pngPath, const std::string& title, const std::vector<Pose>& poses,
                     const std::vector<RawPoint>& raw, const std::vector<StateMark>& marks, double delaySeconds);

}  // namespace traceplot
