// Result codes, ids and small records shared by the simulator client layer and the simulator side.
#pragma once

#include <cstddef>
#include <cstdint>

namespace simconnect {

// HRESULT-like result of every operation: negative means failure.
using HRESULT = std::int32_t;
inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);
inline constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057u);

constexpr bool gf_succeeded(HRESULT result) { return result >= 0; }

// Kinds of message that reach the dispatch procedure.
enum class RecvId : std::uint32_t {
    Null = 0,
    Exception = 1,
    Open = 2,
    Quit = 3,
    Event = 4,
    EventObjectAddRemove = 5,
    EventFilename = 6,
    EventFrame = 7,
    SimObjectData = 8,
    SimObjectDataByType = 9,
    AssignedObjectId = 12,
    ClientData = 16,
};

// Exception codes carried by an EXCEPTION message.
enum class Exception : std::uint32_t {
    None = 0,
    Error = 1,
    SizeMismatch = 2,
    UnrecognizedId = 3,
    Unopened = 4,
    VersionMismatch = 5,
    NameUnrecognized = 7,
    TooManyObjects = 11,
    InvalidDataType = 18,
    InvalidDataSize = 19,
    DataError = 20,
    CreateObjectFailed = 22,
    LoadFlightPlanFailed = 23,
    OperationInvalidForObjectType = 24,
};

// How often a data request is answered.
enum class Period : std::uint32_t {
    Never = 0,
    Once = 1,
    VisualFrame = 2,
    SimFrame = 3,
    Second = 4,
};

// Types of one variable in a data definition.
enum class DataType : std::uint32_t {
    Invalid = 0,
    Int32 = 1,
    Int64 = 2,
    Float32 = 3,
    Float64 = 4,
    String8 = 5,
    String32 = 6,
    String64 = 7,
    String128 = 8,
    String256 = 9,
    String260 = 10,
    StringV = 11,
};

// Object types of by-type requests and of added/removed objects.
enum class ObjectType : std::uint32_t {
    User = 0,
    All = 1,
    Aircraft = 2,
    Helicopter = 3,
    Boat = 4,
    Ground = 5,
};

inline constexpr std::uint32_t userObject = 0;  // object 0 names the user aircraft
inline constexpr std::uint32_t groupPriorityHighest = 1;
inline constexpr std::uint32_t unusedId = 0xFFFFFFFFu;   // "no datum id"
inline constexpr double maxTypeRadiusMeters = 200000.0;  // by-type requests reach no further
// The simulator keeps this many characters of a created aircraft's tail number; its ATC ID
// reads back cut to them.
inline constexpr std::size_t tailNumberLimit = 12;

// Initial position of a created object: degrees and feet, as the simulator takes it.
struct InitPosition {
    double latitude = 0.0;
    double longitude = 0.0;
    double altitude = 0.0;
    double pitch = 0.0;
    double bank = 0.0;
    double heading = 0.0;
    std::uint32_t onGround = 0;
    std::uint32_t airspeed = 0;
};

struct Version {
    std::uint32_t major = 0;
    std::uint32_t minor = 0;
    std::uint32_t buildMajor = 0;
    std::uint32_t buildMinor = 0;
};

}  // namespace simconnect
