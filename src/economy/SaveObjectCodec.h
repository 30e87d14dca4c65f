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

// The fast way in for Decode: the save, when the stream is byte for byte what Encode writes for it; nothing
// otherwise, and then Decode reads the stream through the general object graph instead.
std::optional<SaveObject> DecodeAsWritten(std::span<const std::uint8_t> bytes);

}  // namespace save_codec
