#include "nrbf/ByteWriter.h"

#include <cstdint>
#include <limits>

namespace nrbf {

void ByteWriter::Bits(std::size_t size, std::uint64_t value) {
    for (std::size_t i = 0; i < size && i < 8; ++i) {
        bytes_.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    }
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
    do {
        auto group = static_cast<std::uint8_t>(length & 0x7F);
        length >>= 7;
        if (length != 0) group = static_cast<std::uint8_t>(group | 0x80);
        U8(group);
    } while (length != 0);
    bytes_.insert(bytes_.end(), text.begin(), text.end());
    return true;
}

}  // namespace nrbf
