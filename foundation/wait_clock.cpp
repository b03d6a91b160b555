// The scaled clock and the run's clock.
#include "foundation/wait_clock.h"

#include "foundation/log.h"

#include <fmt/format.h>

#include <cmath>
#include <cstdlib>
#include <mutex>
#include <string>

namespace {

using SteadyClock = std::chrono::steady_clock;

// Lets a run's time pass at another pace than real time. The scale is read from the environment,
// checked against these limits and built into a WaitClock that converts between scaled and steady
// time around one origin.
constexpr double lowestScale = 0.1;
constexpr double highestScale = 100.0;
constexpr const char* scaleVariable = "TARNWICK_TIME_SCALE";

}  // namespace

double gf_timeScaleFromText(const char* text) {
    if (text == nullptr || *text == '\0') return 1.0;
    char* end = nullptr;
    const double scale = std::strtod(text, &end);
    // Text after the number, as in "10x", is refused as well. NaN would pass both comparisons,
    // hence the finiteness test; the lower limit also keeps the division by the scale away from
    // zero.
    if (end == text || *end != '\0' || !std::isfinite(scale) || scale < lowestScale || scale > highestScale) {
        gf_logError(fmt::format("{} '{}' is no number from {} to {}, the clock runs at its own pace", scaleVariable,
                                text, lowestScale, highestScale));
        return 1.0;
    }
    if (scale != 1.0) gf_logLine(fmt::format("The run's clock runs {} times as fast ({})", scale, scaleVariable));
    return scale;
}

WaitClock gf_scaledWaitClock(double scale) {
    if (scale == 1.0) return gf_steadyWaitClock();
    const SteadyClock::time_point origin = SteadyClock::now();
    // At scale 10, two real seconds after the origin read as twenty.
    const auto scaled = [scale](SteadyClock::duration d) {
        return std::chrono::duration_cast<SteadyClock::duration>(std::chrono::duration<double>(d) * scale);
    };
    // The way back, for sleeping: a wake-up time twenty scaled seconds after the origin is reached
    // after two real ones.
    const auto unscaled = [scale](SteadyClock::duration d) {
        return std::chrono::duration_cast<SteadyClock::duration>(std::chrono::duration<double>(d) / scale);
    };
    return WaitClock{[origin, scaled] { return origin + scaled(SteadyClock::now() - origin); },
                     [origin, unscaled](SteadyClock::time_point until) {
                         std::this_thread::sleep_until(origin + unscaled(until - origin));
                     }};
}

double gf_runTimeScale() {
    static std::once_flag once;
    static double scale = 1.0;
    // Later calls from any thread get the stored value, so a change of the variable during the run
    // has no effect.
    std::call_once(once, [] { scale = gf_timeScaleFromText(std::getenv(scaleVariable)); });
    return scale;
}

// With a scale other than 1, each call starts a new origin, so time points of one such clock must
// not be waited for with another.
WaitClock gf_runWaitClock() { return gf_scaledWaitClock(gf_runTimeScale()); }
