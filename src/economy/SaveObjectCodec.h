#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "economy/SaveObject.h"

// Maps the save records onto the MS-NRBF object graph the reference .NET serializer writes and reads.
namespace save_codec {

// The stream the reference serializer would write for this object (same records, ids and layout).
std::vector<std::uint8_t> Encode(const SaveObject& save);

struct DecodeResult {
    std::optional<SaveObject> save;  // empty when the stream is unreadable
    std::string error;               // why it is unreadable, for the log
};

// Reads any valid encoding of the save classes; anything else is unreadable, never a crash.
DecodeResult Decode(std::span<const std::uint8_t> bytes);

// Decode's two ways in. The fast one: the save, when the stream is byte for byte what Encode writes for it,
// nothing otherwise (no message: the general one then reads the stream). The general one goes through the
// object graph and takes any valid encoding; both agree on every stream the fast one accepts.
// `refusal`, when given, is set when the stream as written holds more cells or pieces than a mine keeps: the
// general reader would refuse it too, after building all of its records.
std::optional<SaveObject> DecodeAsWritten(std::span<const std::uint8_t> bytes,
                                          std::string* refusal = nullptr);
DecodeResult DecodeGraph(std::span<const std::uint8_t> bytes);

}  // namespace save_codec
