// Data blocks of a data definition: the byte layout of each variable type, and packing and
// unpacking of values in the definition's order. Numbers are little-endian, as on the simulator.
#pragma once

#include "platform/simconnect/simconnect_types.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

namespace simconnect {

// One variable of a definition, as AddToDataDefinition declared it.
struct DataField {
    std::string name;
    std::string unit;
    DataType type = DataType::Float64;
};

// Integers travel as int64, floats as double, all string types as text.
using DataValue = std::variant<std::int64_t, double, std::string>;

// Bytes of a fixed-size type; 0 for StringV (its size follows its text) and Invalid.
std::size_t gf_fixedSize(DataType type);
bool gf_isStringType(DataType type);

// Packs values in field order. A value of the wrong kind is converted (number <-> number) or
// packed as zero/empty; fixed strings are cut to leave room for their terminating zero.
// StringV is the text, its terminating zero, and zero padding to a multiple of 4 bytes.
std::vector<std::uint8_t> gf_packData(const std::vector<DataField>& fields, const std::vector<DataValue>& values);

// Unpacks a block laid out as the fields say; nullopt when the block is too short or longer
// than the fields account for.
std::optional<std::vector<DataValue>> gf_unpackData(const std::vector<DataField>& fields,
                                                    std::span<const std::uint8_t> block);

// Readers for one value at a byte offset; zero or empty when the block is too short.
double gf_readFloat64(std::span<const std::uint8_t> block, std::size_t offset);
std::int64_t gf_readInt64(std::span<const std::uint8_t> block, std::size_t offset);
// Text up to the first zero byte, at most `size` bytes (to the block's end when size is 0).
std::string gf_readText(std::span<const std::uint8_t> block, std::size_t offset, std::size_t size);

}  // namespace simconnect
