// The variable table: each known variable with its dimension, reader and (when writable) writer.
// Values are kept in a base unit per dimension (degrees, feet, knots, feet per second, percent).
#include "tools/simhost/sim_variables.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

namespace simhost {

namespace {

using simconnect::DataField;
using simconnect::DataType;
using simconnect::DataValue;

// Maps variable names to fields of an object and converts between a client's unit and the base
// unit of the variable's dimension. Checking, reading and writing share the same two steps:
// lf_find gives the variable and lf_toBase gives the unit's factor. Reading divides the stored
// value by that factor, and writing multiplies by it before the variable's writer runs. Values
// that belong to the world, such as ground altitude and clock, come in through the context, and
// gf_zuluTime splits that clock into day and time.
enum class Dimension { Angle, Length, Speed, VerticalSpeed, Percent, Plain, Text };

// Readers return, and writers take, values in the base unit, so unit conversion stays out of the
// table. The name is a view and copies of the entry are handed out, so it has to point at a string
// literal.
struct Variable {
    std::string_view name;
    Dimension dimension;
    std::function<DataValue(const SimObject&, const VariableContext&)> read;
    std::function<void(SimObject&, double)> write;  // empty: read-only
};

// Forces the double alternative of DataValue. gf_readVariable converts units and rounds only for a
// double, so a numeric reader that returned an integer would skip both.
DataValue lf_number(double value) { return value; }

// Index of "GENERAL ENG THROTTLE LEVER POSITION:n": n from 1 to 4.
std::optional<std::size_t> lf_throttleIndex(std::string_view upperName) {
    constexpr std::string_view prefix = "GENERAL ENG THROTTLE LEVER POSITION:";
    // The length test allows exactly one character after the colon, so an index such as 12 or a
    // missing one is refused, and back() has a character to read.
    if (!upperName.starts_with(prefix) || upperName.size() != prefix.size() + 1) return std::nullopt;
    const char digit = upperName.back();
    if (digit < '1' || digit > '4') return std::nullopt;
    // Lever numbers start at 1 and array indexes at 0: lever 3 gives index 2.
    return static_cast<std::size_t>(digit - '1');
}

// Built on the first call and shared afterwards. A null writer marks a read-only variable. LIGHT
// STATES drops bits outside lightsAll when written, and GROUND VELOCITY of an AI object is its
// airspeed, as only the user aircraft uses its own ground speed field.
const std::vector<Variable>& lf_variables() {
    static const std::vector<Variable> table = {
        {"PLANE LATITUDE", Dimension::Angle, [](auto& o, auto&) { return lf_number(o.latitude); },
         [](SimObject& o, double v) { o.latitude = v; }},
        {"PLANE LONGITUDE", Dimension::Angle, [](auto& o, auto&) { return lf_number(o.longitude); },
         [](SimObject& o, double v) { o.longitude = v; }},
        {"PLANE ALTITUDE", Dimension::Length, [](auto& o, auto&) { return lf_number(o.altitudeFt); },
         [](SimObject& o, double v) { o.altitudeFt = v; }},
        {"PLANE PITCH DEGREES", Dimension::Angle, [](auto& o, auto&) { return lf_number(o.pitchDeg); },
         [](SimObject& o, double v) { o.pitchDeg = v; }},
        {"PLANE BANK DEGREES", Dimension::Angle, [](auto& o, auto&) { return lf_number(o.bankDeg); },
         [](SimObject& o, double v) { o.bankDeg = v; }},
        {"PLANE HEADING DEGREES TRUE", Dimension::Angle, [](auto& o, auto&) { return lf_number(o.headingDeg); },
         [](SimObject& o, double v) { o.headingDeg = v; }},
        {"VERTICAL SPEED", Dimension::VerticalSpeed, [](auto& o, auto&) { return lf_number(o.verticalSpeedFps); },
         [](SimObject& o, double v) { o.verticalSpeedFps = v; }},
        {"AIRSPEED TRUE", Dimension::Speed, [](auto& o, auto&) { return lf_number(o.airspeedKt); },
         [](SimObject& o, double v) { o.airspeedKt = v; }},
        {"GROUND VELOCITY", Dimension::Speed,
         [](auto& o, auto&) { return lf_number(o.isUser ? o.groundSpeedKt : o.airspeedKt); }, nullptr},
        {"PLANE ALT ABOVE GROUND", Dimension::Length,
         [](auto& o, auto& c) { return lf_number(o.altitudeFt - c.groundAltitudeFt); }, nullptr},
        {"GROUND ALTITUDE", Dimension::Length, [](auto&, auto& c) { return lf_number(c.groundAltitudeFt); }, nullptr},
        {"SIM ON GROUND", Dimension::Plain,
         [](auto& o, auto& c) { return lf_number(gf_onGround(o, c.groundAltitudeFt) ? 1.0 : 0.0); }, nullptr},
        {"ZULU TIME", Dimension::Plain,
         [](auto&, auto& c) { return lf_number(static_cast<double>(gf_zuluTime(c.zuluUnixSeconds).secondsOfDay)); },
         nullptr},
        {"ZULU DAY OF YEAR", Dimension::Plain,
         [](auto&, auto& c) { return lf_number(static_cast<double>(gf_zuluTime(c.zuluUnixSeconds).dayOfYear)); },
         nullptr},
        {"ZULU YEAR", Dimension::Plain,
         [](auto&, auto& c) { return lf_number(static_cast<double>(gf_zuluTime(c.zuluUnixSeconds).year)); }, nullptr},
        {"LIGHT STATES", Dimension::Plain, [](auto& o, auto&) { return lf_number(static_cast<double>(o.lights)); },
         [](SimObject& o, double v) { o.lights = static_cast<std::int64_t>(v) & lightsAll; }},
        {"LIGHT ON STATES", Dimension::Plain, [](auto& o, auto&) { return lf_number(static_cast<double>(o.lights)); },
         nullptr},
        {"STATIC CG TO GROUND", Dimension::Length, [](auto& o, auto&) { return lf_number(o.staticCgFt); }, nullptr},
        {"STATIC PITCH", Dimension::Angle,
         [](auto& o, auto&) { return lf_number(o.staticPitchRad * 180.0 / std::numbers::pi); }, nullptr},
        {"SPOILERS HANDLE POSITION", Dimension::Percent, [](auto& o, auto&) { return lf_number(o.spoilersPercent); },
         [](SimObject& o, double v) { o.spoilersPercent = std::clamp(v, 0.0, 100.0); }},
        {"TITLE", Dimension::Text, [](auto& o, auto&) { return DataValue{o.title}; }, nullptr},
        {"ATC MODEL", Dimension::Text, [](auto& o, auto&) { return DataValue{o.atcModel}; }, nullptr},
        {"ATC ID", Dimension::Text, [](auto& o, auto&) { return DataValue{o.atcId}; }, nullptr},
    };
    return table;
}

// A throttle lever stands for one entry; the table itself holds the fixed names.
std::optional<Variable> lf_find(std::string_view name) {
    const std::string upper = gf_upperAscii(name);
    for (const Variable& variable : lf_variables()) {
        if (variable.name == upper) return variable;
    }
    // Levers are tried after the table, and their entry is made on the spot.
    if (const auto index = lf_throttleIndex(upper)) {
        // The closures below outlive this call, so they capture a copy of the index by value.
        const std::size_t i = *index;
        return Variable{"GENERAL ENG THROTTLE LEVER POSITION", Dimension::Percent,
                        [i](auto& o, auto&) { return lf_number(o.throttlePercent[i]); },
                        [i](SimObject& o, double v) { o.throttlePercent[i] = std::clamp(v, 0.0, 100.0); }};
    }
    return std::nullopt;
}

// Factor from the unit to the dimension's base unit; nullopt for a unit that does not fit.
std::optional<double> lf_toBase(Dimension dimension, std::string_view unit) {
    const std::string u = gf_upperAscii(unit);
    switch (dimension) {
        case Dimension::Angle:
            if (u == "DEGREE" || u == "DEGREES") return 1.0;
            // The factor is multiplied to reach the base unit, so pi radians become 180 degrees.
            if (u == "RADIAN" || u == "RADIANS") return 180.0 / std::numbers::pi;
            return std::nullopt;
        case Dimension::Length:
            if (u == "FEET" || u == "FOOT") return 1.0;
            if (u == "METER" || u == "METERS") return 1.0 / 0.3048;
            return std::nullopt;
        case Dimension::Speed:
            if (u == "KNOT" || u == "KNOTS") return 1.0;
            // A knot is 1852 metres per hour: 10 metres per second is 36000 metres per hour, or
            // about 19.4 knots.
            if (u == "METERS PER SECOND") return 3600.0 / 1852.0;
            if (u == "FEET PER SECOND") return 0.3048 * 3600.0 / 1852.0;
            return std::nullopt;
        case Dimension::VerticalSpeed:
            if (u == "FEET PER SECOND") return 1.0;
            // 600 feet per minute become 10 feet per second.
            if (u == "FEET PER MINUTE") return 1.0 / 60.0;
            if (u == "METERS PER SECOND") return 1.0 / 0.3048;
            return std::nullopt;
        case Dimension::Percent:
            if (u == "PERCENT") return 1.0;
            // A fraction of 0.5 becomes 50 percent.
            if (u == "PERCENT OVER 100") return 100.0;
            return std::nullopt;
        case Dimension::Plain:
            // These units share the factor 1 and are not matched to the particular variable, so
            // SECONDS is also accepted for a flag or a mask.
            if (u.empty() || u == "BOOL" || u == "MASK" || u == "NUMBER" || u == "SECONDS" || u == "SECOND") return 1.0;
            return std::nullopt;
        case Dimension::Text:
            // Text is not scaled; the 1.0 just says that the unit fits.
            if (u.empty() || u == "NONE") return 1.0;
            return std::nullopt;
    }
    return std::nullopt;
}

// A value that is neither a double nor a 64-bit integer, such as text, counts as 0.
double lf_asDouble(const DataValue& value) {
    if (const auto* d = std::get_if<double>(&value)) return *d;
    if (const auto* i = std::get_if<std::int64_t>(&value)) return static_cast<double>(*i);
    return 0.0;
}

}  // namespace

FieldCheck gf_checkField(const DataField& field) {
    const auto variable = lf_find(field.name);
    // The first failing test decides the answer: a field with both a bad name and a bad unit is
    // reported as UnknownName.
    if (!variable) return FieldCheck::UnknownName;
    if (!lf_toBase(variable->dimension, field.unit)) return FieldCheck::UnknownUnit;
    // Text variables need a string type and numeric ones a non-string type; there is no conversion
    // between the two.
    const bool text = variable->dimension == Dimension::Text;
    if (field.type == DataType::Invalid || text != simconnect::gf_isStringType(field.type))
        return FieldCheck::WrongType;
    return FieldCheck::Ok;
}

DataValue gf_readVariable(const SimObject& object, const VariableContext& context, const DataField& field) {
    const auto variable = lf_find(field.name);
    const auto factor = variable ? lf_toBase(variable->dimension, field.unit) : std::nullopt;
    // An unknown field still yields a value, so a caller that collects one value per field keeps
    // both lists aligned.
    if (!variable || !factor)
        return simconnect::gf_isStringType(field.type) ? DataValue{std::string()} : DataValue{0.0};
    DataValue value = variable->read(object, context);
    if (const auto* d = std::get_if<double>(&value)) {
        // Dividing undoes the factor to the base unit: 10000 ft read in METERS gives 3048.
        const double inUnit = *d / *factor;
        // Integer fields are rounded to the nearest whole number after the conversion, so 3.6 is
        // returned as 4 and not cut to 3. Both integer widths travel as a 64-bit value.
        if (field.type == DataType::Int32 || field.type == DataType::Int64)
            return static_cast<std::int64_t>(std::llround(inUnit));
        return inUnit;
    }
    return value;
}

bool gf_writeVariable(SimObject& object, const DataField& field, const DataValue& value) {
    const auto variable = lf_find(field.name);
    // An empty std::function tests as false, and calling it would throw, so read-only variables
    // stop here.
    if (!variable || !variable->write) return false;
    const auto factor = lf_toBase(variable->dimension, field.unit);
    if (!factor) return false;
    // The reverse of reading: 3048 in METERS is stored as 10000 ft. Range limits are left to the
    // writer, which works in base units.
    variable->write(object, lf_asDouble(value) * *factor);
    return true;
}

ZuluTime gf_zuluTime(std::int64_t unixSeconds) {
    using namespace std::chrono;
    const sys_seconds time{seconds{unixSeconds}};
    // floor rounds towards the past, so times before 1970 keep a non-negative time of day: -1 is
    // second 86399 of 31 December 1969.
    const sys_days day = floor<days>(time);
    const year_month_day date{day};
    const sys_days newYear{date.year() / January / 1};
    ZuluTime zulu;
    zulu.secondsOfDay = (time - day).count();
    // The difference is 0 on 1 January, hence the 1 added; 1 February gives 31 + 1 = 32.
    zulu.dayOfYear = (day - newYear).count() + 1;
    zulu.year = static_cast<int>(date.year());
    return zulu;
}

}  // namespace simhost
