// The byte format between the client layer and the simulator stand-in over TCP.
//
// Every frame is a 4-byte little-endian body length followed by the body (at most
// maxFrameBody bytes). The first byte of a body says what it is:
//   0xF0 hello    (client -> host): "TWSC", u16 protocol version, string application name
//   0xF1 welcome  (host -> client): u16 protocol version; the connection is open
//   0xF2 refused  (host -> client): string reason; the host closes the connection
//   0x01 call     (client -> host): every field of `Call` in declaration order
//   0x02 message  (host -> client): every field of `Recv` in declaration order
// Numbers are little-endian (u8 for CallKind, u32 for the other enums, IEEE floats); a string or
// a byte block is a u32 length and its bytes. A frame that does not decode ends the connection.
#pragma once

#include "platform/simconnect/call.h"
#include "platform/simconnect/recv.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace simconnect {

inline constexpr std::uint16_t wireProtocol = 1;
inline constexpr std::size_t maxFrameBody = 1u << 20;
inline constexpr std::uint16_t defaultSimhostPort = 50581;
inline constexpr const char* simhostPortVariable = "TARNWICK_SIMHOST_PORT";

enum class FrameKind : std::uint8_t {
    Call = 0x01,
    Message = 0x02,
    Hello = 0xF0,
    Welcome = 0xF1,
    Refused = 0xF2,
};

// Each appends one whole frame (length and body) to `out`.
void gf_appendHello(std::vector<std::uint8_t>& out, std::string_view applicationName);
void gf_appendWelcome(std::vector<std::uint8_t>& out);
void gf_appendRefused(std::vector<std::uint8_t>& out, std::string_view reason);
void gf_appendCall(std::vector<std::uint8_t>& out, const Call& call);
void gf_appendRecv(std::vector<std::uint8_t>& out, const Recv& message);

// Splits whole frames off the front of a receive buffer.
enum class FrameStatus { Complete, NeedMore, Malformed };
struct FrameCut {
    FrameStatus status = FrameStatus::NeedMore;
    std::span<const std::uint8_t> body;  // valid while the buffer is unchanged
    std::size_t consumed = 0;            // bytes of the whole frame
};
FrameCut gf_cutFrame(std::span<const std::uint8_t> buffer);

std::optional<FrameKind> gf_frameKind(std::span<const std::uint8_t> body);
std::optional<std::string> gf_decodeHello(std::span<const std::uint8_t> body);  // application name
bool gf_decodeWelcome(std::span<const std::uint8_t> body);
std::optional<std::string> gf_decodeRefused(std::span<const std::uint8_t> body);
std::optional<Call> gf_decodeCall(std::span<const std::uint8_t> body);
std::optional<Recv> gf_decodeRecv(std::span<const std::uint8_t> body);

}  // namespace simconnect
