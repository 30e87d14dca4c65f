/*
 * Decodes the reads of the cursor whose handling is too long for the inline path: integers of
 * unusual width, single UTF-8 characters and length-prefixed strings. Each one leaves offset_
 * where it was unless the whole value is accepted; the string read consumes its prefix through U8
 * and so puts a saved offset back on failure. Out parameters are likewise written only on success.
 */
#include "nrbf/ByteReader.h"

#include <cstdint>

namespace nrbf {

// Bytes 01 02 03 with size 3 give 0x030201. The limit of 8 keeps the shift below 64 bits, and size
// 0 succeeds with the value 0.
bool ByteReader::OddBits(std::size_t size, std::uint64_t& out) {
    if (size > 8 || Remaining() < size) return false;
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < size; ++i) {
        value |= static_cast<std::uint64_t>(bytes_[offset_ + i]) << (8 * i);
    }
    offset_ += size;
    out = value;
    return true;
}

bool ByteReader::Utf8Char(std::uint64_t& out) {
    if (Remaining() < 1) return false;
    const std::uint8_t lead = bytes_[offset_];
    std::size_t length = 0;
    std::uint32_t value = 0;
    if (lead < 0x80) {
        length = 1;
        value = lead;
    } else if ((lead & 0xE0) == 0xC0) {
        length = 2;
        value = lead & 0x1Fu;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        value = lead & 0x0Fu;
    } else {
        // Stray continuation bytes and leads of four-byte forms end here, as code points above
        // 0xFFFF do not fit one UTF-16 unit.
        return false;
    }
    if (Remaining() < length) return false;
    for (std::size_t i = 1; i < length; ++i) {
        const std::uint8_t next = bytes_[offset_ + i];
        if ((next & 0xC0) != 0x80) return false;
        // E2 82 AC goes 0x2, 0x82, 0x20AC.
        value = (value << 6) | (next & 0x3Fu);
    }
    // Overlong forms and lone surrogates are not what a writer of one char produces.
    const bool overlong = (length == 2 && value < 0x80) || (length == 3 && value < 0x800);
    if (overlong || (value >= 0xD800 && value <= 0xDFFF)) return false;
    offset_ += length;
    out = value;
    return true;
}

bool ByteReader::String(std::string& out) {
    const std::size_t start = offset_;
    std::uint32_t length = 0;
    for (int group = 0;; ++group) {
        std::uint8_t byte = 0;
        if (group == 5 || !U8(byte)) {
            offset_ = start;
            return false;
        }
        // The fifth group holds only the top 3 bits of a 31-bit length.
        if (group == 4 && byte > 0x07) {
            offset_ = start;
            return false;
        }
        // AC 02 gives 0x2C + (2 << 7) = 300.
        length |= static_cast<std::uint32_t>(byte & 0x7F) << (7 * group);
        if ((byte & 0x80) == 0) break;
    }
    if (length > Remaining()) {
        offset_ = start;
        return false;
    }
    const auto* first = reinterpret_cast<const char*>(bytes_.data() + offset_);
    out.assign(first, length);
    offset_ += length;
    return true;
}

}  // namespace nrbf
