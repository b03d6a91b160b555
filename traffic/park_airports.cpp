// The park airport's state machine: choosing it, reading its file and planning its static
// parking, watching it from the air, and giving it up.
#include "traffic/park_airports.h"

#include "airportparking/apf_finder.h"
#include "airportparking/closest_stand.h"
#include "airportparking/learned_updates.h"
#include "airportparking/park_file_state.h"
#include "airportparking/park_settings.h"
#include "foundation/log.h"
#include "foundation/setting_controls.h"
#include "foundation/settings_buttons.h"
#include "foundation/settings_catalogue.h"
#include "foundation/shell_state/message_line.h"
#include "foundation/shell_state/run_flags.h"
#include "foundation/shell_state/window_display.h"
#include "foundation/traffic_clock.h"
#include "realtraffic/traffic_reader.h"
#include "simlink/user_aircraft.h"
#include "traffic/learned_save.h"
#include "traffic/live_at_stands.h"
#include "traffic/park_airport_list.h"
#include "traffic/parked_live.h"
#include "traffic/stand_search.h"
#include "traffic/stands.h"
#include "traffic/static_adjustment.h"
#include "traffic/static_aircraft.h"
#include "traffic/static_parking_plan.h"

#include <fmt/format.h>

#include <cmath>
#include <filesystem>
#include <string>

namespace {

constexpr double knownPositionDegrees = 1e-4;

LatLon lf_user() { return {userState.latitude, userState.longitude}; }

bool lf_lowEnough() { return userState.altitudeAboveGround <= settings::AIRP_HEIGHT.value.load(); }

bool lf_inRange(double distanceNm) { return distanceNm <= settings::AIRP_RANGE.value.load(); }

bool lf_setParkAirport(const FixedCode<4>& icao) {
    const Airport* airport = gf_airportByIcao(icao);
    if (airport == nullptr) {
        gf_setStatusText(&StatusTexts::parkAirport, "");
        gf_repaintStatusBand();
        return false;
    }
    parkAirport = *airport;
    gf_publishParkAirportPlace(ParkAirportPlace{{airport->lat, airport->lon}, airport->altitude});
    const std::string text = airportText(*airport);
    gf_logLine(fmt::format("\nThe park airport is {}", text));
    gf_setStatusText(&StatusTexts::parkAirport, text);
    gf_repaintStatusBand();
    return true;
}

void lf_startParkCalculation(bool notice) {
    gf_disableParkingControls();
    trafficReader.clearSeenCallsigns();
    trafficReader.collectCallsigns.store(true);
    if (notice) gf_showNotice("Calculating static parked aircraft ...");
}

void lf_chooseParkAirport(const LatLon& user, bool notice) {
    if (userOnGround.load()) {
        const Airport* airport = gf_closestAirport(user, gf_readDestApfForClosestStand);
        if (airport == nullptr) {
            gf_showNotice("User aircraft on the ground, no RT supported airport in sight", true);
            return;
        }
        const FixedCode<4> icao = airport->icao;
        if (!gf_hasApf(icao)) {
            gf_showNotice(fmt::format("User aircraft on the ground at {}, no airport file found", icao.toString()),
                          true);
            return;
        }
        gf_logLine(fmt::format("User aircraft on the ground at {}", icao.toString()));
        if (!lf_setParkAirport(icao)) return;
        parkCalculationRequest = true;
        lf_startParkCalculation(notice);
        return;
    }
    gf_enableControlOf(settings::DESTINATION, true);
    if (parkAirportList.empty()) return;
    const ParkAirport& head = parkAirportList.front();
    if (!lf_inRange(head.distance) || !lf_lowEnough() || !lf_setParkAirport(head.icao)) return;
    gf_showNotice(fmt::format("{} in sight at {:.1F} nm", head.icao.toString(), head.distance), true);
    parkCalculationRequest = true;
    lf_startParkCalculation(false);
}

void lf_checkParkAirportInSight(const LatLon& user) {
    if (userOnGround.load()) return;
    const double d = gf_distanceNm({parkAirport.lat, parkAirport.lon}, user);
    if (lf_inRange(d) && lf_lowEnough()) {
        if (parkAirportList.empty()) return;
        const ParkAirport& head = parkAirportList.front();
        if (head.icao == parkAirport.icao || !lf_inRange(head.distance) || head.distance > d) return;
        gf_logLine(fmt::format("\n{} {} is in sight ({:.1F} nm), parked aircraft at {} will be removed first",
                               gf_trafficTimeOfDayText(), head.icao.toString(), head.distance,
                               airportText(parkAirport)));
        gf_removeAllParking();
        return;
    }
    gf_logLine(fmt::format("\n{} {} is out of sight ({:.1F} nm), parked aircraft will be removed",
                           gf_trafficTimeOfDayText(), airportText(parkAirport), d));
    gf_removeAllParking();
}

void lf_endCalculationWhenDone() {
    if (!calculatingParking.load() || gf_hasParkCandidates()) return;
    gf_enableParkingControls();
    gf_clearNotice();
    gf_countParkedStatics(true);
    gf_countLiveParked(true);
}

void lf_calculateRequested() {
    gf_clearNotice();
    parkCalculationRequest = false;
    const std::string error = gf_readParkedFile();
    if (!error.empty()) {
        gf_enableParkingControls();
        gf_showNotice(error, true);
        gf_resetParkAirport();
    } else {
        mainWindow.minutesToStaticRefresh.store(20);
        gf_calculateStaticParking();
    }
    gf_enableControlOf(settings::DESTINATION, true);
    gf_flushLog();
}

}  // namespace

bool gf_hasParkAirport() { return !parkAirport.icao.isEmpty(); }

std::optional<double> gf_parkAirportElevation() {
    const auto place = gf_parkAirportPlace();
    if (!place) return std::nullopt;
    return place->elevation;
}

FixedCode<3> gf_parkAirportIata() { return gf_hasParkAirport() ? parkAirport.iata : FixedCode<3>{}; }

std::string gf_reservedStandName() { return reservedStandName; }

void gf_resetParkAirports() {
    gf_resetParkAirportList();
    parkAirport = {};
    parkCalculationRequest = false;
    reservedStandName.clear();
    gf_resetParkAirportPlace();
}

void gf_parkAirportStep(bool notice) {
    lf_endCalculationWhenDone();
    if (parkCalculationRequest) {
        lf_calculateRequested();
        return;
    }
    const LatLon user = lf_user();
    if (std::fabs(user.lat) <= knownPositionDegrees && std::fabs(user.lon) <= knownPositionDegrees) return;
    gf_sortParkAirports(user);
    if (gf_hasParkAirport())
        lf_checkParkAirportInSight(user);
    else
        lf_chooseParkAirport(user, notice);
}

bool gf_rereadParkAirports(std::string& notice) {
    if (!gf_readMyParkAirports()) return false;
    // The file keeps its own order; a destination stays the head.
    const std::string destination = settings::DESTINATION.value.load();
    if (!destination.empty()) {
        try {
            const FixedCode<4> code(destination);
            if (const Airport* airport = gf_airportByIcao(code))
                gf_setDestinationFirst(code, {airport->lat, airport->lon});
        } catch (const std::invalid_argument&) {
            gf_logError(fmt::format("destination '{}' is no airport code", destination));
        }
    }
    if (userOnGroundKnown.load() && !calculatingParking.load() && !parkAirportList.empty()) {
        const ParkAirport& head = parkAirportList.front();
        if (gf_hasParkAirport() && head.icao == parkAirport.icao && gf_userStandName(lf_user()).empty() &&
            !head.stand.empty() && head.stand != reservedStandName) {
            notice = fmt::format("reserved stand changed from '{}' to '{}'", reservedStandName, head.stand);
            gf_setStandReserved(reservedStandName, false);
            reservedStandName = head.stand;
            gf_clearStand(reservedStandName);
            gf_setStandReserved(reservedStandName, true);
            gf_repaintStatusBand();
        }
    }
    if (notice.empty()) notice = "park airports and stands are okay";
    return true;
}

void gf_storeParkAirportStand(const std::string& stand) {
    if (parkAirportList.empty() || !gf_hasParkAirport()) return;
    ParkAirport& head = parkAirportList.front();
    if (head.icao != parkAirport.icao || head.stand == stand) return;
    head.stand = stand;
    gf_writeMyParkAirport();
}

std::optional<LatLon> gf_firstParkAirportPosition() {
    if (parkAirportList.empty()) return std::nullopt;
    return parkAirportList.front().position;
}

void gf_resetParkAirport() {
    if (ParkFileRead.load()) {
        gf_saveParkAirportFile();
        gf_restoreUserParkSettings();
    }
    gf_resetParkFileState();
    if (!settings::INITIAL_LOAD_ONLY.value.load()) gf_enableControlOf(settings::nowButton, false);
    gf_enableControlOf(settings::flushStaticButton, false);
    parkAirport = {};
    // A park airport given up before its file was read leaves no read to do.
    parkCalculationRequest = false;
    reservedStandName.clear();
    gf_resetParkAirportPlace();
    for (std::string StatusTexts::*text :
         {&StatusTexts::parkAirport, &StatusTexts::parkingFile, &StatusTexts::parkingFileStatus,
          &StatusTexts::qualityFactor, &StatusTexts::reservedStand})
        gf_setStatusText(text, "");
    mainWindow.standCount.store(0);
    mainWindow.parkingFileRead.store(false);
    mainWindow.parkingFileHandMade.store(false);
    mainWindow.reservedStandFound.store(false);
    mainWindow.learnedUpdates.store(0);
    gf_repaintStatusBand();
    gf_repaintStatisticsBand();
    gf_resetStaticAdjustment();
    parkCandidates.clear();
    gf_clearStandTable();
}
