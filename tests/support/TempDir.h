#pragma once

#include <stdlib.h>

#include <cstdint>
#include <filesystem>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>
#include "support/TestBytes.h"

// A fresh folder under the system temp folder, removed with everything in it at the end of the test.
class TempDir {
  public:
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "digdeep-test-XXXXXX").string();
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        path_ = ::mkdtemp(buffer.data());
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

// A folder path of exactly `length` characters under `base` (made of 200-character names, within the
// system's limit on one name), created when `length` is within the system's limit on a path.
inline std::filesystem::path DeepFolder(const std::filesystem::path& base, std::size_t length) {
    std::filesystem::path deep = base;
    while (deep.string().size() + 201 < length) deep /= std::string(200, 'd');
    deep /= std::string(length - deep.string().size() - 1, 'e');
    std::error_code ec;
    std::filesystem::create_directories(deep, ec);
    return deep;
}
