// Weather datagrams: the "QNH" value in hectopascals or hundredths of inches of mercury.
#include "realtraffic/qnh_reader.h"

#include "foundation/log.h"
#include "foundation/shell_state/window_display.h"
#include "foundation/text_helpers.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <stdexcept>

// Turns a weather datagram into the current sea-level pressure: the JSON is parsed, the value
// brought to an integer, converted from inches where needed, clamped and published. The result
// goes out through atomics, of which currentQnh is the one the traffic reader corrects altitudes
// with. A datagram without a usable value leaves the last pressure standing.
QnhReader qnhReader;

namespace {

constexpr std::int32_t lowestQnh = 900;
constexpr std::int32_t highestQnh = 1100;
constexpr double hectopascalsPerHundredthInch = 0.33865307;

// Halves away from zero; a result outside an int fails the datagram.
std::int32_t lf_roundToInt(double value) {
    const double rounded = std::round(value);
    // The range test is negated so that NaN, which fails both comparisons, throws as well.
    if (!(rounded >= static_cast<double>(std::numeric_limits<std::int32_t>::min()) &&
          rounded <= static_cast<double>(std::numeric_limits<std::int32_t>::max())))
        throw std::out_of_range(fmt::format("QNH {} does not fit an int", value));
    return static_cast<std::int32_t>(rounded);
}

// Text after the digits is ignored, so "1013 hPa" gives 1013.
std::optional<std::int32_t> lf_leadingInt(const std::string& text) {
    std::int32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc()) return std::nullopt;
    return value;
}

}  // namespace

void QnhReader::stopped() { gf_logLine("QNH Reader has stopped"); }

void QnhReader::processDatagram() {
    const std::string text = gf_printableText(datagram());
    try {
        const nlohmann::json document = nlohmann::json::parse(datagram());
        const bool emptyContainer = (document.is_object() || document.is_array()) && document.empty();
        const nlohmann::json* value = nullptr;
        if (document.is_object() && !emptyContainer) {
            const auto it = document.find("QNH");
            if (it != document.end() && !it->is_null()) value = &*it;
        }
        // The pointer is still null for a missing key, a JSON null and a document that is not an
        // object.
        if (value == nullptr) {
            gf_logLine(fmt::format("no QNH {}", text));
            return;
        }
        std::int64_t qnh = 0;
        if (value->is_number_integer()) {
            // Signed and unsigned alike; anything outside an int cannot be a pressure.
            qnh = value->is_number_unsigned()
                      ? static_cast<std::int64_t>(std::min<std::uint64_t>(value->get<std::uint64_t>(),
                                                                          std::numeric_limits<std::int32_t>::max()))
                      : std::clamp<std::int64_t>(value->get<std::int64_t>(), std::numeric_limits<std::int32_t>::min(),
                                                 std::numeric_limits<std::int32_t>::max());
        } else if (value->is_number_float()) {
            // The step through float absorbs tiny errors: 1013.4999999 becomes 1013.5 and rounds
            // to 1014.
            qnh = lf_roundToInt(static_cast<float>(value->get<double>()));
        } else if (value->is_string()) {
            const auto read = lf_leadingInt(value->get<std::string>());
            if (!read) {
                gf_logError(
                    fmt::format("QNH string parse error: {} in {}", gf_printableText(value->get<std::string>()), text));
                return;
            }
            qnh = *read;
        } else {
            gf_logLine(fmt::format("no QNH {}", text));
            return;
        }
        double pressure = static_cast<double>(qnh);
        // Above 1100 the number counts hundredths of an inch: 2992 * 0.33865307 is about 1013.25
        // and becomes 1013.
        if (qnh > highestQnh) pressure = std::round(pressure * hectopascalsPerHundredthInch);
        const auto result = static_cast<std::int32_t>(std::clamp<double>(pressure, lowestQnh, highestQnh));
        // An unchanged value is skipped, but not the standard one: lastQnh starts at 1013 and
        // returns to it on a new contact, so a first received 1013 would otherwise pass for old
        // and never be published.
        if (result != lastQnh.load() || result == standardQnh) {
            lastQnh.store(result);
            currentQnh.store(result);
            mainWindow.qnhShown.store(result);
            std::int32_t idle = lampIdle;
            // Moves the lamp to receiving only from idle; in any other state it stays as it is.
            mainWindow.qnhReaderLamp.compare_exchange_strong(idle, lampReceiving);
            gf_repaintStatusBand();
        }
    } catch (const std::exception& error) {
        gf_logLine(fmt::format("Exception {}, in {}", gf_printableText(error.what()), text));
    }
}

void gf_resetCurrentQnh() { currentQnh.store(standardQnh); }
