/*
 * Turns a JSON value dump into a SaveObject, and turns a SaveObject or a decoding attempt into
 * text that tests can compare. ExpectedSave reads the file, JsonParser builds a tree of Json nodes
 * from it, and the fields are then picked out by name and converted to the type each one needs.
 * Describe goes the other way but writes its own compact format, not JSON, so its output is meant
 * for comparison with another Describe result.
 */
#include "support/SaveValues.h"

#include <bit>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string_view>
#include <type_traits>
#include <utility>

#include "economy/SaveObjectCodec.h"
#include "support/TestBytes.h"

namespace save_values {

namespace {

// Just enough JSON for the value dumps: numbers stay text so floats can be parsed as floats.
struct Json {
    enum class Type { Null, Bool, Number, String, Array, Object } type = Type::Null;
    // The contents of a string, or the characters of a number, true, false or null exactly as they
    // stood in the file.
    std::string text;
    std::vector<Json> items;
    std::vector<std::pair<std::string, Json>> members;

    const Json& operator[](std::string_view key) const {
        // Members stay in file order and are searched from the front, so the first of two equal
        // keys wins. A missing key throws, which keeps an incomplete dump from passing as default
        // values.
        for (const auto& [name, value] : members) {
            if (name == key) return value;
        }
        throw std::runtime_error("no JSON member " + std::string(key));
    }
    std::int32_t Int() const {
        std::int32_t value = 0;
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
        // The whole text has to be one Int32: "1.5" stops at the dot, "2147483648" is out of
        // range, and the empty text of an array or object has no digits, so all three throw.
        if (ec != std::errc() || end != text.data() + text.size())
            throw std::runtime_error("bad int " + text);
        return value;
    }
    float Float() const {
        // Parsing straight to float rounds once; going through double could round twice and miss
        // the recorded bits.
        return std::strtof(text.c_str(), nullptr);
    }  // nearest float: the dump is shortest form
};

class JsonParser {
  public:
    // Only a view is kept, so the text must outlive the parser. The Json tree owns its strings and
    // may outlive both.
    explicit JsonParser(std::string_view text) : text_(text) {}

    // Reads one value at pos_ and leaves pos_ just behind it, calling itself for nested values.
    // Space after the value is left to the caller, and text after the outermost value is not
    // looked at.
    Json Parse() {
        Skip();
        Json value;
        const char c = Peek();
        if (c == '{') {
            value.type = Json::Type::Object;
            ++pos_;
            // The comma operator skips space before each look at the next character, so "{ }" ends
            // at once as an empty object. If the text stops inside the braces, Peek throws.
            while (Skip(), Peek() != '}') {
                std::string key = ParseString();
                Skip();
                Expect(':');
                value.members.emplace_back(std::move(key), Parse());
                Skip();
                // The separator is stepped over here, so the loop condition next sees either a key
                // or the closing brace.
                if (Peek() == ',') ++pos_;
            }
            ++pos_;
        } else if (c == '[') {
            value.type = Json::Type::Array;
            ++pos_;
            while (Skip(), Peek() != ']') {
                value.items.push_back(Parse());
                Skip();
                if (Peek() == ',') ++pos_;
            }
            ++pos_;
        } else if (c == '"') {
            value.type = Json::Type::String;
            value.text = ParseString();
        } else {
            const std::size_t start = pos_;
            // A bare word runs up to a separator, a closing bracket or space, which stays unread
            // for the enclosing loop: "-1.5e-3," yields "-1.5e-3" and leaves the comma.
            while (pos_ < text_.size() &&
                   std::string_view(",]} \n\r\t").find(text_[pos_]) == std::string_view::npos) {
                ++pos_;
            }
            value.text = std::string(text_.substr(start, pos_ - start));
            value.type = value.text == "null"                              ? Json::Type::Null
                         : (value.text == "true" || value.text == "false") ? Json::Type::Bool
                                                                           : Json::Type::Number;
        }
        return value;
    }

  private:
    char Peek() const {
        if (pos_ >= text_.size()) throw std::runtime_error("JSON ends early");
        return text_[pos_];
    }
    void Skip() {
        // Stops quietly at the end of the text; the Peek that follows is what reports it.
        while (pos_ < text_.size() && std::string_view(" \n\r\t").find(text_[pos_]) != std::string_view::npos)
            ++pos_;
    }
    void Expect(char c) {
        if (Peek() != c) throw std::runtime_error(std::string("JSON: expected ") + c);
        ++pos_;
    }
    std::string ParseString() {  // the dumps hold only plain names
        Expect('"');
        // The next quote ends the string whatever precedes it, as a backslash has no special
        // meaning here.
        const std::size_t end = text_.find('"', pos_);
        if (end == std::string_view::npos) throw std::runtime_error("JSON: open string");
        std::string out(text_.substr(pos_, end - pos_));
        pos_ = end + 1;
        return out;
    }

    std::string_view text_;
    std::size_t pos_ = 0;
};

// A template because cells and loose pieces are separate types with the same four field names.
template <typename Piece>
std::vector<Piece> PiecesFromJson(const Json& list) {
    std::vector<Piece> pieces;
    for (const Json& item : list.items) {
        Piece piece;
        piece.x = item["x"].Float();
        piece.y = item["y"].Float();
        piece.z = item["z"].Float();
        // The number is cast without a check against the enumerators, so an unknown tag reaches
        // the comparison unchanged.
        piece.PoolTag = static_cast<PoolTag>(item["PoolTag"].Int());
        pieces.push_back(piece);
    }
    return pieces;
}

}  // namespace

SaveObject ExpectedSave(const std::string& name) {
    const std::vector<std::uint8_t> bytes = ReadFile(name);
    // The view points into `bytes`, which therefore has to stay alive until Parse returns.
    const Json json =
        JsonParser(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())).Parse();
    SaveObject save;
    save.Money = json["Money"].Int();
    save.Level = json["Level"].Int();
    for (const Json& l : json["levels"].items) {
        LevelData level;
        level.mergeLevel = l["mergeLevel"].Int();
        level.incomeLevel = l["incomeLevel"].Int();
        level.addMinerLevel = l["addMinerLevel"].Int();
        level.trolleyLevel = l["trolleyLevel"].Int();
        level.conveyorLevel = l["conveyorLevel"].Int();
        level.minersCount = l["minersCount"].Int();
        level.mineIndex = l["mineIndex"].Int();
        // A miner is an object in the dump, but its level is all that is needed to build one.
        for (const Json& miner : l["miners"].items) level.miners.emplace_back(miner["level"].Int());
        level.currentY = l["currentY"].Float();
        level.currentBackgroundY = l["currentBackgroundY"].Float();
        level.foregroundY = l["foregroundY"].Float();
        level.backgroundY = l["backgroundY"].Float();
        level.conveyorRailsPosition = l["conveyorRailsPosition"].Float();
        level.conveyorBucketsPosition = l["conveyorBucketsPosition"].Float();
        level.conveyorCheckPositionsY = l["conveyorCheckPositionsY"].Float();
        level.cameraPositionY = l["cameraPositionY"].Float();
        level.remainingCellsOnFloor = l["remainingCellsOnFloor"].Int();
        // A null or empty list has no items, so either one gives an empty vector.
        level.cells = PiecesFromJson<MineCellData>(l["cells"]);
        level.dropedResources = PiecesFromJson<MineResourceData>(l["dropedResources"]);
        level.stackResources = PiecesFromJson<MineResourceData>(l["stackResources"]);
        save.levels.push_back(std::move(level));
    }
    return save;
}

std::string Describe(const SaveObject& save) {
    std::string out;
    // Taking the value by copy drops const, so the type test sees plain float even for fields of a
    // const save.
    auto add = [&](const char* name, auto value) {
        char buffer[64];
        if constexpr (std::is_same_v<decltype(value), float>) {
            // The bit pattern separates values that a decimal print could merge: 1.0 gives
            // 3f800000, 0.0 gives 00000000 and -0.0 gives 80000000.
            std::snprintf(buffer, sizeof buffer, "%s=%08x ", name, std::bit_cast<std::uint32_t>(value));
        } else {
            std::snprintf(buffer, sizeof buffer, "%s=%d ", name, static_cast<int>(value));
        }
        out += buffer;
    };
    auto pieces = [&](const char* name, const auto& list) {
        // The count comes before the pieces, so lists of different length already differ in their
        // heading, as in "cells[2]: ".
        out += std::string("\n  ") + name + "[" + std::to_string(list.size()) + "]: ";
        for (const auto& piece : list) {
            add("x", piece.x);
            add("y", piece.y);
            add("z", piece.z);
            add("tag", static_cast<std::int32_t>(piece.PoolTag));
        }
    };
    add("Money", save.Money);
    add("Level", save.Level);
    for (const LevelData& l : save.levels) {
        // A new line for each level, and for each list inside it, keeps a text diff close to the
        // differing part.
        out += "\nlevel: ";
        add("merge", l.mergeLevel);
        add("income", l.incomeLevel);
        add("addMiner", l.addMinerLevel);
        add("trolley", l.trolleyLevel);
        add("conveyor", l.conveyorLevel);
        add("minersCount", l.minersCount);
        add("mineIndex", l.mineIndex);
        add("currentY", l.currentY);
        add("currentBackgroundY", l.currentBackgroundY);
        add("foregroundY", l.foregroundY);
        add("backgroundY", l.backgroundY);
        add("rails", l.conveyorRailsPosition);
        add("buckets", l.conveyorBucketsPosition);
        add("check", l.conveyorCheckPositionsY);
        add("camera", l.cameraPositionY);
        add("remaining", l.remainingCellsOnFloor);
        out += "miners:";
        // The empty name leaves just the levels, so miners of level 3 and 1 read "miners:=3 =1 ".
        for (const MinerData& m : l.miners) add("", m.level);
        pieces("cells", l.cells);
        pieces("droped", l.dropedResources);
        pieces("stack", l.stackResources);
    }
    return out;
}

std::string DecodeError(const std::vector<std::uint8_t>& bytes) {
    const save_codec::DecodeResult result = save_codec::Decode(bytes);
    if (result.save) return "decoded";
    // A refusal without a message still gets its own text, so it can't be mistaken for an empty
    // result or for "decoded".
    return result.error.empty() ? "rejected without a message" : result.error;
}

}  // namespace save_values
