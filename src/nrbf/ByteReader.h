#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace nrbf {

// A bounds-checked little-endian cursor. Every read either succeeds in full or fails without moving, so the
// caller only has to stop at the first false.
class ByteReader {
  public:
    explicit ByteReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    std::size_t Offset() const { return offset_; }
    std::size_t Remaining() const { return bytes_.size() - offset_; }

    bool U8(std::uint8_t& out);
    bool I32(std::int32_t& out);
    // The low `size` bytes (at most 8) of a little-endian value.
    bool Bits(std::size_t size, std::uint64_t& out);
    // One UTF-8 encoded UTF-16 code unit, as BinaryWriter writes a char (1 to 3 bytes, no surrogates).
    bool Utf8Char(std::uint64_t& out);
    // A string prefixed by its byte length in 7-bit groups (at most 5 groups, at most INT32_MAX bytes).
    bool String(std::string& out);

  private:
    std::span<const std::uint8_t> bytes_;
    std::size_t offset_ = 0;
};

}  // namespace nrbf
