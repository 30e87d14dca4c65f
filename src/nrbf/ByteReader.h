#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <type_traits>

namespace nrbf {

// A bounds-checked little-endian cursor. Every read either succeeds in full or fails without moving, so the
// caller only has to stop at the first false. The fixed-size reads are inline: they run once per value.
class ByteReader {
  public:
    explicit ByteReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    std::size_t Offset() const { return offset_; }
    std::size_t Remaining() const { return bytes_.size() - offset_; }

    bool U8(std::uint8_t& out) {
        if (Remaining() < 1) return false;
        out = bytes_[offset_];
        ++offset_;
        return true;
    }
    bool I32(std::int32_t& out) {
        std::uint32_t bits = 0;
        if (!Fixed<4>(bits)) return false;
        out = static_cast<std::int32_t>(bits);
        return true;
    }
    bool F32(float& out) {
        std::uint32_t bits = 0;
        if (!Fixed<4>(bits)) return false;
        out = std::bit_cast<float>(bits);
        return true;
    }
    // The low `size` bytes (at most 8) of a little-endian value.
    bool Bits(std::size_t size, std::uint64_t& out) {
        switch (size) {
            case 1:
                return Fixed<1>(out);
            case 2:
                return Fixed<2>(out);
            case 4:
                return Fixed<4>(out);
            case 8:
                return Fixed<8>(out);
            default:
                return OddBits(size, out);
        }
    }
    // Moves past the next bytes if they are exactly `expected`; false (and no move) otherwise.
    bool Match(std::span<const std::uint8_t> expected) {
        if (Remaining() < expected.size()) return false;
        if (!expected.empty() && std::memcmp(bytes_.data() + offset_, expected.data(), expected.size()) != 0)
            return false;
        offset_ += expected.size();
        return true;
    }
    // One UTF-8 encoded UTF-16 code unit, as BinaryWriter writes a char (1 to 3 bytes, no surrogates).
    bool Utf8Char(std::uint64_t& out);
    // A string prefixed by its byte length in 7-bit groups (at most 5 groups, at most INT32_MAX bytes).
    bool String(std::string& out);

  private:
    template <std::size_t N, typename Out>
    bool Fixed(Out& out) {
        if (Remaining() < N) return false;
        using Word =
            std::conditional_t<N == 1, std::uint8_t,
                               std::conditional_t<N == 2, std::uint16_t,
                                                  std::conditional_t<N == 4, std::uint32_t, std::uint64_t>>>;
        static_assert(sizeof(Word) == N);
        Word value = 0;
        if constexpr (std::endian::native == std::endian::little) {
            std::memcpy(&value, bytes_.data() + offset_, N);
        } else {
            for (std::size_t i = 0; i < N; ++i)
                value |= static_cast<Word>(Word{bytes_[offset_ + i]} << (8 * i));
        }
        offset_ += N;
        out = static_cast<Out>(value);
        return true;
    }
    bool OddBits(std::size_t size, std::uint64_t& out);

    std::span<const std::uint8_t> bytes_;
    std::size_t offset_ = 0;
};

}  // namespace nrbf
