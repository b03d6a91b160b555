// The SimConnect-shaped operations the simulator link calls. Every operation takes the
// connection handle first and returns an HRESULT (negative = failure). Messages of the
// simulator reach the caller only inside CallDispatch, on the thread that calls it. A handle
// may be used from several threads at once; after Close, or once the link is lost, every
// operation fails.
#pragma once

#include "platform/simconnect/recv.h"
#include "platform/simconnect/simconnect_types.h"
#include "platform/simconnect/transport.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace simconnect {

struct Connection;
using Handle = std::shared_ptr<Connection>;

using DispatchProc = void (*)(const Recv& message, void* context);

// Reaches the simulator through the current connector (see transport.h). On failure `out` is
// null. The OPEN message (or the simulator's exception) follows through CallDispatch. The
// attempt is bounded in time and given up as soon as `cancelled` says so.
HRESULT Open(Handle& out, std::string_view name, std::uint32_t configIndex = 0, const OpenCancelled& cancelled = {});
HRESULT Close(const Handle& handle);

// Hands every message waiting now to `proc`, in order. Fails when the link is gone and no
// message is left. A message whose handler throws counts as delivered; later ones wait.
HRESULT CallDispatch(const Handle& handle, DispatchProc proc, void* context);

HRESULT AddToDataDefinition(const Handle& handle, std::uint32_t defineId, std::string_view datumName,
                            std::string_view unitsName, DataType type = DataType::Float64, float epsilon = 0.0f,
                            std::uint32_t datumId = unusedId);
HRESULT SubscribeToSystemEvent(const Handle& handle, std::uint32_t eventId, std::string_view systemEventName);
HRESULT MapClientEventToSimEvent(const Handle& handle, std::uint32_t eventId, std::string_view eventName);
HRESULT AddClientEventToNotificationGroup(const Handle& handle, std::uint32_t groupId, std::uint32_t eventId,
                                          bool maskable = false);
HRESULT SetNotificationGroupPriority(const Handle& handle, std::uint32_t groupId, std::uint32_t priority);

HRESULT RequestDataOnSimObject(const Handle& handle, std::uint32_t requestId, std::uint32_t defineId,
                               std::uint32_t objectId, Period period, std::uint32_t flags = 0);
HRESULT RequestDataOnSimObjectType(const Handle& handle, std::uint32_t requestId, std::uint32_t defineId,
                                   std::uint32_t radiusMeters, ObjectType type);
// `data` holds max(arrayCount, 1) elements of unitSize bytes, laid out as the definition says.
HRESULT SetDataOnSimObject(const Handle& handle, std::uint32_t defineId, std::uint32_t objectId, std::uint32_t flags,
                           std::uint32_t arrayCount, std::uint32_t unitSize, const void* data);
HRESULT TransmitClientEvent(const Handle& handle, std::uint32_t objectId, std::uint32_t eventId, std::uint32_t data,
                            std::uint32_t groupId, std::uint32_t flags);

HRESULT AICreateNonATCAircraft(const Handle& handle, std::string_view containerTitle, std::string_view tailNumber,
                               const InitPosition& position, std::uint32_t requestId);
HRESULT AIReleaseControl(const Handle& handle, std::uint32_t objectId, std::uint32_t requestId);
HRESULT AIRemoveObject(const Handle& handle, std::uint32_t objectId, std::uint32_t requestId);
HRESULT AISetAircraftFlightPlan(const Handle& handle, std::uint32_t objectId, std::string_view flightPlanPath,
                                std::uint32_t requestId);

// The packet id the transport gave the last call this connection sent; an EXCEPTION names the
// failed call by this id (its sendId).
HRESULT GetLastSentPacketID(const Handle& handle, std::uint32_t& packetId);

// Why this side gave the link up (a simulator that does not keep up), for the log; empty while
// the link is up or when the simulator ended it.
std::string gf_linkFailure(const Handle& handle);

}  // namespace simconnect
