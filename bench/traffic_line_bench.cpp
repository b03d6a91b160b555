// Traffic line parsing against the floor of only splitting the same lines at commas, and a
// burst of 2,000 datagrams sent back to back, as RealTraffic sends a region's traffic, through
// the Traffic Reader on loopback.
#include "bench/display_reporter.h"
#include "foundation/settings_catalogue.h"
#include "platform/net/udp_socket.h"
#include "realtraffic/park_airport_place.h"
#include "realtraffic/traffic_reader.h"
#include "realtraffic/udp_receiver.h"

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

// Serves both as the reader's reference position and as the park airport's place; the generated
// positions lie within two tenths of a degree of it.
const LatLon schiphol{52.3086, 4.7639};

// A recorded mix around Schiphol, spread over many aircraft: approaches, departures and
// aircraft on the ground, with the odd line that is dropped or fails.
std::vector<std::string> recordedLines() {
    // Each template has 36 comma-separated fields. The third and fourth carry fixed altitudes, -25
    // and 1200, and leave {alt} out, which fmt accepts because it ignores named arguments that a
    // format does not use.
    const char* templates[] = {
        "RTTFC,{id},{lat:.5f},{lon:.5f},{alt},-800,0,57.0,160.0,KLM{n},B738,PH-B{r},LHR,AMS,{t}.00,X2,KL{n},"
        "adsb_icao,2658,165,168,0.254,0.00,0.0,55.9,57.4,-800,none,A3,1012.8,2000,57.4,0.1,-19.6,240,14",
        "RTTFC,{id},{lat:.5f},{lon:.5f},{alt},2400,0,237.0,165.0,TRA{n},B738,PH-H{r},AMS,AGP,{t}.00,X2,HV{n},"
        "adsb_icao,475,160,-1,0.259,0.00,12.5,236.1,237.6,2400,none,A3,1012.8,6000,237.6,0.1,-19.6,240,14",
        "RTTFC,{id},{lat:.5f},{lon:.5f},-25,0,1,355.0,14.0,KLM{n},E190,PH-E{r},BLL,AMS,{t}.50,X2,KL{n},"
        "adsb_icao,0,0,-1,0.000,0.00,0.0,353.5,355.0,0,none,A3,1012.8,0,355.0,0.1,-19.6,240,14",
        "RTTFC,{id},{lat:.5f},{lon:.5f},1200,0,0,90.0,100.0,null,GLID,D-{r},null,null,{t}.00,X2,null,"
        "mlat,0,0,-1,0.000,0.00,0.0,90.0,90.0,0,none,B4,1012.8,0,90.0,0.1,-19.6,240,14",
    };
    std::vector<std::string> lines;
    for (int i = 0; i < 2000; ++i) {
        // The cycles 97 and 89 share no factor, so a position would repeat only after 8,633 lines,
        // more than are made here. For i = 100 the remainders are 3 and 11, which gives 52.206 and
        // 4.633.
        const double lat = 52.2 + (i % 97) * 0.002;
        const double lon = 4.6 + (i % 89) * 0.003;
        // fmt::runtime is needed because the template is picked by i % 4 at run time and cannot
        // pass the compile-time format check. Ids step by 37, so no two lines share an aircraft.
        lines.push_back(fmt::format(fmt::runtime(templates[i % 4]), fmt::arg("id", 4700000 + i * 37),
                                    fmt::arg("lat", lat), fmt::arg("lon", lon), fmt::arg("alt", 500 + (i % 60) * 100),
                                    fmt::arg("n", 1000 + i), fmt::arg("r", fmt::format("{:03}", i % 1000)),
                                    fmt::arg("t", 1766318400 + i)));
    }
    return lines;
}

const std::vector<std::string>& lines() {
    // Built on the first call and kept, so that the benchmarks all work on the very same strings.
    static const std::vector<std::string> recorded = recordedLines();
    return recorded;
}

void BM_TrafficLineSplitFloor(benchmark::State& state) {
    std::vector<std::string_view> fields;
    // Room for more than the 36 fields of a line, so that push_back never allocates and the floor
    // holds only the comma search and the storing of views.
    fields.reserve(64);
    for (auto _ : state) {
        for (const std::string& line : lines()) {
            const std::string_view text(line);
            fields.clear();
            std::size_t start = 0;
            for (std::size_t comma; (comma = text.find(',', start)) != std::string_view::npos; start = comma + 1)
                fields.push_back(text.substr(start, comma - start));
            // The loop stores a field only when it finds the comma behind it, so the last field is
            // added here: "a,b" gives "a" in the loop and "b" now.
            fields.push_back(text.substr(start));
            // Nothing reads the fields afterwards; these two calls keep the compiler from dropping
            // the split as dead work.
            benchmark::DoNotOptimize(fields.data());
            benchmark::ClobberMemory();
        }
    }
    // The library turns this count into the items_per_second counter, from which RatioReporter
    // derives the time per line.
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * lines().size()));
}
BENCHMARK(BM_TrafficLineSplitFloor);

void BM_TrafficLineProcessDatagram(benchmark::State& state) {
    // Static because the library may call this function several times while it looks for an
    // iteration count; the same reader then serves each call.
    static TrafficReader reader;
    gf_resetSettings();
    settings::RANGE.value = 100;
    reader.setReferencePosition(schiphol);
    gf_publishParkAirportPlace(ParkAirportPlace{schiphol, -11.0});
    {
        // The braces release the mutex before the loop, which locks it again in each iteration.
        std::lock_guard lock(trafficRecordMutex);
        trafficIntakeEnabled = true;
    }
    for (auto _ : state) {
        for (const std::string& line : lines()) reader.takeDatagram(line);
        // Locked only after the whole set has been taken. Emptying the queue each time keeps it
        // from growing with the number of iterations.
        std::lock_guard lock(trafficRecordMutex);
        benchmark::DoNotOptimize(incomingRecordQueue.size());
        incomingRecordQueue.clear();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * lines().size()));
    std::lock_guard lock(trafficRecordMutex);
    trafficIntakeEnabled = false;
}
BENCHMARK(BM_TrafficLineProcessDatagram);

// 2,000 datagrams back to back to the Traffic Reader's thread while the traffic tick holds the
// record queue, as it does while it takes records: the socket must hold the burst until then.
void BM_TrafficBurstReceived(benchmark::State& state) {
    constexpr int burst = 2000;
    double fraction = 0.0;
    gf_resetSettings();
    settings::RANGE.value = 100;
    trafficReader.setReferencePosition(schiphol);
    for (auto _ : state) {
        // Reset before the thread starts: a port left from an earlier run would end the wait below
        // at once, and a stop flag still set would reach the new thread.
        trafficReader.boundPort.store(0);
        trafficReader.datagramCount.store(0);
        trafficReader.stop.store(false);
        std::thread readerThread([] { gf_trafficReaderThread(0, true); });
        const auto bindDeadline = std::chrono::steady_clock::now() + 2s;
        while (trafficReader.boundPort.load() == 0 && std::chrono::steady_clock::now() < bindDeadline)
            std::this_thread::sleep_for(1ms);
        const net::Endpoint target{net::loopbackAddress, trafficReader.boundPort.load()};
        net::UdpSocket sender;
        sender.open();
        {
            // Held until the last datagram is sent; the closing brace lets the reader at the queue
            // again.
            std::lock_guard tick(trafficRecordMutex);
            trafficIntakeEnabled = true;
            for (int i = 0; i < burst; ++i)
                sender.sendTo(lines()[static_cast<std::size_t>(i) % lines().size()], target);
        }
        const auto drainDeadline = std::chrono::steady_clock::now() + 2s;
        // UDP does not report a lost datagram, so the count may never reach the burst and the
        // deadline has to end the wait.
        while (trafficReader.datagramCount.load() < burst && std::chrono::steady_clock::now() < drainDeadline)
            std::this_thread::sleep_for(1ms);
        // Read before the reader is stopped: 1,990 datagrams counted out of 2,000 give 0.995.
        fraction = static_cast<double>(trafficReader.datagramCount.load()) / burst;
        gf_stopReaders();
        trafficReader.closeSocket();
        // Joined before the mutex is locked below, since a reader still waiting for that mutex
        // could not finish while this thread held it.
        readerThread.join();
        std::lock_guard lock(trafficRecordMutex);
        incomingRecordQueue.clear();
        trafficIntakeEnabled = false;
    }
    state.counters["received_fraction"] = fraction;
}
// Wall time is used because the receiving happens on another thread and this one mostly sleeps.
BENCHMARK(BM_TrafficBurstReceived)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// Keeps each run's time per item and counters so that the goals can be printed as ratios.
class RatioReporter : public CollectingDisplayReporter {
public:
    void collect(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            const auto items = run.counters.find("items_per_second");
            // Runs without an item count, such as the burst, get no entry here. A rate of
            // 4,000,000 lines a second is kept as 0.25 microseconds a line.
            if (items != run.counters.end() && items->second.value > 0)
                secondsPerItem[run.benchmark_name()] = 1.0 / items->second.value;
            // Keyed by counter name alone, so a later run replaces an earlier one's value.
            for (const auto& [name, counter] : run.counters) counters[name] = counter.value;
        }
    }
    std::map<std::string, double> secondsPerItem;
    std::map<std::string, double> counters;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Looked up by the exact run name. Options such as a minimum time add a suffix to that name,
    // and the ratio would then no longer be printed.
    const auto floor = reporter.secondsPerItem.find("BM_TrafficLineSplitFloor");
    const auto parse = reporter.secondsPerItem.find("BM_TrafficLineProcessDatagram");
    if (floor != reporter.secondsPerItem.end() && parse != reporter.secondsPerItem.end())
        std::printf("RATIO traffic_line_parse_vs_split_floor %.2f <= 4\n", parse->second / floor->second);
    // Found through its counter, as the burst's run name carries suffixes for its iterations and
    // real time.
    if (const auto burst = reporter.counters.find("received_fraction"); burst != reporter.counters.end())
        std::printf("RATIO traffic_burst_received_fraction %.3f >= 1.0\n", burst->second);
    benchmark::Shutdown();
    return 0;
}
