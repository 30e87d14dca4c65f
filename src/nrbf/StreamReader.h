#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "nrbf/Graph.h"

namespace nrbf {

// Supplies the member types of a class whose record leaves them out (record types 2 and 3), one per member
// name, in that order. `libraryName` is empty for a system class. Returning nothing makes the stream
// unreadable: without the types the raw primitive values cannot be told apart.
using MemberTypeHook = std::function<std::optional<std::vector<MemberType>>(
    std::string_view className, std::string_view libraryName, const std::vector<std::string>& memberNames)>;

struct ReadOptions {
    MemberTypeHook memberTypes;
    // How deep records written in place may nest inside each other; the reader recurses once per level.
    int maxNesting = 16;
};

struct ReadResult {
    std::optional<Graph> graph;  // empty when the stream is malformed
    std::string error;
};

// Parses one stream. The input is untrusted: every length is checked against the bytes left before anything
// is allocated for it, ids must be unique, every reference must name a record of the stream and the header's
// root must exist. Never throws.
ReadResult Read(std::span<const std::uint8_t> bytes, const ReadOptions& options = {});

}  // namespace nrbf
