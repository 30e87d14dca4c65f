#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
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
    void I32(std::int32_t value) { Fixed<4>(static_cast<std::uint32_t>(value)); }
    void F32(float value) { Fixed<4>(std::bit_cast<std::uint32_t>(value)); }
    // The low `size` bytes (at most 8) of the value.
    void Bits(std::size_t size, std::uint64_t value) {
        switch (size) {
            case 1:
                return Fixed<1>(value);
            case 2:
                return Fixed<2>(value);
            case 4:
                return Fixed<4>(value);
            case 8:
                return Fixed<8>(value);
            default:
                for (std::size_t i = 0; i < size && i < 8; ++i)
                    U8(static_cast<std::uint8_t>(value >> (8 * i)));
        }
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
    template <std::size_t N>
    void Fixed(std::uint64_t value) {
        Room(N);
        // Spelled out byte by byte and copied in one go: compilers turn this into a single store.
        std::uint8_t little[N];
        for (std::size_t i = 0; i < N; ++i) little[i] = static_cast<std::uint8_t>(value >> (8 * i));
        std::memcpy(bytes_.data() + used_, little, N);
        used_ += N;
    }
    // The check stays inline on every write; growing, which is rare, does not.
    void Room(std::size_t size) {
        if (bytes_.size() - used_ < size) Grow(size);
    }
    void Grow(std::size_t size);

    std::vector<std::uint8_t> bytes_;  // [0, used_) written, the rest room to grow into
    std::size_t used_ = 0;
};

}  // namespace nrbf
