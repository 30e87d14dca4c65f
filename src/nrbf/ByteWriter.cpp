/*
 * Holds the parts of the writer that are not inline: growing the buffer and encoding characters
 * and length-prefixed strings. Bytes go in at used_ once Room has made the buffer reach far
 * enough, so bytes_.size() is the space available and not the amount written. Only Take cuts the
 * buffer down to the written part.
 */
#include "nrbf/ByteWriter.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>

namespace nrbf {

void ByteWriter::Grow(std::size_t size) {
    // Adding size makes any request fit, even from an empty buffer: 4 bytes then give 68.
    bytes_.resize(2 * bytes_.size() + size + 64);
}

void ByteWriter::Utf8Char(std::uint32_t codeUnit) {
    if (codeUnit < 0x80) {
        U8(static_cast<std::uint8_t>(codeUnit));
    } else if (codeUnit < 0x800) {
        U8(static_cast<std::uint8_t>(0xC0 | (codeUnit >> 6)));
        U8(static_cast<std::uint8_t>(0x80 | (codeUnit & 0x3F)));
    } else {
        U8(static_cast<std::uint8_t>(0xE0 | ((codeUnit >> 12) & 0x0F)));
        U8(static_cast<std::uint8_t>(0x80 | ((codeUnit >> 6) & 0x3F)));
        U8(static_cast<std::uint8_t>(0x80 | (codeUnit & 0x3F)));
    }
}

bool ByteWriter::String(std::string_view text) {
    if (text.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) return false;
    auto length = static_cast<std::uint32_t>(text.size());
    // The body runs at least once, so an empty text still gets its one zero length byte.
    do {
        auto group = static_cast<std::uint8_t>(length & 0x7F);
        length >>= 7;
        if (length != 0) group = static_cast<std::uint8_t>(group | 0x80);
        U8(group);
    } while (length != 0);
    Room(text.size());
    std::copy(text.begin(), text.end(), bytes_.begin() + static_cast<std::ptrdiff_t>(used_));
    used_ += text.size();
    return true;
}

}  // namespace nrbf
