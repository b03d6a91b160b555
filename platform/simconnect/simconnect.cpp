// The operations over a connection: each sending call goes to the transport, which numbers it,
// under the connection's lock; CallDispatch collects what arrived and delivers it outside that
// lock, so a handler may call operations on the same connection.
#include "platform/simconnect/simconnect.h"

#include "platform/simconnect/call.h"
#include "platform/simconnect/transport.h"

#include <deque>
#include <mutex>
#include <string>
#include <utility>

namespace simconnect {

// Turns each operation into a Call record and passes it through one helper that checks the handle
// and the link state before the transport sees it. Open creates a Connection only once a connector
// has delivered a transport, so it starts out usable. Close or a failed receive in CallDispatch
// clears that flag, and nothing sets it again: a caller that wants to go on opens a new
// connection. Where both locks are needed, dispatchMutex is taken first and mutex second; the
// opposite order could deadlock against a running dispatch.
struct Connection {
    std::mutex mutex;  // transport and state
    std::unique_ptr<Transport> transport;
    bool usable = true;   // false after Close or once the link is lost
    std::string failure;  // why the link was lost, kept past the transport's close

    std::mutex dispatchMutex;  // one dispatch at a time keeps the messages in order
    std::deque<Recv> waiting;  // under dispatchMutex
};

namespace {

// Takes the call by value because the transport writes the packet id into it; that copy is then
// dropped, and callers fetch the number with GetLastSentPacketID. A refused send leaves usable
// set, so the next CallDispatch still asks the transport and can record why the link ended.
HRESULT lf_send(const Handle& handle, Call call) {
    if (!handle) return E_INVALIDARG;
    std::lock_guard lock(handle->mutex);
    if (!handle->usable || !handle->transport) return E_FAIL;
    // A refused call is only that call's failure; a lost link shows in the next dispatch.
    return handle->transport->send(call) ? S_OK : E_FAIL;
}

// Fields an operation does not set keep the values of a default-constructed Call.
Call lf_call(CallKind kind) {
    Call call;
    call.kind = kind;
    return call;
}

}  // namespace

HRESULT Open(Handle& out, std::string_view name, std::uint32_t /*configIndex*/, const OpenCancelled& cancelled) {
    // Cleared first so that every failure leaves a null handle, even when the caller passes in one
    // from an earlier connection.
    out.reset();
    // The connector may take a while, and no lock is held here: the Connection does not exist
    // until it has succeeded.
    std::unique_ptr<Transport> transport = gf_currentConnector()(name, cancelled);
    if (!transport) return E_FAIL;
    auto connection = std::make_shared<Connection>();
    connection->transport = std::move(transport);
    out = std::move(connection);
    return S_OK;
}

// Tests only the transport, not usable, so closing after a lost link still succeeds once; a second
// Close finds no transport and returns E_FAIL. It does not take dispatchMutex, so a handler may
// close the connection during a dispatch, and the messages already queued are still delivered.
HRESULT Close(const Handle& handle) {
    if (!handle) return E_INVALIDARG;
    std::lock_guard lock(handle->mutex);
    if (!handle->transport) return E_FAIL;
    handle->transport->close();
    handle->transport.reset();
    handle->usable = false;
    return S_OK;
}

// Works in two stages: arrivals move into waiting under mutex, then go to proc with only
// dispatchMutex held. That mutex is not recursive, so proc must not call CallDispatch on the same
// connection.
HRESULT CallDispatch(const Handle& handle, DispatchProc proc, void* context) {
    if (!handle || proc == nullptr) return E_INVALIDARG;
    std::lock_guard dispatchLock(handle->dispatchMutex);
    bool linkAlive = false;
    {
        // This lock ends with the block; held any longer, a handler that sends would block on it
        // in lf_send.
        std::lock_guard lock(handle->mutex);
        if (handle->usable && handle->transport) {
            std::vector<Recv> arrived;
            linkAlive = handle->transport->receive(arrived);
            if (!linkAlive) {
                handle->usable = false;
                // Copied now because Close destroys the transport, while gf_linkFailure may be
                // asked later.
                handle->failure = handle->transport->failure();
            }
            // Runs after a failed receive too, since the last read may have brought messages
            // before the link ended.
            for (Recv& message : arrived) handle->waiting.push_back(std::move(message));
        }
    }
    // If the link ends with two messages queued, this call delivers both and returns S_OK; the
    // next finds the queue empty and returns E_FAIL.
    if (!linkAlive && handle->waiting.empty()) return E_FAIL;
    // Only what waits now: messages that arrive while the handlers run wait for the next call.
    std::size_t count = handle->waiting.size();
    while (count-- > 0 && !handle->waiting.empty()) {
        // Taken off the queue before the handler runs, so an exception from proc cannot cause a
        // second delivery.
        const Recv message = std::move(handle->waiting.front());
        handle->waiting.pop_front();
        proc(message, context);
    }
    return S_OK;
}

// In SimConnect each call adds one variable to the definition, so the order of the calls fixes the
// layout of the data block.
HRESULT AddToDataDefinition(const Handle& handle, std::uint32_t defineId, std::string_view datumName,
                            std::string_view unitsName, DataType type, float epsilon, std::uint32_t datumId) {
    Call call = lf_call(CallKind::AddToDataDefinition);
    call.defineId = defineId;
    call.name = datumName;
    call.unit = unitsName;
    call.dataType = type;
    call.epsilon = epsilon;
    call.datumId = datumId;
    return lf_send(handle, std::move(call));
}

HRESULT SubscribeToSystemEvent(const Handle& handle, std::uint32_t eventId, std::string_view systemEventName) {
    Call call = lf_call(CallKind::SubscribeToSystemEvent);
    call.eventId = eventId;
    call.name = systemEventName;
    return lf_send(handle, std::move(call));
}

HRESULT MapClientEventToSimEvent(const Handle& handle, std::uint32_t eventId, std::string_view eventName) {
    Call call = lf_call(CallKind::MapClientEventToSimEvent);
    call.eventId = eventId;
    call.name = eventName;
    return lf_send(handle, std::move(call));
}

HRESULT AddClientEventToNotificationGroup(const Handle& handle, std::uint32_t groupId, std::uint32_t eventId,
                                          bool maskable) {
    Call call = lf_call(CallKind::AddClientEventToNotificationGroup);
    call.groupId = groupId;
    call.eventId = eventId;
    // The call's value field is shared: here it holds the maskable flag, for a group priority the
    // priority, for a transmitted event its data. The receiver has to read it by kind.
    call.value = maskable ? 1 : 0;
    return lf_send(handle, std::move(call));
}

HRESULT SetNotificationGroupPriority(const Handle& handle, std::uint32_t groupId, std::uint32_t priority) {
    Call call = lf_call(CallKind::SetNotificationGroupPriority);
    call.groupId = groupId;
    call.value = priority;
    return lf_send(handle, std::move(call));
}

HRESULT RequestDataOnSimObject(const Handle& handle, std::uint32_t requestId, std::uint32_t defineId,
                               std::uint32_t objectId, Period period, std::uint32_t flags) {
    Call call = lf_call(CallKind::RequestDataOnSimObject);
    call.requestId = requestId;
    call.defineId = defineId;
    call.objectId = objectId;
    call.period = period;
    call.flags = flags;
    return lf_send(handle, std::move(call));
}

HRESULT RequestDataOnSimObjectType(const Handle& handle, std::uint32_t requestId, std::uint32_t defineId,
                                   std::uint32_t radiusMeters, ObjectType type) {
    Call call = lf_call(CallKind::RequestDataOnSimObjectType);
    call.requestId = requestId;
    call.defineId = defineId;
    call.radiusMeters = radiusMeters;
    call.objectType = type;
    return lf_send(handle, std::move(call));
}

HRESULT SetDataOnSimObject(const Handle& handle, std::uint32_t defineId, std::uint32_t objectId, std::uint32_t flags,
                           std::uint32_t arrayCount, std::uint32_t unitSize, const void* data) {
    // An arrayCount of 0 means one element: unitSize 8 gives 8 bytes with count 0 and 24 with
    // count 3. Widening before the multiplication keeps a large product from wrapping at 32 bits
    // where size_t is wider.
    const std::size_t size = static_cast<std::size_t>(unitSize) * (arrayCount == 0 ? 1 : arrayCount);
    if (size == 0 || data == nullptr) return E_INVALIDARG;
    Call call = lf_call(CallKind::SetDataOnSimObject);
    call.defineId = defineId;
    call.objectId = objectId;
    call.flags = flags;
    call.count = arrayCount;
    call.unitSize = unitSize;
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    // The bytes are copied, so the caller may reuse its buffer as soon as this returns.
    call.block.assign(bytes, bytes + size);
    return lf_send(handle, std::move(call));
}

HRESULT TransmitClientEvent(const Handle& handle, std::uint32_t objectId, std::uint32_t eventId, std::uint32_t data,
                            std::uint32_t groupId, std::uint32_t flags) {
    Call call = lf_call(CallKind::TransmitClientEvent);
    call.objectId = objectId;
    call.eventId = eventId;
    call.value = data;
    call.groupId = groupId;
    call.flags = flags;
    return lf_send(handle, std::move(call));
}

HRESULT AICreateNonATCAircraft(const Handle& handle, std::string_view containerTitle, std::string_view tailNumber,
                               const InitPosition& position, std::uint32_t requestId) {
    Call call = lf_call(CallKind::AICreateNonATCAircraft);
    call.name = containerTitle;
    // The tail number travels in the unit field, so for this kind the receiver must not take that
    // text for a unit.
    call.unit = tailNumber;
    call.position = position;
    call.requestId = requestId;
    return lf_send(handle, std::move(call));
}

HRESULT AIReleaseControl(const Handle& handle, std::uint32_t objectId, std::uint32_t requestId) {
    Call call = lf_call(CallKind::AIReleaseControl);
    call.objectId = objectId;
    call.requestId = requestId;
    return lf_send(handle, std::move(call));
}

HRESULT AIRemoveObject(const Handle& handle, std::uint32_t objectId, std::uint32_t requestId) {
    Call call = lf_call(CallKind::AIRemoveObject);
    call.objectId = objectId;
    call.requestId = requestId;
    return lf_send(handle, std::move(call));
}

HRESULT AISetAircraftFlightPlan(const Handle& handle, std::uint32_t objectId, std::string_view flightPlanPath,
                                std::uint32_t requestId) {
    Call call = lf_call(CallKind::AISetAircraftFlightPlan);
    call.objectId = objectId;
    call.name = flightPlanPath;
    call.requestId = requestId;
    return lf_send(handle, std::move(call));
}

// On failure packetId is left as it was. The lock is released between a send and this query, so
// when several threads send on one handle, the id may belong to another thread's call.
HRESULT GetLastSentPacketID(const Handle& handle, std::uint32_t& packetId) {
    if (!handle) return E_INVALIDARG;
    std::lock_guard lock(handle->mutex);
    if (!handle->usable || !handle->transport) return E_FAIL;
    packetId = handle->transport->lastSentPacketId();
    return S_OK;
}

// Stays empty until a CallDispatch has noticed the loss, because only that copies the reason from
// the transport.
std::string gf_linkFailure(const Handle& handle) {
    if (!handle) return {};
    std::lock_guard lock(handle->mutex);
    return handle->failure;
}

}  // namespace simconnect
