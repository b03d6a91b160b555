// libFuzzer target: any bytes as a traffic datagram and as a weather datagram. The first byte
// picks the reader's situation (park airport, its elevation, airborne only, callsign
// collection, intake, the QNH); the rest is the datagram.
#include "foundation/settings_catalogue.h"
#include "realtraffic/park_airport_place.h"
#include "realtraffic/qnh_reader.h"
#include "realtraffic/traffic_reader.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static TrafficReader reader;
    static QnhReader weather;
    if (size == 0) return 0;
    const std::uint8_t options = data[0];
    const std::string_view datagram(reinterpret_cast<const char*>(data + 1), size - 1);

    const LatLon schiphol{52.3086, 4.7639};
    reader.setReferencePosition(schiphol);
    if (options & 1)
        gf_publishParkAirportPlace(ParkAirportPlace{schiphol, -11.0});
    else
        gf_resetParkAirportPlace();
    reader.setParkElevation(options & 2 ? std::optional<double>(-11.0) : std::nullopt);
    settings::AIRBORNE_ONLY.value = (options & 4) != 0;
    reader.collectCallsigns = (options & 8) != 0;
    {
        std::lock_guard lock(trafficRecordMutex);
        trafficIntakeEnabled = (options & 16) == 0;
        incomingRecordQueue.clear();
    }
    settings::RANGE.value = 100;
    currentQnh.store(options & 32 ? 1040 : options & 64 ? 960 : standardQnh);

    reader.takeDatagram(datagram);
    weather.takeDatagram(datagram);
    if (reader.takeSeenCallsigns().size() > 1) __builtin_trap();  // one line, one callsign at most
    return 0;
}
