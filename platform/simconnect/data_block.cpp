// Packing and unpacking of definition data blocks.
#include "platform/simconnect/data_block.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace simconnect {

// Turns lists of values into the packed bytes of a data definition and back. Both directions walk
// the fields in order and place each value directly after the previous one, so the field list must
// be the same on both sides. Packing is lenient and substitutes zeros or cuts text, while
// unpacking refuses a block whose length does not match the fields exactly. Numbers are copied as
// the machine holds them, which is why the byte order is asserted here.
static_assert(std::endian::native == std::endian::little, "data blocks are little-endian");

namespace {

double lf_asDouble(const DataValue& value) {
    if (const auto* d = std::get_if<double>(&value)) return *d;
    if (const auto* i = std::get_if<std::int64_t>(&value)) return static_cast<double>(*i);
    return 0.0;
}

// A double is cut toward zero: 2.9 becomes 2 and -2.9 becomes -2. Text gives 0.
std::int64_t lf_asInt(const DataValue& value) {
    if (const auto* i = std::get_if<std::int64_t>(&value)) return *i;
    if (const auto* d = std::get_if<double>(&value)) return static_cast<std::int64_t>(*d);
    return 0;
}

template <typename T>
void lf_append(std::vector<std::uint8_t>& out, T value) {
    std::uint8_t bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    out.insert(out.end(), bytes, bytes + sizeof(T));
}

// Copies with memcpy because a value may sit at an unaligned offset, for example a double after a
// single Int32. When the block ends too early, value keeps its zero.
template <typename T>
T lf_read(std::span<const std::uint8_t> block, std::size_t offset) {
    T value{};
    if (offset + sizeof(T) <= block.size()) std::memcpy(&value, block.data() + offset, sizeof(T));
    return value;
}

// Adds one byte for the terminating zero, then rounds up to a multiple of 4: length 0 gives 4,
// length 3 gives 4, length 4 gives 8.
std::size_t lf_stringVSize(std::size_t textLength) { return (textLength + 1 + 3) / 4 * 4; }

}  // namespace

std::size_t gf_fixedSize(DataType type) {
    switch (type) {
        case DataType::Int32:
            return 4;
        case DataType::Int64:
            return 8;
        case DataType::Float32:
            return 4;
        case DataType::Float64:
            return 8;
        case DataType::String8:
            return 8;
        case DataType::String32:
            return 32;
        case DataType::String64:
            return 64;
        case DataType::String128:
            return 128;
        case DataType::String256:
            return 256;
        case DataType::String260:
            return 260;
        case DataType::StringV:
        case DataType::Invalid:
            return 0;
    }
    return 0;
}

// Relies on DataType declaring the string types as one unbroken run from String8 to StringV; a
// type inserted between them would count as a string.
bool gf_isStringType(DataType type) { return type >= DataType::String8 && type <= DataType::StringV; }

std::vector<std::uint8_t> gf_packData(const std::vector<DataField>& fields, const std::vector<DataValue>& values) {
    std::vector<std::uint8_t> out;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        // Missing values are packed as zero, or as empty text in a string field; values beyond the
        // last field are ignored.
        const DataValue value = i < values.size() ? values[i] : DataValue{std::int64_t{0}};
        const DataType type = fields[i].type;
        switch (type) {
            case DataType::Int32:
                // Keeps the low 32 bits, so 4294967297 is packed as 1.
                lf_append(out, static_cast<std::int32_t>(lf_asInt(value)));
                break;
            case DataType::Int64:
                lf_append(out, lf_asInt(value));
                break;
            case DataType::Float32:
                lf_append(out, static_cast<float>(lf_asDouble(value)));
                break;
            case DataType::Float64:
                lf_append(out, lf_asDouble(value));
                break;
            case DataType::Invalid:
                break;
            // The remaining types are all strings. A number given for one has no text to take, so
            // it is packed as empty.
            default: {
                const auto* text = std::get_if<std::string>(&value);
                const std::string_view view = text ? std::string_view(*text) : std::string_view();
                if (type == DataType::StringV) {
                    // The size exceeds the text by at least one byte, so the fill below also
                    // supplies the terminator: "abcd" becomes 4 characters and 4 zeros.
                    const std::size_t size = lf_stringVSize(view.size());
                    out.insert(out.end(), view.begin(), view.end());
                    out.insert(out.end(), size - view.size(), 0);
                } else {
                    const std::size_t size = gf_fixedSize(type);
                    // A String8 field given 10 characters keeps 7 and adds one zero; given 3, it
                    // keeps 3 and adds five.
                    const std::size_t kept = std::min(view.size(), size - 1);
                    out.insert(out.end(), view.begin(), view.begin() + static_cast<std::ptrdiff_t>(kept));
                    out.insert(out.end(), size - kept, 0);
                }
            }
        }
    }
    return out;
}

std::optional<std::vector<DataValue>> gf_unpackData(const std::vector<DataField>& fields,
                                                    std::span<const std::uint8_t> block) {
    std::vector<DataValue> values;
    std::size_t offset = 0;
    for (const DataField& field : fields) {
        std::size_t size = gf_fixedSize(field.type);
        if (field.type == DataType::StringV) {
            // Clamped so that the search starts at the block's end, and finds nothing, if the
            // offset lies past it.
            const auto* start = block.data() + std::min(offset, block.size());
            const auto* end = block.data() + block.size();
            const auto* zero = std::find(start, end, std::uint8_t{0});
            // Without a terminator the text's length, and so the start of the next field, is
            // unknown.
            if (zero == end) return std::nullopt;
            size = lf_stringVSize(static_cast<std::size_t>(zero - start));
        }
        // Checked before any read, because the readers below would quietly give zero or shortened
        // text for a short block. Invalid is refused here, though packing skips it.
        if (field.type == DataType::Invalid || offset + size > block.size()) return std::nullopt;
        switch (field.type) {
            case DataType::Int32:
                values.emplace_back(std::int64_t{lf_read<std::int32_t>(block, offset)});
                break;
            case DataType::Int64:
                values.emplace_back(lf_read<std::int64_t>(block, offset));
                break;
            case DataType::Float32:
                values.emplace_back(double{lf_read<float>(block, offset)});
                break;
            case DataType::Float64:
                values.emplace_back(lf_read<double>(block, offset));
                break;
            default:
                // The size is never 0 at this point, which matters because gf_readText takes 0 to
                // mean the rest of the block.
                values.emplace_back(gf_readText(block, offset, size));
                break;
        }
        offset += size;
    }
    // Leftover bytes mean the block was packed from a different field list, so the values already
    // read are discarded too.
    if (offset != block.size()) return std::nullopt;
    return values;
}

double gf_readFloat64(std::span<const std::uint8_t> block, std::size_t offset) {
    return lf_read<double>(block, offset);
}

std::int64_t gf_readInt64(std::span<const std::uint8_t> block, std::size_t offset) {
    return lf_read<std::int64_t>(block, offset);
}

std::string gf_readText(std::span<const std::uint8_t> block, std::size_t offset, std::size_t size) {
    // Also keeps the subtractions below from wrapping.
    if (offset >= block.size()) return {};
    // In a block of 20 bytes at offset 12, both size 0 and size 32 give a limit of 8.
    const std::size_t limit = size == 0 ? block.size() - offset : std::min(size, block.size() - offset);
    const auto* start = reinterpret_cast<const char*>(block.data() + offset);
    std::size_t length = 0;
    while (length < limit && start[length] != '\0') ++length;
    return std::string(start, length);
}

}  // namespace simconnect
