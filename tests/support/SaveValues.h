#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "economy/SaveObject.h"

// The save's values as the tests compare them: read from a reference file's value dump (tests/data/*.json,
// written beside each reference save), and written out as text.
namespace save_values {

// The values a dump of tests/data holds.
SaveObject ExpectedSave(const std::string& name);

// Every value as text, floats by their bits, so a mismatch shows where it is and NaN compares equal.
std::string Describe(const SaveObject& save);

// Why the codec refused the bytes, or "decoded" when it did not.
std::string DecodeError(const std::vector<std::uint8_t>& bytes);

}  // namespace save_values
