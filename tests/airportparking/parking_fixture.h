// Shared ground of the parking tests: a program folder of its own as the current folder, a small
// dbase, the airports database, the park-airport hooks, airport-file texts, and printing of
// stands and entries.
#pragma once

#include "aircraftdata/airport_table.h"
#include "aircraftdata/code_pools.h"
#include "aircraftdata/data_file_key.h"
#include "aircraftdata/dbase.h"
#include "airportparking/learned_updates.h"
#include "airportparking/park_file_hooks.h"
#include "airportparking/park_file_state.h"
#include "airportparking/park_settings.h"
#include "airportparking/stand_table.h"
#include "foundation/folders.h"
#include "foundation/settings_catalogue.h"
#include "foundation/shell_state/message_line.h"
#include "foundation/shell_state/window_display.h"
#include "support/scoped_env.h"
#include "support/scratch_folder.h"
#include "tools/datakit/secret_stream.h"

#include <fmt/format.h>
#include <fmt/ranges.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

// Gives each parking test a scratch program folder as the current folder and puts the global
// tables, settings and hooks back to a known state before and after it. The free functions build
// airport files from XML fragments and fill a small dbase; ParkingTest ties them together and
// records what the hooks are told. The PrintTo overloads lie outside the test namespace, beside
// the types they print, so that GoogleTest finds them when a comparison fails.
inline void PrintTo(const ParkDataEntry& e, std::ostream* os) {
    *os << fmt::format("{{reg {} ids {}/{}/{} c{} d{} cs '{}:{}' hh {} order {} day {} file {} real {} cpl {}}}", e.reg,
                       e.identity.airlineId, e.identity.operatorId, e.identity.modelId, e.identity.cargo,
                       e.identity.fromDbase, e.callsign1, e.callsign2, e.hh.to_string(), e.order, e.day,
                       e.fromAirportFile, e.real, e.cpl);
}

// The four flags are printed without gaps, in the order selected, liveOccupied, reserved, blocked.
// The entries follow through the overload for ParkDataEntry.
inline void PrintTo(const Stand& s, std::ostream* os) {
    *os << fmt::format(
        "{{{} #{} at {:.6f}/{:.6f} hdg {:.4f} r {:.6f} type {} man {} rch {} cch {} cargo {} ramp {} "
        "heli {} flags {}{}{}{} overlaps {} entries:",
        s.name, s.number, s.lat, s.lon, s.heading, s.radius, s.type, s.manual, s.radiusChanged, s.cargoChanged, s.cargo,
        s.ramp, s.heli, s.selected, s.liveOccupied, s.reserved, s.blocked, fmt::join(s.overlaps, ","));
    for (const ParkDataEntry& e : s.options) {
        *os << ' ';
        PrintTo(e, os);
    }
    *os << '}';
}

namespace parking_testing {

namespace fs = std::filesystem;

// The ids come from the code pools, which resetAll resets, so an identity has to be built within
// the test that uses it.
inline AircraftIdentity dbaseIdentity(std::string_view airline, std::string_view model, std::uint8_t cargo = 0) {
    AircraftIdentity ids;
    ids.airlineId = gf_internAirline(airline);
    ids.modelId = gf_internModel(model);
    ids.cargo = cargo;
    ids.fromDbase = 1;
    return ids;
}

// Registrations the tests use, sorted as the dbase keeps them.
inline void installDbase() {
    Dbase dbase;
    dbase.records = {
        {"D-AIPA", dbaseIdentity("DLH", "A320")}, {"PH-BXA", dbaseIdentity("KLM", "B738")},
        {"PH-BXB", dbaseIdentity("KLM", "B738")}, {"PH-CKA", dbaseIdentity("MPH", "B744", 1)},
        {"PH-EZA", dbaseIdentity("KLM", "E190")},
    };
    gf_setDbase(std::move(dbase));
}

// Has the info elements of a valid header. Tests pass an older version to have learned uses
// cleared, or replace the whole element to have a file refused.
inline std::string metaXml(std::string_view version = "12.2.0") {
    return fmt::format(R"(<meta><info name="author" value="Tarnwick_P3D"/><info name="version" value="{}"/>)"
                       R"(<info name="copyright" value="(c) test"/><info name="sim" value="3"/></meta>)",
                       version);
}

// Name and value go in without escaping, so they must not hold quotes or other XML markup.
inline std::string parameterXml(std::string_view name, std::string_view value) {
    return fmt::format(R"(<parameter name="{}" value="{}"/>)", name, value);
}

// An airport file: the header, the parameters and the parkpos elements as given.
inline std::string apfXml(const std::string& parameters, const std::string& parkpos,
                          const std::string& meta = metaXml()) {
    return "<?xml version=\"1.0\"?>\n<root>" + meta + "<parameters>" + parameters + "</parameters><parkpositions>" +
           parkpos + "</parkpositions></root>\n";
}

// A program folder as the current folder, every table and state the parking code reads reset,
// and the park airport EHAM.
class ParkingTest : public ::testing::Test {
protected:
    // The members, including the redirected TARNWICK_APPDATA, exist before this body runs, so the
    // data folder is created inside the scratch folder. The dbase has to come after resetAll,
    // which would clear it and the code pools again.
    ParkingTest() {
        previous_ = fs::current_path();
        fs::current_path(folder_.path());
        resetAll();
        fs::create_directories(gf_dataFolder());
        installDbase();
        ParkFileHooks hooks;
        // Read at the time of the call, so a test can change parkIcao between two reads.
        hooks.parkAirportIcao = [this] { return parkIcao; };
        hooks.setParkAirportElevation = [this](std::int32_t feet) { airportElevations.push_back(feet); };
        hooks.setReaderParkElevation = [this](std::int32_t feet) { readerElevations.push_back(feet); };
        gf_setParkFileHooks(std::move(hooks));
    }
    // The hooks hold a pointer to this fixture and are dropped here while it still exists. The
    // current folder is left before folder_ is destroyed, as Windows does not remove a folder that
    // is in use as the current one.
    ~ParkingTest() override {
        resetAll();
        fs::current_path(previous_);
    }

    // The tests of a program share one process and thus these globals. State newly added to the
    // parking code has to be reset here too, or one test's result would depend on another's.
    static void resetAll() {
        gf_resetSettings();
        gf_resetDataFolder();
        gf_resetParkFileHooks();
        gf_resetParkFileState();
        gf_resetWindowDisplay();
        gf_resetMessageLine();
        gf_clearStands();
        gf_resetAirportTable();
        gf_resetDbase();
        gf_resetCodePools();
        LearnedUpdateCount = 0;
        UserParkSettings = {};
    }

    // Writes the file below the program folder, making its folders.
    void write(const fs::path& relative, const std::string& text) const {
        fs::create_directories((folder_.path() / relative).parent_path());
        testing_support::writeFile(folder_.path() / relative, text);
    }
    std::string read(const fs::path& relative) const { return testing_support::readFile(folder_.path() / relative); }

    // The airports database from <ap> elements, encrypted and read as the program does.
    void installAirports(const std::string& elements) {
        // Takes the program's own route, from plain XML through encryption to reading, so a test's
        // airports pass the same code as real ones.
        write("source/airports.xml", "<?xml version=\"1.0\"?>\n<root><airports>\n" + elements + "</airports></root>\n");
        fs::create_directories("input");
        // The returned optional holds a value only on failure. A failing ASSERT leaves just this
        // function; the calling test carries on.
        ASSERT_FALSE(gf_encryptFile("source/airports.xml", "input/airports.enc", defaultDataFileKey).has_value());
        ASSERT_TRUE(gf_readAirportsFrom("input/airports.enc", "input/airports.xml"));
    }

    std::string logBody() const { return folder_.logBody(); }

    ScratchFolder folder_;
    FixedCode<4> parkIcao{"EHAM"};
    // One value per hook call, in order, so the length also shows how often the hook was called.
    std::vector<std::int32_t> airportElevations;
    std::vector<std::int32_t> readerElevations;

private:
    fs::path previous_;
    // Needs folder_ and so has to be declared after it. Being destroyed first, it restores the
    // variable before the folder goes.
    const testing_support::ScopedEnv appData_{"TARNWICK_APPDATA", (folder_.path() / "roaming").string()};
};

}  // namespace parking_testing
