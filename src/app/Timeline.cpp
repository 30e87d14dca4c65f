#include "app/Timeline.h"

#include <cstdint>
#include <optional>
#include <sstream>
#include <vector>

#include "engine/platform/Files.h"

namespace {
namespace files = engine::files;

// A timeline is a new file or replaces one: a link is not followed (it may lead to a device), and a device,
// FIFO, socket or folder given by mistake is never replaced by a CSV file.
bool WriteText(const std::string& path, const std::string& text, std::string& error) {
    const std::optional<files::EntryKind> kind = files::KindAt(path, error);
    if (!kind) return false;
    switch (*kind) {
        case files::EntryKind::Nothing:
        case files::EntryKind::RegularFile:
            break;
        case files::EntryKind::SymbolicLink:
            error = "it is a symbolic link; give the path of a regular file or of a new one";
            return false;
        case files::EntryKind::Folder:
            error = "it is a folder; give the path of a file in it";
            return false;
        case files::EntryKind::Fifo:
        case files::EntryKind::Device:
        case files::EntryKind::Socket:
            error = "it is not a regular file (a device, FIFO or socket) and is not replaced";
            return false;
    }
    const std::vector<std::uint8_t> bytes(text.begin(), text.end());
    return files::ReplaceAtomically(path, bytes, error);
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
