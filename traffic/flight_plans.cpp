// The AI flight-plan folder.
#include "traffic/flight_plans.h"

#include "foundation/folders.h"
#include "foundation/log.h"

#include <fmt/format.h>

#include <system_error>

std::filesystem::path gf_flightPlanFolder() { return gf_dataFolder() / "orig_dest"; }

void gf_removeFlightPlanFolder() {
    std::error_code error;
    std::filesystem::remove_all(gf_flightPlanFolder(), error);
    if (error) gf_logError(fmt::format("gf_removeFlightPlanFolder: {}", error.message()));
}
