// Names of the call kinds, for traces and error texts.
#include "platform/simconnect/call.h"

namespace simconnect {

// Maps a call kind to its operation's name for output. The result points to a string literal, so
// it stays valid for the whole run and must not be freed. The switch has no default, which lets a
// compiler warn when a new kind lacks its case.
const char* gf_callKindName(CallKind kind) {
    switch (kind) {
        case CallKind::AddToDataDefinition:
            return "AddToDataDefinition";
        case CallKind::SubscribeToSystemEvent:
            return "SubscribeToSystemEvent";
        case CallKind::MapClientEventToSimEvent:
            return "MapClientEventToSimEvent";
        case CallKind::AddClientEventToNotificationGroup:
            return "AddClientEventToNotificationGroup";
        case CallKind::SetNotificationGroupPriority:
            return "SetNotificationGroupPriority";
        case CallKind::RequestDataOnSimObject:
            return "RequestDataOnSimObject";
        case CallKind::RequestDataOnSimObjectType:
            return "RequestDataOnSimObjectType";
        case CallKind::SetDataOnSimObject:
            return "SetDataOnSimObject";
        case CallKind::TransmitClientEvent:
            return "TransmitClientEvent";
        case CallKind::AICreateNonATCAircraft:
            return "AICreateNonATCAircraft";
        case CallKind::AIReleaseControl:
            return "AIReleaseControl";
        case CallKind::AIRemoveObject:
            return "AIRemoveObject";
        case CallKind::AISetAircraftFlightPlan:
            return "AISetAircraftFlightPlan";
    }
    // The enum is backed by a byte, so a cast can produce a value with no enumerator, such as 0 or
    // 14; such a kind gets this text instead of a null pointer.
    return "unknown";
}

}  // namespace simconnect
