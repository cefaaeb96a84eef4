/*
 * Turns the text of a board data file into a checked BoardSceneData, or into an error message.
 * parse walks the JSON through small readers that test presence, type and range and throw
 * DataError with the place of the fault, so the first fault ends the read. parseBoardSceneData
 * catches these and the JSON library's own exceptions, and returns null with the path at the front
 * of the message.
 */
#include "board/rules/BoardSceneData.h"

#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>
#include <string>

namespace tw {

namespace {

using nlohmann::json;

// Messages without fmt, so that the rules build with any standard library.
std::string text(const std::string& s) { return s; }
// Needed for literals and what(): without it the template below would be the better match, and
// std::to_string takes no pointer.
std::string text(const char* s) { return s; }
template <class N>
std::string text(N n) {
    return std::to_string(n);
}

// "{}" placeholders filled in order.
template <class... A>
std::string say(const char* pattern, const A&... args) {
    // The extra empty string keeps the array from having zero size when there are no arguments.
    const std::string parts[] = {text(args)..., std::string()};
    std::string out;
    size_t k = 0;
    for (const char* p = pattern; *p; ++p) {
        // Only the pattern is scanned, so braces inside an argument are not expanded. A
        // placeholder without an argument stays as written: "{}: {}" with only "a" gives "a: {}".
        if (p[0] == '{' && p[1] == '}' && k < sizeof...(A)) {
            out += parts[k++];
            ++p;
        } else {
            out += *p;
        }
    }
    return out;
}

// A data fault with the JSON path where it sits; turned into the message naming the file.
struct DataError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Returns a reference into the parsed document, valid only while that document lives. The
// is_object test comes first so that a wrong type is reported as a missing key with its place.
const json& member(const json& obj, const std::string& key, const std::string& where) {
    if (!obj.is_object() || !obj.contains(key)) throw DataError(say("{}: missing \"{}\"", where, key));
    return obj.at(key);
}

// Both bounds are allowed. The range is tested on the long long before narrowing, so 5000000000 is
// reported instead of wrapping. A value written 300.0 is refused, as the library reads it as a
// float.
int intMember(const json& obj, const std::string& key, const std::string& where, int lo, int hi) {
    const json& v = member(obj, key, where);
    if (!v.is_number_integer()) throw DataError(say("{}.{}: expected an integer", where, key));
    const long long n = v.get<long long>();
    if (n < lo || n > hi) throw DataError(say("{}.{}: {} is outside {} ... {}", where, key, n, lo, hi));
    return static_cast<int>(n);
}

float floatMember(const json& obj, const std::string& key, const std::string& where) {
    const json& v = member(obj, key, where);
    if (!v.is_number()) throw DataError(say("{}.{}: expected a number", where, key));
    return v.get<float>();
}

// The size must match exactly; extra entries are refused as well as missing ones.
const json& arrayMember(const json& obj, const std::string& key, const std::string& where, size_t size) {
    const json& v = member(obj, key, where);
    if (!v.is_array() || v.size() != size)
        throw DataError(say("{}.{}: expected an array of {} entries", where, key, size));
    return v;
}

BoardTemplate readLayout(const json& j, const std::string& where) {
    BoardTemplate t;
    t._rows = intMember(j, "_rows", where, 10, 1000);
    t._cols = intMember(j, "_cols", where, 16, 1000);
    // The classic deal fills every inner cell with pairs, so an odd count would leave one tile
    // without a partner. 10 x 16 has 8 x 14 = 112 inner cells and passes; 11 x 17 has 9 x 15 = 135
    // and fails.
    if (((t._rows - 2) * (t._cols - 2)) % 2 != 0)
        throw DataError(
            say("{}: the inner cell count ({} x {}) must be even", where, t._rows - 2, t._cols - 2));
    t.boardLeft = floatMember(j, "boardLeft", where);
    t.boardTop = floatMember(j, "boardTop", where);
    t.boardItemDistanceX = floatMember(j, "boardItemDistanceX", where);
    t.boardItemDistanceY = floatMember(j, "boardItemDistanceY", where);
    // Only 0 is refused: a negative pitch passes and lays the cells out the other way.
    if (t.boardItemDistanceX == 0 || t.boardItemDistanceY == 0)
        throw DataError(say("{}: the item distances must not be 0", where));
    t.tileScale = floatMember(j, "tileScale", where);
    t.lineWidth = floatMember(j, "lineWidth", where);
    if (t.tileScale <= 0 || t.lineWidth <= 0)
        throw DataError(say("{}: tileScale and lineWidth must be positive", where));
    return t;
}

std::array<int, 23> readTable(const json& challenge, const std::string& key, int lo, int hi) {
    const json& a = arrayMember(challenge, key, "challenge", 23);
    std::array<int, 23> out{};
    for (size_t i = 0; i < out.size(); ++i) {
        if (!a[i].is_number_integer()) throw DataError(say("challenge.{}[{}]: expected an integer", key, i));
        const long long n = a[i].get<long long>();
        // Boards count from 1, so entry 0 is a filler: it must be an integer but is not held to
        // the range. Entries 1 ... 22 are.
        if (i > 0 && (n < lo || n > hi))
            throw DataError(say("challenge.{}[{}]: {} is outside {} ... {}", key, i, n, lo, hi));
        out[i] = static_cast<int>(n);
    }
    return out;
}

BoardSceneData parse(const json& root) {
    BoardSceneData d;
    const json& layouts = arrayMember(root, "boardLayouts", "board", 3);
    for (size_t i = 0; i < 3; ++i) {
        const std::string where = say("boardLayouts[{}]", i);
        const int number = intMember(layouts[i], "layout", where, 1, 3);
        // layoutForAspect finds a template by its position, so the entries must stand in the order
        // 1, 2, 3.
        if (number != static_cast<int>(i) + 1)
            throw DataError(say("{}.layout: expected {}, found {}", where, i + 1, number));
        d.layouts[i] = readLayout(layouts[i], where);
    }
    const json& diffs = arrayMember(root, "difficultySettings", "board", 5);
    for (size_t i = 0; i < 5; ++i) {
        // The position in the array is the difficulty number; the entries carry no number of their
        // own to check.
        const std::string where = say("difficultySettings[{}]", i);
        d.difficulties[i].maxPic = intMember(diffs[i], "maxPic", where, 1, 35);
        d.difficulties[i].numberOfSeconds = intMember(diffs[i], "numberOfSeconds", where, 1, 36000);
    }
    const json& challenge = member(root, "challenge", "board");
    d.challenge.levelNumberOfSeconds = readTable(challenge, "levelNumberOfSeconds", 1, 36000);
    d.challenge.levelMaxPics = readTable(challenge, "levelMaxPics", 1, 35);
    return d;
}

}  // namespace

// Layout numbers start at 1 and array indices at 0, hence the - 1.
const BoardTemplate& BoardSceneData::layoutForAspect(float aspect) const {
    return layouts[static_cast<size_t>(selectBoardLayout(aspect) - 1)];
}

// Tested from the widest down: 16:9 (about 1.78) gives 1, 16:10 (1.6) gives 2, and 4:3 (about
// 1.33) gives 3.
int selectBoardLayout(float aspect) {
    if (aspect >= 1.7f) return 1;
    if (aspect >= 1.5f) return 2;
    return 3;
}

std::optional<BoardSceneData> parseBoardSceneData(const std::string& text, const std::string& path,
                                                  std::string& error) {
    // On success error is left as the caller passed it, so the returned optional is what tells
    // success from failure.
    try {
        return parse(json::parse(text));
    } catch (const json::exception& e) {
        error = say("{}: not valid board data: {}", path, e.what());
    } catch (const DataError& e) {
        error = say("{}: {}", path, e.what());
    }
    return std::nullopt;
}

}  // namespace tw
