#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "nrbf/BitCast.h"
#include "nrbf/Records.h"

namespace nrbf {

// One primitive value. The payload is kept as the raw little-endian bits so that every value, including
// NaN payloads and odd Boolean bytes, goes back onto the wire unchanged.
struct Primitive {
    PrimitiveType type = PrimitiveType::Int32;
    std::uint64_t bits = 0;  // zero-extended wire bytes; Char holds its code point

    static Primitive Boolean(bool v) { return {PrimitiveType::Boolean, v ? 1u : 0u}; }
    static Primitive Byte(std::uint8_t v) { return {PrimitiveType::Byte, v}; }
    static Primitive Char(char16_t v) { return {PrimitiveType::Char, v}; }
    static Primitive Int16(std::int16_t v) { return {PrimitiveType::Int16, static_cast<std::uint16_t>(v)}; }
    static Primitive Int32(std::int32_t v) { return {PrimitiveType::Int32, static_cast<std::uint32_t>(v)}; }
    static Primitive Int64(std::int64_t v) { return {PrimitiveType::Int64, static_cast<std::uint64_t>(v)}; }
    static Primitive SByte(std::int8_t v) { return {PrimitiveType::SByte, static_cast<std::uint8_t>(v)}; }
    static Primitive UInt16(std::uint16_t v) { return {PrimitiveType::UInt16, v}; }
    static Primitive UInt32(std::uint32_t v) { return {PrimitiveType::UInt32, v}; }
    static Primitive UInt64(std::uint64_t v) { return {PrimitiveType::UInt64, v}; }
    static Primitive Single(float v) { return {PrimitiveType::Single, BitCast<std::uint32_t>(v)}; }
    static Primitive Double(double v) { return {PrimitiveType::Double, BitCast<std::uint64_t>(v)}; }
    static Primitive TimeSpan(std::int64_t ticks) {
        return {PrimitiveType::TimeSpan, static_cast<std::uint64_t>(ticks)};
    }
    static Primitive DateTime(std::uint64_t raw) { return {PrimitiveType::DateTime, raw}; }

    bool AsBoolean() const { return bits != 0; }
    std::uint8_t AsByte() const { return static_cast<std::uint8_t>(bits); }
    std::int32_t AsInt32() const { return static_cast<std::int32_t>(static_cast<std::uint32_t>(bits)); }
    std::int64_t AsInt64() const { return static_cast<std::int64_t>(bits); }
    float AsSingle() const { return BitCast<float>(static_cast<std::uint32_t>(bits)); }
    double AsDouble() const { return BitCast<double>(bits); }

    bool operator==(const Primitive&) const = default;
};

// Bytes on the wire of a fixed-size type; 0 for Char (1 to 3 bytes of UTF-8) and for types that carry no
// value of their own (None, Decimal, Null, String). Decimal is not supported: nothing we store uses it.
std::size_t FixedSize(PrimitiveType type);

// Whether a value of this type can be read and written here.
bool IsValueType(PrimitiveType type);

// Fewest bytes one value of a supported type takes on the wire.
inline std::size_t MinimumSize(PrimitiveType type) {
    return type == PrimitiveType::Char ? 1 : FixedSize(type);
}

const char* PrimitiveTypeName(PrimitiveType type);

}  // namespace nrbf
