#pragma once

#include <cctype>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

// "0C 02000000 01 41" → bytes; spaces are only for reading.
inline std::vector<std::uint8_t> Hex(const std::string& text) {
    std::vector<std::uint8_t> bytes;
    std::string digits;
    for (char c : text) {
        if (std::isxdigit(static_cast<unsigned char>(c))) digits += c;
    }
    if (digits.size() % 2 != 0) throw std::invalid_argument("odd hex: " + text);
    for (std::size_t i = 0; i < digits.size(); i += 2) {
        bytes.push_back(static_cast<std::uint8_t>(std::stoi(digits.substr(i, 2), nullptr, 16)));
    }
    return bytes;
}

// A file of tests/data (the reference saves and their value dumps).
inline std::vector<std::uint8_t> ReadFile(const std::string& name) {
    std::ifstream file(std::string(DIGDEEP_SHARED_DIR) + "/" + name, std::ios::binary);
    if (!file) throw std::runtime_error("missing test file " + name);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}
