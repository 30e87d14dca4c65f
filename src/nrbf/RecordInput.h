#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "nrbf/ByteReader.h"
#include "nrbf/Graph.h"

namespace nrbf {

// The parts that records are made of, read from an untrusted stream: numbers, length-prefixed strings,
// primitive values and member type information. Every read that fails says what it was reading and at
// which byte; the first failure is the one kept. Every read returns false on failure, so a caller can stop
// with `return Fail(...)`.
class RecordInput {
  public:
    explicit RecordInput(std::span<const std::uint8_t> bytes) : in_(bytes) {}

    std::size_t Remaining() const { return in_.Remaining(); }
    // The first failure's message; empty while every read succeeded.
    std::string TakeError() { return std::move(error_); }

    // A failure found at the current byte.
    bool Fail(std::string message) {
        if (error_.empty()) error_ = std::move(message) + " (at byte " + std::to_string(in_.Offset()) + ")";
        return false;
    }
    // A failure found once the whole stream was read, where no byte is to blame.
    bool FailAfter(std::string message) {
        if (error_.empty()) error_ = std::move(message);
        return false;
    }
    bool Ends(const char* what) { return Fail(std::string("stream ends inside ") + what); }

    // A byte where the stream may end; the caller says what that end means.
    bool TryU8(std::uint8_t& out) { return in_.U8(out); }
    bool U8(std::uint8_t& out, const char* what) { return in_.U8(out) || Ends(what); }
    bool I32(std::int32_t& out, const char* what) { return in_.I32(out) || Ends(what); }
    bool Text(std::string& out, const char* what) {
        return in_.String(out) || Fail(std::string("bad or truncated length-prefixed string in ") + what);
    }

    // A primitive type tag naming a value type (neither String nor Null).
    bool ValueType(std::uint8_t tag, PrimitiveType& out);
    // One raw value of a primitive type: read once per number of a save, so it stays inline.
    bool Raw(PrimitiveType type, Primitive& out) {
        out.type = type;
        if (type == PrimitiveType::Char) {
            return in_.Utf8Char(out.bits) || Fail("bad or truncated Char value");
        }
        return in_.Bits(FixedSize(type), out.bits) || Ends("a primitive value");
    }
    // The additional information of a binary type: a primitive type, a class name, or a class name and the
    // id of a library already read into `graph`.
    bool AdditionalInfo(const Graph& graph, MemberType& type);
    // `count` binary type tags, then each one's additional information.
    bool MemberTypes(std::size_t count, const Graph& graph, std::vector<MemberType>& out);

  private:
    ByteReader in_;
    std::string error_;
};

}  // namespace nrbf
