// One message from the simulator to the client, as the dispatch procedure receives it.
#pragma once

#include "platform/simconnect/simconnect_types.h"

#include <cstdint>
#include <string>
#include <vector>

namespace simconnect {

// A flat record: `id` says which of the groups below are filled.
struct Recv {
    RecvId id = RecvId::Null;

    // Exception: code, packet id of the call that failed, index of the offending parameter.
    Exception exception = Exception::None;
    std::uint32_t sendId = 0;
    std::uint32_t index = 0;

    // Open: the simulator's name and versions.
    std::string applicationName;
    Version applicationVersion;
    Version simConnectVersion;

    // Event, EventObjectAddRemove (data = object id), EventFilename, EventFrame.
    std::uint32_t groupId = unusedId;
    std::uint32_t eventId = 0;
    std::uint32_t data = 0;
    ObjectType objectType = ObjectType::User;
    std::string fileName;
    float frameRate = 0.0f;
    float simSpeed = 0.0f;

    // SimObjectData, SimObjectDataByType, AssignedObjectId (request and object only).
    std::uint32_t requestId = 0;
    std::uint32_t objectId = 0;
    std::uint32_t defineId = 0;
    std::uint32_t flags = 0;
    std::uint32_t entryNumber = 0;
    std::uint32_t outOf = 0;
    std::uint32_t defineCount = 0;
    std::vector<std::uint8_t> block;  // packed as the definition says
};

}  // namespace simconnect
