/*
 * Builds the CSV in memory and hands the whole text to an atomic replace, so a reader never meets
 * half a file. Open must come first, since it sets the path and resets the text to the header;
 * rows reach the disk at Write.
 */
#include "app/Timeline.h"

#include <cstdint>
#include <sstream>
#include <vector>

#include "engine/platform/Files.h"

namespace {
bool WriteText(const std::string& path, const std::string& text, std::string& error) {
    const std::vector<std::uint8_t> bytes(text.begin(), text.end());
    return engine::files::ReplaceAtomically(path, bytes, error);
}
}  // namespace

bool Timeline::Open(const std::string& path, std::string& error) {
    path_ = path;
    text_ = std::string(kHeader) + "\n";
    return WriteText(path_, text_, error);
}

void Timeline::Add(const Row& row) {
    std::ostringstream line;
    // The order here must follow kHeader column by column.
    line << row.minute << ',' << row.money << ',' << row.incomePerMinute << ',' << row.depth << ','
         << row.floors << ',' << row.miners;
    for (int level : row.levels) line << ',' << level;
    line << ',' << row.loose << ',' << row.stack << ',' << row.slowest;
    line << '\n';
    text_ += line.str();
}

bool Timeline::Write(std::string& error) const {
    return WriteText(path_, text_, error);
}
