#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "nrbf/Graph.h"

namespace nrbf {

struct WriteResult {
    std::vector<std::uint8_t> bytes;  // empty on error
    std::string error;
};

// Emits the graph exactly as it says: header, then each top-level record in order with its libraries in
// front, records written in place where values say so, null runs as given, then the end record. Ids and
// references are written as they are and not checked, so tests can build malformed streams; only what
// cannot be put into bytes at all (a bad index, a value that does not fit its record, nesting deeper than
// `maxNesting`, which also stops a cycle of in-place records) is an error.
WriteResult Write(const Graph& graph, int maxNesting = 16);

}  // namespace nrbf
