// The simulation variables the stand-in knows: names, units, and reading and writing them on
// an object. Names and units are compared without regard to case.
#pragma once

#include "platform/simconnect/data_block.h"
#include "tools/simhost/sim_object.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace simhost {

// What an object's variables depend on beyond the object itself.
struct VariableContext {
    double groundAltitudeFt = 0.0;
    std::int64_t zuluUnixSeconds = 0;
};

enum class FieldCheck { Ok, UnknownName, UnknownUnit, WrongType };

// Whether a definition may hold this variable with this unit and type.
FieldCheck gf_checkField(const simconnect::DataField& field);

// The variable's value in the field's unit and type; zero or empty when unknown.
simconnect::DataValue gf_readVariable(const SimObject& object, const VariableContext& context,
                                      const simconnect::DataField& field);

// Sets a writable variable from a value in the field's unit; false (and nothing changes) for a
// read-only or unknown variable.
bool gf_writeVariable(SimObject& object, const simconnect::DataField& field, const simconnect::DataValue& value);

// Zulu time of day in seconds, day of the year (1 to 366) and year of a Unix time.
struct ZuluTime {
    std::int64_t secondsOfDay = 0;
    std::int64_t dayOfYear = 1;
    std::int64_t year = 1970;
};
ZuluTime gf_zuluTime(std::int64_t unixSeconds);

}  // namespace simhost
