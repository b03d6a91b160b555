// One call from the client to the simulator, as a transport carries it.
#pragma once

#include "platform/simconnect/simconnect_types.h"

#include <cstdint>
#include <string>
#include <vector>

namespace simconnect {

enum class CallKind : std::uint8_t {
    AddToDataDefinition = 1,
    SubscribeToSystemEvent = 2,
    MapClientEventToSimEvent = 3,
    AddClientEventToNotificationGroup = 4,
    SetNotificationGroupPriority = 5,
    RequestDataOnSimObject = 6,
    RequestDataOnSimObjectType = 7,
    SetDataOnSimObject = 8,
    TransmitClientEvent = 9,
    AICreateNonATCAircraft = 10,
    AIReleaseControl = 11,
    AIRemoveObject = 12,
    AISetAircraftFlightPlan = 13,
};

// The highest kind; the wire format refuses anything above it.
inline constexpr CallKind lastCallKind = CallKind::AISetAircraftFlightPlan;

const char* gf_callKindName(CallKind kind);

// A flat record: each kind fills the fields its operation takes.
struct Call {
    CallKind kind = CallKind::AddToDataDefinition;
    std::uint32_t packetId = 0;

    std::uint32_t defineId = 0;   // AddToDataDefinition, requests, SetData
    std::uint32_t requestId = 0;  // requests and AI calls
    std::uint32_t objectId = 0;   // requests on an object, SetData, events, AI calls
    std::uint32_t eventId = 0;    // Subscribe, Map, AddToGroup, Transmit
    std::uint32_t groupId = 0;    // AddToGroup, SetPriority, Transmit
    std::uint32_t value = 0;      // Transmit: data; SetPriority: priority; AddToGroup: maskable
    std::uint32_t flags = 0;      // requests, SetData, Transmit
    std::uint32_t count = 0;      // SetData: array count
    std::uint32_t unitSize = 0;   // SetData: bytes of one element
    std::uint32_t datumId = unusedId;
    Period period = Period::Never;
    DataType dataType = DataType::Invalid;
    ObjectType objectType = ObjectType::User;
    float epsilon = 0.0f;
    double radiusMeters = 0.0;
    InitPosition position;

    std::string name;                 // variable, system event, sim event, title or flight-plan path
    std::string unit;                 // unit of a variable; tail number of a creation
    std::vector<std::uint8_t> block;  // SetData: the data
};

}  // namespace simconnect
