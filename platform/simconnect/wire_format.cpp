// Encoding and decoding of the TCP frames between client layer and simulator stand-in.
#include "platform/simconnect/wire_format.h"

#include <bit>
#include <cstring>
#include <type_traits>

namespace simconnect {

// Builds and reads frames made of a 4-byte body length and a body that starts with a kind byte.
// Writer and Reader offer the same field method, so one field list serves both directions and the
// order cannot drift apart. The append functions add a frame to a buffer; on the receiving side
// gf_cutFrame finds the body and the matching decode function reads it. Numbers are copied as they
// lie in memory, hence the check on byte order. The body has no field tags, so both ends must use
// the same lists.
static_assert(std::endian::native == std::endian::little, "the wire format is little-endian");

namespace {

constexpr char wireMagic[4] = {'T', 'W', 'S', 'C'};

// Appends one frame behind whatever the buffer already holds, which lets calls be batched. The
// start is kept as an index because growing the vector may move its storage. Without finish the
// length stays 0, which gf_cutFrame rejects.
class Writer {
public:
    explicit Writer(std::vector<std::uint8_t>& out) : out_(out), start_(out.size()) {
        out_.resize(out_.size() + 4);  // body length, filled in by finish
    }
    template <typename T>
    void field(const T& value) {
        if constexpr (std::is_same_v<T, std::string>) {
            bytes(value.data(), value.size());
        } else if constexpr (std::is_same_v<T, std::vector<std::uint8_t>>) {
            bytes(value.data(), value.size());
        } else if constexpr (std::is_same_v<T, CallKind> || std::is_same_v<T, FrameKind>) {
            raw(static_cast<std::uint8_t>(value));
        } else if constexpr (std::is_enum_v<T>) {
            raw(static_cast<std::uint32_t>(value));
        } else {
            raw(value);
        }
    }
    void finish() {
        // The prefix does not count itself: a welcome begun at offset 10 ends at 17, so its length
        // is 17 - 10 - 4 = 3, one kind byte and two for the protocol.
        const auto length = static_cast<std::uint32_t>(out_.size() - start_ - 4);
        std::memcpy(out_.data() + start_, &length, 4);
    }

private:
    template <typename T>
    void raw(T value) {
        const std::size_t at = out_.size();
        out_.resize(at + sizeof(T));
        std::memcpy(out_.data() + at, &value, sizeof(T));
    }
    void bytes(const void* data, std::size_t size) {
        raw(static_cast<std::uint32_t>(size));
        const auto* p = static_cast<const std::uint8_t*>(data);
        out_.insert(out_.end(), p, p + size);
    }
    std::vector<std::uint8_t>& out_;
    std::size_t start_;
};

// Walks the body once. The first read that does not fit clears ok_ for good, and later fields come
// out zero or empty, so a decoder can read its whole list and check once at the end. The body is
// only viewed and must outlive the reader.
class Reader {
public:
    explicit Reader(std::span<const std::uint8_t> body) : body_(body) {}
    template <typename T>
    void field(T& value) {
        if constexpr (std::is_same_v<T, std::string>) {
            const std::uint32_t size = length();
            // length() has already moved past the text, so it begins size bytes back. With a
            // prefix at 10 announcing 5, at_ is now 19 and the text starts at 14.
            value.assign(reinterpret_cast<const char*>(body_.data() + at_ - size), size);
        } else if constexpr (std::is_same_v<T, std::vector<std::uint8_t>>) {
            const std::uint32_t size = length();
            value.assign(body_.data() + at_ - size, body_.data() + at_);
        } else if constexpr (std::is_same_v<T, CallKind> || std::is_same_v<T, FrameKind>) {
            value = static_cast<T>(raw<std::uint8_t>());
        } else if constexpr (std::is_enum_v<T>) {
            value = static_cast<T>(raw<std::uint32_t>());
        } else {
            value = raw<T>();
        }
    }
    // Leftover bytes count as failure too, which catches a peer whose field list is longer.
    bool done() const { return ok_ && at_ == body_.size(); }
    bool ok() const { return ok_; }

private:
    template <typename T>
    T raw() {
        T value{};
        // at_ never passes the end, so comparing what remains cannot wrap, whereas adding a size
        // to at_ might.
        if (!ok_ || body_.size() - at_ < sizeof(T)) {
            ok_ = false;
            return value;
        }
        std::memcpy(&value, body_.data() + at_, sizeof(T));
        at_ += sizeof(T);
        return value;
    }
    // Consumes a length and the bytes it announces; 0 when they are not all there.
    std::uint32_t length() {
        const auto size = raw<std::uint32_t>();
        // Checked before the caller copies anything, so a huge announced length in a short body
        // costs no allocation.
        if (!ok_ || body_.size() - at_ < size) {
            ok_ = false;
            return 0;
        }
        at_ += size;
        return size;
    }
    std::span<const std::uint8_t> body_;
    std::size_t at_ = 0;
    bool ok_ = true;
};

template <typename Io>
void lf_fields(Io& io, auto& p) {  // InitPosition
    io.field(p.latitude);
    io.field(p.longitude);
    io.field(p.altitude);
    io.field(p.pitch);
    io.field(p.bank);
    io.field(p.heading);
    io.field(p.onGround);
    io.field(p.airspeed);
}

template <typename Io>
void lf_version(Io& io, auto& v) {
    io.field(v.major);
    io.field(v.minor);
    io.field(v.buildMajor);
    io.field(v.buildMinor);
}

template <typename Io, typename C>
void lf_callFields(Io& io, C& c) {
    io.field(c.kind);
    io.field(c.packetId);
    io.field(c.defineId);
    io.field(c.requestId);
    io.field(c.objectId);
    io.field(c.eventId);
    io.field(c.groupId);
    io.field(c.value);
    io.field(c.flags);
    io.field(c.count);
    io.field(c.unitSize);
    io.field(c.datumId);
    io.field(c.period);
    io.field(c.dataType);
    io.field(c.objectType);
    io.field(c.epsilon);
    io.field(c.radiusMeters);
    lf_fields(io, c.position);
    io.field(c.name);
    io.field(c.unit);
    io.field(c.block);
}

template <typename Io, typename R>
void lf_recvFields(Io& io, R& r) {
    io.field(r.id);
    io.field(r.exception);
    io.field(r.sendId);
    io.field(r.index);
    io.field(r.applicationName);
    lf_version(io, r.applicationVersion);
    lf_version(io, r.simConnectVersion);
    io.field(r.groupId);
    io.field(r.eventId);
    io.field(r.data);
    io.field(r.objectType);
    io.field(r.fileName);
    io.field(r.frameRate);
    io.field(r.simSpeed);
    io.field(r.requestId);
    io.field(r.objectId);
    io.field(r.defineId);
    io.field(r.flags);
    io.field(r.entryNumber);
    io.field(r.outOf);
    io.field(r.defineCount);
    io.field(r.block);
}

// Reader casts numbers to enums unchecked, so out-of-range values are stopped here: period 4
// passes, 5 does not. The bounds name the last enumerators and must move when one is added after
// them.
bool lf_validCall(const Call& call) {
    const auto kind = static_cast<std::uint8_t>(call.kind);
    return kind >= 1 && kind <= static_cast<std::uint8_t>(lastCallKind) &&
           static_cast<std::uint32_t>(call.period) <= static_cast<std::uint32_t>(Period::Second) &&
           static_cast<std::uint32_t>(call.dataType) <= static_cast<std::uint32_t>(DataType::StringV) &&
           static_cast<std::uint32_t>(call.objectType) <= static_cast<std::uint32_t>(ObjectType::Ground);
}

// Reads the leading kind byte and checks it.
bool lf_expect(Reader& reader, FrameKind kind) {
    FrameKind found{};
    reader.field(found);
    // An empty body leaves found at zero; ok() keeps that from being taken for a kind.
    return reader.ok() && found == kind;
}

}  // namespace

void gf_appendHello(std::vector<std::uint8_t>& out, std::string_view applicationName) {
    Writer writer(out);
    writer.field(FrameKind::Hello);
    for (char c : wireMagic) writer.field(static_cast<std::uint8_t>(c));
    writer.field(wireProtocol);
    // Converted because Writer puts a length only before a std::string; a string_view would be
    // copied as a raw object.
    writer.field(std::string(applicationName));
    writer.finish();
}

void gf_appendWelcome(std::vector<std::uint8_t>& out) {
    Writer writer(out);
    writer.field(FrameKind::Welcome);
    writer.field(wireProtocol);
    writer.finish();
}

void gf_appendRefused(std::vector<std::uint8_t>& out, std::string_view reason) {
    Writer writer(out);
    writer.field(FrameKind::Refused);
    writer.field(std::string(reason));
    writer.finish();
}

// The packet id is encoded here, so it must be set before the call is appended.
void gf_appendCall(std::vector<std::uint8_t>& out, const Call& call) {
    Writer writer(out);
    writer.field(FrameKind::Call);
    lf_callFields(writer, call);
    writer.finish();
}

void gf_appendRecv(std::vector<std::uint8_t>& out, const Recv& message) {
    Writer writer(out);
    writer.field(FrameKind::Message);
    lf_recvFields(writer, message);
    writer.finish();
}

// With fewer bytes than a whole frame it returns the default FrameCut. With length 3, 6 bytes are
// too few, and 7 give a 3-byte body and consumed 7. The body points into the buffer, so decode it
// before erasing those bytes.
FrameCut gf_cutFrame(std::span<const std::uint8_t> buffer) {
    FrameCut cut;
    if (buffer.size() < 4) return cut;
    std::uint32_t length = 0;
    std::memcpy(&length, buffer.data(), 4);
    // A body holds at least its kind byte, so 0 is malformed. An oversized length is refused at
    // once instead of waiting for bytes to pile up.
    if (length == 0 || length > maxFrameBody) {
        cut.status = FrameStatus::Malformed;
        return cut;
    }
    if (buffer.size() - 4 < length) return cut;
    cut.status = FrameStatus::Complete;
    cut.body = buffer.subspan(4, length);
    cut.consumed = 4 + static_cast<std::size_t>(length);
    return cut;
}

// The byte is cast unchecked and may match no enumerator.
std::optional<FrameKind> gf_frameKind(std::span<const std::uint8_t> body) {
    if (body.empty()) return std::nullopt;
    return static_cast<FrameKind>(body[0]);
}

std::optional<std::string> gf_decodeHello(std::span<const std::uint8_t> body) {
    Reader reader(body);
    if (!lf_expect(reader, FrameKind::Hello)) return std::nullopt;
    for (char c : wireMagic) {
        std::uint8_t byte = 0;
        reader.field(byte);
        if (byte != static_cast<std::uint8_t>(c)) return std::nullopt;
    }
    std::uint16_t protocol = 0;
    std::string name;
    reader.field(protocol);
    reader.field(name);
    // done() is tested first, so a protocol number from a truncated body is not relied on.
    if (!reader.done() || protocol != wireProtocol) return std::nullopt;
    return name;
}

bool gf_decodeWelcome(std::span<const std::uint8_t> body) {
    Reader reader(body);
    if (!lf_expect(reader, FrameKind::Welcome)) return false;
    std::uint16_t protocol = 0;
    reader.field(protocol);
    return reader.done() && protocol == wireProtocol;
}

std::optional<std::string> gf_decodeRefused(std::span<const std::uint8_t> body) {
    Reader reader(body);
    if (!lf_expect(reader, FrameKind::Refused)) return std::nullopt;
    std::string reason;
    reader.field(reason);
    if (!reader.done()) return std::nullopt;
    return reason;
}

std::optional<Call> gf_decodeCall(std::span<const std::uint8_t> body) {
    Reader reader(body);
    if (!lf_expect(reader, FrameKind::Call)) return std::nullopt;
    Call call;
    lf_callFields(reader, call);
    if (!reader.done() || !lf_validCall(call)) return std::nullopt;
    return call;
}

// All or nothing: a missing or surplus byte yields no message, and the TCP client then closes the
// link.
std::optional<Recv> gf_decodeRecv(std::span<const std::uint8_t> body) {
    Reader reader(body);
    if (!lf_expect(reader, FrameKind::Message)) return std::nullopt;
    Recv message;
    lf_recvFields(reader, message);
    if (!reader.done()) return std::nullopt;
    return message;
}

}  // namespace simconnect
