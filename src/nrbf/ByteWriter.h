#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

namespace nrbf {

// Appends little-endian values to a byte buffer.
class ByteWriter {
  public:
    void U8(std::uint8_t value) { bytes_.push_back(value); }
    void I32(std::int32_t value) { Bits(4, static_cast<std::uint32_t>(value)); }
    void Bits(std::size_t size, std::uint64_t value);
    void Utf8Char(std::uint32_t codeUnit);
    // False when the text is longer than a length prefix can say (INT32_MAX bytes).
    bool String(std::string_view text);

    std::vector<std::uint8_t> Take() { return std::move(bytes_); }

  private:
    std::vector<std::uint8_t> bytes_;
};

}  // namespace nrbf
