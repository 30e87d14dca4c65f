/*
 * Writes a save as lines of text and reads such text back. DumpSave walks the records and appends
 * one line per item; Parser asks Lines for the same keywords in the same order and gives up at the
 * first line that differs. The field order therefore stands twice, in DumpSave and in Parser, and
 * a field added, moved or retyped in one has to change in the other too.
 */
#include "support/SaveDump.h"

#include <bit>
#include <charconv>
#include <cstdint>
#include <string_view>
#include <system_error>
#include <vector>

namespace {

void AppendInt(std::string& out, std::int32_t value) {
    // The longest Int32, -2147483648, takes 11 characters, so the conversion cannot run out of
    // room. It writes no terminating zero, hence the append up to result.ptr.
    char buffer[16];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
}

void AppendFloat(std::string& out, float value) {
    static constexpr char kDigits[] = "0123456789abcdef";
    auto bits = std::bit_cast<std::uint32_t>(value);
    // Goes from the highest four bits to the lowest and keeps leading zeros, so the result is
    // eight digits for every value, as ParseFloat demands: 1.0 gives 3 at shift 28, f at 24, 8 at
    // 20, then five zeros.
    for (int shift = 28; shift >= 0; shift -= 4) {
        out.push_back(kDigits[(bits >> shift) & 0xFu]);
    }
}

void AppendField(std::string& out, std::string_view name, std::int32_t value) {
    out.append(name).push_back(' ');
    AppendInt(out, value);
    out.push_back('\n');
}

// The field's type picks the overload, so changing a field from int to float also changes its text
// from decimal to a bit pattern.
void AppendField(std::string& out, std::string_view name, float value) {
    out.append(name).push_back(' ');
    AppendFloat(out, value);
    out.push_back('\n');
}

void AppendCount(std::string& out, std::string_view name, std::size_t count) {
    out.append(name).push_back(' ');
    out.append(std::to_string(count));
    out.push_back('\n');
}

// Serves both cells and resources, which share x, y, z and PoolTag. A cell at (1, 0, -2) with tag
// 3 becomes "MineCellData 3f800000 00000000 c0000000 3".
template <typename Piece>
void AppendPieces(std::string& out, std::string_view list, std::string_view kind,
                  const std::vector<Piece>& pieces) {
    AppendCount(out, list, pieces.size());
    for (const Piece& piece : pieces) {
        out.append(kind);
        for (float coordinate : {piece.x, piece.y, piece.z}) {
            out.push_back(' ');
            AppendFloat(out, coordinate);
        }
        out.push_back(' ');
        // The tag is written as its number, so renumbering PoolTag changes the dumps of unchanged
        // saves.
        AppendInt(out, static_cast<std::int32_t>(piece.PoolTag));
        out.push_back('\n');
    }
}

// Walks the dump line by line; every Take checks the keyword and the number of words on the line.
class Lines {
  public:
    explicit Lines(std::string_view text) : rest_(text) {}

    // Uses up the line even when it then returns false, so a caller cannot try another keyword on
    // it. On success `words` holds just the values, as views into the dump's text.
    bool Take(std::string_view keyword, std::size_t values, std::vector<std::string_view>& words) {
        auto end = rest_.find('\n');
        // A last line without its '\n' counts as missing, so a dump cut off just before the final
        // newline is refused.
        if (end == std::string_view::npos) {
            return false;
        }
        std::string_view line = rest_.substr(0, end);
        rest_.remove_prefix(end + 1);
        words.clear();
        for (std::size_t start = 0;;) {
            auto space = line.find(' ', start);
            // Without a further space, `space` is npos and the length is far too large; substr
            // cuts it at the end of the line. A doubled space yields an empty word, so "Money  5"
            // has three words and fails the count below.
            words.push_back(line.substr(start, space - start));
            if (space == std::string_view::npos) {
                break;
            }
            start = space + 1;
        }
        if (words.size() != values + 1 || words[0] != keyword) {
            return false;
        }
        words.erase(words.begin());
        return true;
    }

    bool AtEnd() const { return rest_.empty(); }

  private:
    std::string_view rest_;
};

bool ParseInt(std::string_view word, std::int32_t& value) {
    if (word.empty() || word[0] == '+') {
        return false;
    }
    auto result = std::from_chars(word.data(), word.data() + word.size(), value);
    // from_chars stops at the first character it cannot use, so the end pointer must be checked
    // too: "12x" parses as 12 but is refused here. A number beyond Int32, such as 2147483648, sets
    // the error code.
    return result.ec == std::errc() && result.ptr == word.data() + word.size();
}

bool ParseFloat(std::string_view word, float& value) {
    std::uint32_t bits = 0;
    // Eight hex digits fill 32 bits exactly, so the value cannot overflow, and a shortened form
    // such as "0" is refused.
    if (word.size() != 8) {
        return false;
    }
    auto result = std::from_chars(word.data(), word.data() + word.size(), bits, 16);
    if (result.ec != std::errc() || result.ptr != word.data() + word.size()) {
        return false;
    }
    value = std::bit_cast<float>(bits);
    return true;
}

class Parser {
  public:
    explicit Parser(std::string_view text) : lines_(text) {}

    // Works once per Parser, since each line read is gone from lines_. A failure anywhere drops
    // the partly filled save.
    std::optional<SaveObject> Save() {
        SaveObject save;
        std::size_t levels = 0;
        if (!Keyword("SaveObject") || !Int("Money", save.Money) || !Int("Level", save.Level) ||
            !Count("levels", levels)) {
            return std::nullopt;
        }
        // Nothing is reserved from the count, so an overlarge one simply fails at the first record
        // that is not there.
        for (std::size_t i = 0; i < levels; ++i) {
            LevelData& level = save.levels.emplace_back();
            if (!Level(level)) {
                return std::nullopt;
            }
        }
        // Both checks matter: "end" shows that nothing was cut off, and AtEnd refuses anything
        // after it, even an empty line.
        if (!Keyword("end") || !lines_.AtEnd()) {
            return std::nullopt;
        }
        return save;
    }

  private:
    bool Level(LevelData& level) {
        std::size_t miners = 0;
        if (!Keyword("LevelData") || !Int("mergeLevel", level.mergeLevel) ||
            !Int("incomeLevel", level.incomeLevel) || !Int("addMinerLevel", level.addMinerLevel) ||
            !Int("trolleyLevel", level.trolleyLevel) || !Int("conveyorLevel", level.conveyorLevel) ||
            !Int("minersCount", level.minersCount) || !Int("mineIndex", level.mineIndex) ||
            !Count("miners", miners)) {
            return false;
        }
        for (std::size_t i = 0; i < miners; ++i) {
            // The new miner is in the list before its line is read; if the line is bad, the whole
            // save is given up, so the blank entry is never seen.
            if (!Int("MinerData", level.miners.emplace_back().level)) {
                return false;
            }
        }
        // && evaluates left to right and stops at the first failure, so the order of these calls
        // is the order of lines expected.
        return Float("currentY", level.currentY) && Float("currentBackgroundY", level.currentBackgroundY) &&
               Float("foregroundY", level.foregroundY) && Float("backgroundY", level.backgroundY) &&
               Float("conveyorRailsPosition", level.conveyorRailsPosition) &&
               Float("conveyorBucketsPosition", level.conveyorBucketsPosition) &&
               Float("conveyorCheckPositionsY", level.conveyorCheckPositionsY) &&
               Float("cameraPositionY", level.cameraPositionY) &&
               Int("remainingCellsOnFloor", level.remainingCellsOnFloor) &&
               Pieces("cells", "MineCellData", level.cells) &&
               Pieces("dropedResources", "MineResourceData", level.dropedResources) &&
               Pieces("stackResources", "MineResourceData", level.stackResources);
    }

    template <typename Piece>
    bool Pieces(std::string_view list, std::string_view kind, std::vector<Piece>& pieces) {
        std::size_t count = 0;
        if (!Count(list, count)) {
            return false;
        }
        for (std::size_t i = 0; i < count; ++i) {
            Piece& piece = pieces.emplace_back();
            std::int32_t tag = 0;
            // Take must come first in this condition, because it refills words_ with the four
            // values that the other calls read.
            if (!lines_.Take(kind, 4, words_) || !ParseFloat(words_[0], piece.x) ||
                !ParseFloat(words_[1], piece.y) || !ParseFloat(words_[2], piece.z) ||
                !ParseInt(words_[3], tag)) {
                return false;
            }
            piece.PoolTag = static_cast<PoolTag>(tag);
        }
        return true;
    }

    bool Keyword(std::string_view keyword) { return lines_.Take(keyword, 0, words_); }

    bool Int(std::string_view keyword, std::int32_t& value) {
        return lines_.Take(keyword, 1, words_) && ParseInt(words_[0], value);
    }

    bool Float(std::string_view keyword, float& value) {
        return lines_.Take(keyword, 1, words_) && ParseFloat(words_[0], value);
    }

    // "null" fails here too, which is what we want: our records have no absent arrays or lists.
    bool Count(std::string_view keyword, std::size_t& count) {
        std::int32_t value = 0;
        // A negative count has to be stopped before the cast, where -1 would turn into the largest
        // size_t.
        if (!Int(keyword, value) || value < 0) {
            return false;
        }
        count = static_cast<std::size_t>(value);
        return true;
    }

    Lines lines_;
    // Shared by all the readers and overwritten by each Take, so values must be parsed out before
    // the next line is taken.
    std::vector<std::string_view> words_;
};

}  // namespace

std::string DumpSave(const SaveObject& save) {
    std::string out;
    out.append("SaveObject\n");
    AppendField(out, "Money", save.Money);
    AppendField(out, "Level", save.Level);
    AppendCount(out, "levels", save.levels.size());
    for (const LevelData& level : save.levels) {
        out.append("LevelData\n");
        AppendField(out, "mergeLevel", level.mergeLevel);
        AppendField(out, "incomeLevel", level.incomeLevel);
        AppendField(out, "addMinerLevel", level.addMinerLevel);
        AppendField(out, "trolleyLevel", level.trolleyLevel);
        AppendField(out, "conveyorLevel", level.conveyorLevel);
        // minersCount is a field of its own and is not derived from the list: a record may say 3
        // here and list two miners below, and the dump shows both as they are.
        AppendField(out, "minersCount", level.minersCount);
        AppendField(out, "mineIndex", level.mineIndex);
        AppendCount(out, "miners", level.miners.size());
        for (const MinerData& miner : level.miners) {
            AppendField(out, "MinerData", miner.level);
        }
        AppendField(out, "currentY", level.currentY);
        AppendField(out, "currentBackgroundY", level.currentBackgroundY);
        AppendField(out, "foregroundY", level.foregroundY);
        AppendField(out, "backgroundY", level.backgroundY);
        AppendField(out, "conveyorRailsPosition", level.conveyorRailsPosition);
        AppendField(out, "conveyorBucketsPosition", level.conveyorBucketsPosition);
        AppendField(out, "conveyorCheckPositionsY", level.conveyorCheckPositionsY);
        AppendField(out, "cameraPositionY", level.cameraPositionY);
        AppendField(out, "remainingCellsOnFloor", level.remainingCellsOnFloor);
        AppendPieces(out, "cells", "MineCellData", level.cells);
        AppendPieces(out, "dropedResources", "MineResourceData", level.dropedResources);
        AppendPieces(out, "stackResources", "MineResourceData", level.stackResources);
    }
    out.append("end\n");
    return out;
}

std::optional<SaveObject> ParseSaveDump(std::string_view text) {
    // The result holds parsed values and no views, so `text` need only live for the duration of
    // this call.
    return Parser(text).Save();
}
