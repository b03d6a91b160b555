// The AI flight-plan files and their hand-over to the simulator.
#include "traffic/flight_plans.h"

#include "foundation/folders.h"
#include "foundation/log.h"
#include "simlink/link_state.h"
#include "simlink/sim_ids.h"

#include <fmt/format.h>

#include <fstream>
#include <system_error>

namespace {

// Writes a small flight-plan file per simulator object and asks the simulator to load it. The
// object id names the file, so creating and removing a plan agree on the path without storing it.
// A plan counts as set only when both the write and the request succeed; the folder must exist
// before that, because writing a plan does not create it.
std::string lf_code(const FixedCode<3>& code) { return code.isEmpty() ? std::string("   ") : code.toString(); }

bool lf_instrumentFlight(AircraftCategory category) {
    return category == AircraftCategory::Buzjets || category == AircraftCategory::Large ||
           category == AircraftCategory::Heavy;
}

}  // namespace

std::filesystem::path gf_flightPlanFolder() { return gf_dataFolder() / "orig_dest"; }

bool gf_createFlightPlanFolder() {
    const std::filesystem::path folder = gf_flightPlanFolder();
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    // Only logged, because the existence check below decides the result: a folder that is already
    // there gives true, and a failed creation normally ends as false.
    if (error) gf_logLine(fmt::format("gf_createFlightPlanFolder: {}", error.message()));
    std::error_code existsError;
    const bool exists = std::filesystem::exists(folder, existsError);
    // Not knowing whether the folder exists is treated as worse than its absence, so callers must
    // expect an exception here besides the false result.
    if (existsError) throw std::filesystem::filesystem_error("exists", folder, existsError);
    return exists;
}

void gf_removeFlightPlanFolder() {
    std::error_code error;
    std::filesystem::remove_all(gf_flightPlanFolder(), error);
    if (error) gf_logError(fmt::format("gf_removeFlightPlanFolder: {}", error.message()));
}

std::filesystem::path gf_flightPlanPath(std::uint32_t objectId) {
    return gf_flightPlanFolder() / fmt::format("{}.pln", objectId);
}

bool gf_writeFlightPlan(const std::filesystem::path& path, const AiAircraft& ac) {
    // Truncation replaces an older plan for the same object id, and binary mode keeps the line
    // ends as plain \n.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    const std::string text =
        fmt::format("{}\n{}\n{}\n{}{}{}\n{}{}{}\n{}{}{}\n{}\n{}\n", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>",
                    "<SimBase.Document Type=\"AceXML\" version=\"4,3\">", "<FlightPlan.FlightPlan>", "<FPType>",
                    lf_instrumentFlight(ac.category) ? "IFR" : "VFR", "</FPType>", "<DepartureID>",
                    lf_code(ac.identity.origin), "</DepartureID>", "<DestinationID>", lf_code(ac.identity.destination),
                    "</DestinationID>", "</FlightPlan.FlightPlan>", "</SimBase.Document>");
    out << text << "\n";
    // Closing flushes the buffer, so a write error that shows up only then is still seen by the
    // check below.
    out.close();
    // A plan the disk did not take must not be handed to the simulator.
    return !out.fail();
}

void gf_createFlightPlan(LiveAircraft& ac) {
    // With either end of the route unknown no file is written, no error is logged and
    // flightPlanSet keeps its earlier value.
    if (ac.identity.origin.isEmpty() || ac.identity.destination.isEmpty()) return;
    const std::filesystem::path path = gf_flightPlanPath(ac.objectId);
    if (gf_writeFlightPlan(path, ac)) {
        const std::string narrowPath = path.string();
        const std::uint32_t objectId = ac.objectId;
        if (gf_simRequest([&narrowPath, objectId](const simconnect::Handle& handle) {
                return simconnect::AISetAircraftFlightPlan(handle, objectId, narrowPath, sim_id::reqFlightPlan);
            })) {
            ac.flightPlanSet = true;
            return;
        }
    }
    // Reached both when the file could not be written and when the request was refused; in the
    // second case the file stays on disk until it is removed or overwritten.
    gf_logError(fmt::format("{} creating a flight plan failed", registrationIdentityText(ac.identity)));
    ac.flightPlanSet = false;
}

void gf_removeFlightPlan(std::uint32_t objectId) {
    std::error_code error;
    // A file that does not exist is no error for remove, so this can be called for an object that
    // never got a plan.
    std::filesystem::remove(gf_flightPlanPath(objectId), error);
    if (error) gf_logLine(fmt::format("gf_removeFlightPlan: {}", error.message()));
}
