// What the whole-run benchmarks share: a scratch folder, the program folder with the demo data
// and its settings, free UDP ports for the readers, the stand-ins as processes and a feed of
// aircraft circling the user.
#pragma once

#include "foundation/folders.h"
#include "foundation/geo.h"
#include "foundation/log.h"
#include "platform/net/udp_socket.h"
#include "platform/process/child_process.h"
#include "tools/routegen/demo_inputs.h"

#include <fmt/format.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace bench_run {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The stand-ins' build folder beside the benchmark program's.
inline std::string toolsFolderBeside(const char* program) {
    return (fs::absolute(fs::path(program)).parent_path() / ".." / "tools").string();
}

inline std::uint16_t freeUdpPort() {
    net::UdpSocket socket;
    if (socket.open() != 0 || socket.bind({net::loopbackAddress, 0}) != 0) return 0;
    return socket.localEndpoint().value_or(net::Endpoint{}).port;
}

// Removed at the end unless TARNWICK_BENCH_KEEP is set.
class Folder {
public:
    explicit Folder(const std::string& name) {
        path_ = fs::temp_directory_path() / fmt::format("tarnwick_{}_{}", name, std::random_device{}());
        fs::create_directories(path_);
    }
    ~Folder() {
        if (std::getenv("TARNWICK_BENCH_KEEP") == nullptr) {
            std::error_code ignored;
            fs::remove_all(path_, ignored);
        }
    }
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

// The program's folder (made current) with the demo data, settings that name the demo simulator,
// the readers' ports and no download site; the log is opened there. Returns the folder that was
// current before.
struct ReaderPorts {
    std::uint16_t traffic = freeUdpPort();
    std::uint16_t weather = freeUdpPort();
};
inline fs::path enterProgramFolder(const Folder& folder, const ReaderPorts& ports) {
    const fs::path program = folder.path() / "program";
    for (const char* sub : {"docs", "input", "output"}) fs::create_directories(program / sub);
    for (const char* name : {"dbase.enc", "airports.enc", "AIG-regcodes.enc"})
        fs::copy_file(fs::path(TARNWICK_DEMO_INPUT_DIR) / name, program / "input" / name);
    const fs::path sim(TARNWICK_DEMO_SIM_DIR);
    setenv("TARNWICK_APPDATA", (folder.path() / "roaming").c_str(), 1);
    setenv("TARNWICK_DOWNLOAD_SITE", "http://127.0.0.1:9/downloads/", 1);
    setenv("TARNWICK_PORT_TRAFFIC", std::to_string(ports.traffic).c_str(), 1);
    setenv("TARNWICK_PORT_WEATHER", std::to_string(ports.weather).c_str(), 1);
    gf_resetDataFolder();
    fs::create_directories(gf_dataFolder());
    std::ofstream(gf_parametersPath()) << fmt::format(
        R"(<root><parameters><parameter name="PROGRAM_VERSION" value="12.2.0"/>
<parameter name="SIM_INSTALL_PATH" value="{}"/><parameter name="lfolder0" value="{}"/>
<parameter name="lfolder1" value="{}"/><parameter name="SCAN_AIRPORTS" value="false"/>
<parameter name="AUTO_RANGE" value="false"/><parameter name="RANGE" value="40"/></parameters></root>)",
        sim.string(), (sim / "Addons/AIG_AI/SimObjects/Airplanes").string(), (sim / "SimObjects/Airplanes").string());
    gf_openLogIn(folder.path());
    const fs::path previous = fs::current_path();
    fs::current_path(program);
    return previous;
}

// The simulator stand-in with `arguments` added, once it listens (TARNWICK_SIMHOST_PORT is then
// its port); nullopt when it did not start.
inline std::optional<platform::ChildProcess> startSimhost(const std::string& toolsFolder, const Folder& folder,
                                                          std::vector<std::string> arguments) {
    const fs::path portFile = folder.path() / "simhost.port";
    arguments.insert(arguments.begin(), {"--port", "0", "--port-file", portFile.string()});
    auto simhost = platform::gf_startProcess(toolsFolder + "/simhost/tarnwick-simhost", arguments,
                                             (folder.path() / "simhost.out").string());
    const auto start = Clock::now();
    while (!(fs::exists(portFile) && fs::file_size(portFile) > 0) && Clock::now() - start < std::chrono::seconds(10))
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::string port;
    std::ifstream(portFile) >> port;
    if (port.empty()) return std::nullopt;
    setenv("TARNWICK_SIMHOST_PORT", port.c_str(), 1);
    return simhost;
}

// Who flies: an airline's callsign, a type and a registration of the demo fleets, so that the
// livery matching finds each its livery.
struct Identity {
    std::string callsign;
    std::string type;
    std::string registration;
};

// `count` airline aircraft of the demo fleets whose registrations are not in `taken`; fewer when
// the fleets hold fewer.
inline std::vector<Identity> demoFleetIdentities(std::size_t count, const std::set<std::string>& taken = {}) {
    std::vector<Identity> identities;
    const auto fleets =
        routegen::gf_readDemoFleets((fs::path(TARNWICK_DEMO_DATA_DIR) / "tools" / "tables" / "fleets.txt").string());
    for (const routegen::DemoFleetAircraft& a : fleets) {
        if (identities.size() == count) break;
        if (a.airline.size() != 3 || taken.contains(a.registration)) continue;
        identities.push_back({fmt::format("{}{}", a.airline, 7000 + identities.size()), a.model, a.registration});
    }
    return identities;
}

// The aircraft circling `centre` 5 to 35 NM out at 4000 to 30000 ft, a line each every 4 s, for
// `seconds`.
inline std::string circlingFeed(const LatLon& centre, const std::vector<Identity>& aircraft, double seconds) {
    std::mt19937 random(17);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::string feed;
    struct Target {
        double bearing, distanceNm, altitude, speed;
    };
    std::vector<Target> targets;
    const std::size_t count = aircraft.size();
    for (std::size_t i = 0; i < count; ++i)
        targets.push_back({unit(random) * 6.283, 5.0 + 30.0 * unit(random), 4000.0 + 26000.0 * unit(random),
                           200.0 + 200.0 * unit(random)});
    for (double t = 0.0; t < seconds; t += 4.0) {
        for (std::size_t i = 0; i < count; ++i) {
            Target& target = targets[i];
            const Identity& who = aircraft[i];
            const double offset = t + static_cast<double>(i) * 4.0 / static_cast<double>(count);
            // Along the circle: the angle moves by the distance flown.
            const double bearing = target.bearing + target.speed * offset / 3600.0 / target.distanceNm;
            const LatLon at = gf_destinationPoint(centre, bearing, target.distanceNm * 1852.0 / 0.3048);
            const double track = std::fmod((bearing + 1.5708) * 57.29578 + 360.0, 360.0);
            feed += fmt::format(
                "{:.3f} RTTFC,{},{:.5f},{:.5f},{:.0f},0,0,{:.1f},{:.1f},{},{},{},AMS,LHR,{:.2f},X2,{},"
                "adsb_icao,{:.0f},250,260,0.4,0.00,0.0,{:.1f},{:.1f},0,none,A3,1013.2,0,{:.1f},0.1,-19.6,240,14\n",
                offset, 5000000 + i, at.lat, at.lon, target.altitude, track, target.speed, who.callsign, who.type,
                who.registration, 1766318400.0 + offset, who.callsign, target.altitude, track, track, track);
        }
    }
    return feed;
}

}  // namespace bench_run
