#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

namespace nrbf {

// Appends little-endian values to a byte buffer. The buffer is grown ahead and filled through an index,
// as pushing byte by byte was most of the cost of writing a large save.
class ByteWriter {
  public:
    void U8(std::uint8_t value) {
        Room(1);
        bytes_[used_++] = value;
    }
    void I32(std::int32_t value) { Bits(4, static_cast<std::uint32_t>(value)); }
    void F32(float value) { Bits(4, std::bit_cast<std::uint32_t>(value)); }
    // The low `size` bytes (at most 8) of the value.
    void Bits(std::size_t size, std::uint64_t value) {
        if (size > 8) size = 8;
        Room(size);
        for (std::size_t i = 0; i < size; ++i)
            bytes_[used_ + i] = static_cast<std::uint8_t>(value >> (8 * i));
        used_ += size;
    }
    void Utf8Char(std::uint32_t codeUnit);
    // False when the text is longer than a length prefix can say (INT32_MAX bytes).
    bool String(std::string_view text);

    void Reserve(std::size_t size) {
        if (size > bytes_.size()) bytes_.resize(size);
    }
    std::vector<std::uint8_t> Take() {
        bytes_.resize(used_);
        used_ = 0;
        return std::move(bytes_);
    }

  private:
    void Room(std::size_t size) {
        if (bytes_.size() - used_ < size) bytes_.resize(2 * bytes_.size() + size + 64);
    }

    std::vector<std::uint8_t> bytes_;  // [0, used_) written, the rest room to grow into
    std::size_t used_ = 0;
};

}  // namespace nrbf
