/*
 * Reads a scene's JSON files into one SceneData and refuses them at the first fault, with a
 * message that names the file. readSceneData() starts a Reader on the main file; it parses the
 * text, passes each definition through checkObjectDef(), records the object names and then follows
 * the includes depth first. One table of field types drives the checks, so code that later builds
 * nodes can convert values without testing them. Parents are looked up only after all files are
 * in, because they may stand in any of them. After a failure the output may be partly filled and
 * should not be used.
 */
#include "engine/SceneFile.h"

#include <fmt/format.h>

#include <filesystem>
#include <set>

#include "engine/Controller.h"
#include "engine/Math.h"

namespace tw {

using nlohmann::json;

namespace {

// The forms a field's value can take. A new one needs a case in checkType(), which otherwise
// accepts every value for it.
enum class T {
    Str,
    Num,
    Bool,
    Vec2,
    Color,
    Anchor,
    Obj,
    Arr,
    Margin,
    Points,
    Scale,
    StrList,
    Space,
    HAlign,
    VAlign
};

// One table serves all kinds, so a field is accepted even on a kind that makes no use of it. A
// field missing here is refused as unknown, which catches spelling mistakes and means a new field
// must be added here before a scene can use it. "_file" is listed so that a definition already
// stamped by the reader passes the check again.
const std::map<std::string, T>& fieldTypes() {
    static const std::map<std::string, T> f = {
        {"name", T::Str},
        {"kind", T::Str},
        {"parent", T::Str},
        {"children", T::Arr},
        {"space", T::Space},
        {"active", T::Bool},
        {"tag", T::Str},
        {"controller", T::Str},
        {"controllers", T::StrList},
        {"props", T::Obj},
        {"tall", T::Obj},
        {"pos", T::Vec2},
        {"scale", T::Scale},
        {"rotation", T::Num},
        {"order", T::Num},
        {"size", T::Vec2},
        {"anchor", T::Anchor},
        {"pivot", T::Anchor},
        {"anchorMin", T::Vec2},
        {"anchorMax", T::Vec2},
        {"fill", T::Bool},
        {"margin", T::Margin},
        {"sprite", T::Str},
        {"color", T::Color},
        {"radius", T::Num},
        {"border", T::Color},
        {"borderWidth", T::Num},
        {"preserveAspect", T::Bool},
        {"noFill", T::Bool},
        {"text", T::Str},
        {"strKey", T::Str},
        {"fontSize", T::Num},
        {"minFontSize", T::Num},
        {"textColor", T::Color},
        {"align", T::HAlign},
        {"valign", T::VAlign},
        {"wrap", T::Bool},
        {"bold", T::Bool},
        {"richText", T::Bool},
        {"onClick", T::Str},
        {"args", T::Arr},
        {"onSubmit", T::Str},
        {"interactable", T::Bool},
        {"disabledColor", T::Color},
        {"isOn", T::Bool},
        {"checkColor", T::Color},
        {"placeholder", T::Str},
        {"password", T::Bool},
        {"maxLength", T::Num},
        {"autocomplete", T::Str},
        {"nextInput", T::Str},
        {"modal", T::Bool},
        {"points", T::Points},
        {"width", T::Num},
        {"clip", T::Str},
        {"volume", T::Num},
        {"loop", T::Bool},
        {"states", T::Obj},
        {"state", T::Str},
        {"lifetime", T::Num},
        {"comment", T::Str},
        {"_file", T::Str},
    };
    return f;
}

// Must hold the same names as the map in kindFromName(), which turns a name it lacks into an Empty
// without an error.
const std::set<std::string>& kinds() {
    static const std::set<std::string> k = {"empty", "group", "panel", "label",  "button", "toggle",
                                            "image", "bar",   "input", "sprite", "line",   "audio"};
    return k;
}

// The size is tested before the elements are touched, because indexing a const array past its end
// is undefined.
bool isVec2(const json& v) { return v.is_array() && v.size() == 2 && v[0].is_number() && v[1].is_number(); }

// Must agree with the names in anchorPoint(), where an unknown one becomes the centre.
bool isAnchorName(const std::string& s) {
    static const std::set<std::string> n = {"top-left", "top",         "top-right", "left",        "center",
                                            "right",    "bottom-left", "bottom",    "bottom-right"};
    return n.count(s) != 0;
}

// Returns an empty string when the value fits, otherwise the words that complete the caller's
// "must be ..." message. For "size": [10] that gives "field 'size' must be [x, y]".
std::string checkType(T t, const json& v) {
    switch (t) {
        case T::Str:
            return v.is_string() ? "" : "a string";
        case T::Num:
            return v.is_number() ? "" : "a number";
        case T::Bool:
            return v.is_boolean() ? "" : "true or false";
        case T::Vec2:
            return isVec2(v) ? "" : "[x, y]";
        case T::Scale:
            return v.is_number() || isVec2(v) ? "" : "a number or [x, y]";
        case T::Color:
            // The string test has to come first, since get<std::string>() throws on another type.
            return v.is_string() && parseColor(v.get<std::string>())
                       ? ""
                       : "a colour \"#RRGGBB\" or \"#RRGGBBAA\"";
        case T::Anchor:
            return isVec2(v) || (v.is_string() && isAnchorName(v.get<std::string>()))
                       ? ""
                       : "an anchor name (top-left … bottom-right, center) or [x, y]";
        case T::Obj:
            return v.is_object() ? "" : "an object";
        case T::Arr:
            return v.is_array() ? "" : "a list";
        // Exactly four numbers, in the order applyPlacement() reads them; [0, 10, 0] is refused
        // for its length.
        case T::Margin: {
            bool ok = v.is_array() && v.size() == 4;
            if (ok)
                for (auto& e : v) ok = ok && e.is_number();
            return ok ? "" : "[left, top, right, bottom]";
        }
        // An empty list passes, and one malformed point refuses the whole list.
        case T::Points: {
            bool ok = v.is_array();
            if (ok)
                for (auto& e : v) ok = ok && isVec2(e);
            return ok ? "" : "a list of [x, y]";
        }
        case T::StrList: {
            bool ok = v.is_array();
            if (ok)
                for (auto& e : v) ok = ok && e.is_string();
            return ok ? "" : "a list of names";
        }
        case T::Space:
            // Comparing a JSON value with a string is simply false when it holds another type, so
            // no is_string() test is needed here or in the two cases below.
            return v == "ui" || v == "world" ? "" : "\"ui\" or \"world\"";
        case T::HAlign:
            return v == "left" || v == "center" || v == "right" ? "" : "left, center or right";
        case T::VAlign:
            return v == "top" || v == "middle" || v == "bottom" ? "" : "top, middle or bottom";
    }
    return "";
}

// Tests each entry of an object's "states" field by field and stops at the first fault. Like the
// object check it refuses unknown fields, so a new state field needs a branch here as well as a
// line in parseState().
bool checkStates(const json& states, const std::string& where, std::string& error) {
    for (auto& item : states.items()) {
        // Named copies, not a structured binding: clang 14 cannot capture one in a lambda.
        const std::string& name = item.key();
        const json& st = item.value();
        // Always returns false, so a branch can write the message and leave in one statement.
        auto bad = [&](const std::string& what) {
            error = fmt::format("{}: state '{}': {}", where, name, what);
            return false;
        };
        // Must come before the loop below, which takes the keys of st to be field names.
        if (!st.is_object()) return bad("must be an object");
        for (auto& [k, v] : st.items()) {
            if (k == "tint") {
                if (!v.is_string() || !parseColor(v.get<std::string>())) return bad("tint must be a colour");
            } else if (k == "scale" || k == "alpha" || k == "duration") {
                if (!v.is_number()) return bad(k + " must be a number");
            } else if (k == "from") {
                if (!v.is_object()) return bad("from must be an object");
                // Only scale and alpha are read from here by parseState(); another key is refused
                // even if its value is a number.
                for (auto& [fk, fv] : v.items())
                    if ((fk != "scale" && fk != "alpha") || !fv.is_number())
                        return bad("from takes numbers for scale and alpha");
            } else if (k == "next") {
                // Looked up in the whole set of states, so a state may point to one that is
                // defined further down.
                if (!v.is_string() || !states.contains(v.get<std::string>()))
                    return bad("next must name another state of the object");
            } else if (k == "pulse") {
                // The default is a json value, so value() hands back whatever is there for
                // testing; a plain number as default would make it throw on a string. A missing
                // entry yields the 0 and passes, in line with parseState().
                if (!v.is_object() || !v.value("amount", json(0)).is_number() ||
                    !v.value("period", json(0)).is_number() || !v.value("rate", json(0)).is_number() ||
                    !v.value("cycles", json(0)).is_number())
                    return bad("pulse must be {\"amount\": a, \"period\": p, \"rate\": r, \"cycles\": n}");
            } else if (k == "colors") {
                if (!v.is_object()) return bad("colors must map object names to colours");
                for (auto& [ck, cv] : v.items())
                    if (!cv.is_string() || !parseColor(cv.get<std::string>()))
                        return bad("colour of '" + ck + "' is not a colour");
            } else if (k != "comment") {
                return bad("unknown field '" + k + "'");
            }
        }
    }
    return true;
}

}  // namespace

// Tests one definition and, through recursion, all its nested children. The order matters: the
// first loop settles the type of each field, and the steps after it convert "kind", "controllers",
// "states" and "tall" without testing them again. An object without a name passes, since the
// callers decide whether one is needed.
bool checkObjectDef(const json& def, const std::string& file, std::string& error) {
    if (!def.is_object()) {
        error = fmt::format("{}: an object definition must be a JSON object", file);
        return false;
    }
    // Not value("name", ""): it throws when the name is there but not a string.
    std::string name;
    // A name of the wrong type shows as "?" in messages, and the type check below then reports the
    // field itself.
    if (auto n = def.find("name"); n != def.end()) name = n->is_string() ? n->get<std::string>() : "?";
    std::string where = fmt::format("{}: object '{}'", file, name);
    for (auto& [k, v] : def.items()) {
        auto it = fieldTypes().find(k);
        if (it == fieldTypes().end()) {
            error = fmt::format("{}: unknown field '{}'", where, k);
            return false;
        }
        // The fields are visited in the key order of the JSON object, so with several faults the
        // one reported need not be the first in the file.
        std::string want = checkType(it->second, v);
        if (!want.empty()) {
            error = fmt::format("{}: field '{}' must be {}", where, k, want);
            return false;
        }
    }
    if (!def.contains("kind")) {
        error = fmt::format("{}: no kind", where);
        return false;
    }
    std::string kind = def["kind"];
    if (!kinds().count(kind)) {
        error = fmt::format("{}: unknown kind '{}'", where, kind);
        return false;
    }
    // Gathers the types from both fields, as _build() does. The registry is asked now, so
    // controller types must be registered before a scene is read.
    std::vector<std::string> types;
    if (def.contains("controller")) types.push_back(def["controller"]);
    if (def.contains("controllers"))
        for (auto& t : def["controllers"]) types.push_back(t);
    for (auto& t : types)
        if (!ControllerRegistry::has(t)) {
            error = fmt::format("{}: unknown controller type '{}'", where, t);
            return false;
        }
    if (def.contains("states") && !checkStates(def["states"], where, error)) return false;
    if (def.contains("tall")) {
        // Placement fields only: the rest of a node is the same whatever the screen's shape.
        static const std::set<std::string> placing = {"pos",       "size",      "anchor", "pivot",
                                                      "anchorMin", "anchorMax", "fill",   "margin"};
        for (auto& [k, v] : def["tall"].items()) {
            // Treated apart because the table's type for "scale" also takes a pair [x, y] and sets
            // no limits.
            if (k == "scale") {
                // One zoom for the whole object; a turn or a mirror has no place in a layout.
                if (!v.is_number() || v.get<double>() <= 0 || v.get<double>() > 8) {
                    error = fmt::format("{}: field 'tall.scale' must be a number above 0, at most 8", where);
                    return false;
                }
                continue;
            }
            if (!placing.count(k)) {
                error = fmt::format("{}: field 'tall' may hold placement fields only, not '{}'", where, k);
                return false;
            }
            // at() throws for a missing key, so each name in the placing set must also be in the
            // field table.
            std::string want = checkType(fieldTypes().at(k), v);
            if (!want.empty()) {
                error = fmt::format("{}: field 'tall.{}' must be {}", where, k, want);
                return false;
            }
        }
    }
    if (def.contains("state")) {
        // The initial state must be one of the object's own; the presence of "states" is tested
        // first because indexing a const object with a missing key is not allowed.
        std::string st = def["state"];
        if (!def.contains("states") || !def["states"].contains(st)) {
            error = fmt::format("{}: initial state '{}' is not among its states", where, st);
            return false;
        }
    }
    if (def.contains("children"))
        for (auto& c : def["children"]) {
            // collectNames() reads the name of each child without a test, so it has to be present
            // by then. That it is a string follows from the recursive call.
            if (!c.is_object() || !c.contains("name")) {
                error = fmt::format("{}: every child needs a name", where);
                return false;
            }
            if (!checkObjectDef(c, file, error)) return false;
        }
    return true;
}

namespace {

// Holds what has to last across the files of one scene while readFile() calls itself for includes.
// It keeps references to the source and the output, so it must not outlive either. One Reader
// serves one scene, as its names are never cleared.
struct Reader {
    const AssetSource& scenes;
    SceneData& out;
    std::set<std::string> open;  // include cycle guard
    // Names of all objects so far, nested children included, over all files. Template names are
    // not entered, so a template may share its name with an object.
    std::set<std::string> names;

    // Reads one file and then its includes, so a file's own objects come before those of the files
    // it includes. Only the main file may set the reference sizes and the camera. The first error
    // ends the whole read, and each caller passes it on.
    bool readFile(const std::string& rel, bool main, std::string& error) {
        // Normalised so that different spellings of a path count as one file: "./a.json" and
        // "a.json" both give "a.json". Without this the cycle guard could miss a repeat.
        const std::string key = std::filesystem::path(rel).lexically_normal().string();
        const std::string shown = scenes.describe(key);
        // Only files on the current include path are in the set. If A includes B and B includes A,
        // the second A is caught here. A file reached by two separate branches is no cycle and is
        // read again, and its objects then fail as duplicate names.
        if (open.count(key)) {
            error = fmt::format("{}: included again from itself (include cycle)", shown);
            return false;
        }
        const std::optional<std::string> text = scenes.readText(key);
        if (!text) {
            error = fmt::format("{}: scene file not found", shown);
            return false;
        }
        // The last two arguments turn exceptions off and allow comments in the text, so bad input
        // comes back as a discarded value.
        json doc = json::parse(*text, nullptr, false, true);
        if (doc.is_discarded()) {
            // Parse again with exceptions on, for the position of the fault.
            try {
                // Must allow comments just as the first parse does, or it would report a comment
                // in place of the real fault.
                [[maybe_unused]] auto again = json::parse(*text, nullptr, true, true);
                error = fmt::format("{}: not valid JSON", shown);
            } catch (const json::exception& e) {  // a number too large is out_of_range, not parse_error
                error = fmt::format("{}: not valid JSON ({})", shown, e.what());
            }
            return false;
        }
        if (!doc.is_object()) {
            error = fmt::format("{}: the file must hold a JSON object", shown);
            return false;
        }
        // Top-level fields that are accepted. "name" and "comment" are not read by this code; the
        // scene's name is the one the caller asked for.
        static const std::set<std::string> top = {"name",    "reference", "tallReference", "camera",
                                                  "include", "objects",   "templates",     "comment"};
        for (auto& [k, v] : doc.items())
            if (!top.count(k)) {
                error = fmt::format("{}: unknown top-level field '{}'", shown, k);
                return false;
            }
        // Added before the includes are read and removed at the end, so the set mirrors the chain
        // of files being read. Error returns leave the entry in, which has no effect as the Reader
        // reads nothing more.
        open.insert(key);
        if (main) {
            out.file = shown;
            // Used when the main file gives no reference size.
            out.reference = {1280, 720};
            if (doc.contains("reference")) {
                auto& r = doc["reference"];
                // The shape is tested before the numbers are read, and zero is refused as well as
                // negative sizes: [1280, 0] fails.
                if (!isVec2(r) || r[0].get<float>() <= 0 || r[1].get<float>() <= 0) {
                    error = fmt::format("{}: reference must be [width, height] with positive sizes", shown);
                    return false;
                }
                out.reference = {r[0].get<float>(), r[1].get<float>()};
            }
            if (doc.contains("tallReference")) {
                auto& r = doc["tallReference"];
                if (!isVec2(r) || r[0].get<float>() <= 0 || r[1].get<float>() <= 0) {
                    error =
                        fmt::format("{}: tallReference must be [width, height] with positive sizes", shown);
                    return false;
                }
                out.tallReference = {r[0].get<float>(), r[1].get<float>()};
            }
            // A missing camera becomes an empty object, so the loop below has nothing to test.
            out.camera = doc.value("camera", json::object());
            if (!out.camera.is_object()) {
                error = fmt::format("{}: camera must be an object", shown);
                return false;
            }
            for (auto& [k, v] : out.camera.items()) {
                // Each key has to match one of the four names together with its form, so an
                // unknown key and a wrong value end in the same message. The type stands before
                // the comparison with 0, and background must be a colour parseColor() can read.
                bool ok = (k == "center" && isVec2(v)) || (k == "viewHeight" && v.is_number() && v > 0) ||
                          (k == "minViewWidth" && v.is_number() && v > 0) ||
                          (k == "background" && v.is_string() && parseColor(v.get<std::string>()));
                if (!ok) {
                    error = fmt::format("{}: camera field '{}' is unknown or malformed", shown, k);
                    return false;
                }
            }
        } else if (doc.contains("reference") || doc.contains("tallReference") || doc.contains("camera")) {
            error = fmt::format("{}: only the main scene file sets reference and camera", shown);
            return false;
        }
        if (doc.contains("objects")) {
            if (!doc["objects"].is_array()) {
                error = fmt::format("{}: objects must be a list", shown);
                return false;
            }
            for (auto& o : doc["objects"]) {
                if (!checkObjectDef(o, shown, error)) return false;
                // Required here because checkObjectDef() lets a nameless object through. The type
                // is already known to be a string, so get() cannot throw.
                if (!o.contains("name") || o["name"].get<std::string>().empty()) {
                    error = fmt::format("{}: an object has no name", shown);
                    return false;
                }
                // Comes after the checks above, which guarantee that the object and all its
                // children have names.
                if (!collectNames(o, shown, error)) return false;
                json copy = o;
                // Objects from all files end up in one list, so each carries its file for later
                // messages, here and in SceneBuilder. A value written in the scene file itself is
                // replaced.
                copy["_file"] = shown;
                out.objects.push_back(std::move(copy));
            }
        }
        if (doc.contains("templates")) {
            if (!doc["templates"].is_object()) {
                error = fmt::format("{}: templates must map names to object definitions", shown);
                return false;
            }
            for (auto& [k, t] : doc["templates"].items()) {
                // Compared with the templates of all files read so far, so an included file cannot
                // redefine one.
                if (out.templates.count(k)) {
                    error = fmt::format("{}: template '{}' is defined twice", shown, k);
                    return false;
                }
                json copy = t;
                // The key serves as the name when the template gives none. Something that is not
                // an object is left untouched, so that checkObjectDef() reports it; assigning a
                // key would throw on a string and turn a null into an object.
                if (copy.is_object() && !copy.contains("name")) copy["name"] = k;
                if (!checkObjectDef(copy, shown, error)) return false;
                copy["_file"] = shown;
                out.templates[k] = std::move(copy);
            }
        }
        if (doc.contains("include")) {
            if (!doc["include"].is_array()) {
                error = fmt::format("{}: include must be a list of file names", shown);
                return false;
            }
            for (auto& inc : doc["include"]) {
                if (!inc.is_string()) {
                    error = fmt::format("{}: include must be a list of file names", shown);
                    return false;
                }
                // The path is passed on as written, so it counts from the scene folder, not from
                // the folder of the including file.
                std::filesystem::path p(inc.get<std::string>());
                bool escapes = p.is_absolute();
                // Compares whole path parts, so "a..b.json" is accepted, while "ui/../x.json" is
                // refused although it would end up inside the folder.
                for (auto& part : p)
                    if (part == "..") escapes = true;
                if (escapes) {
                    error =
                        fmt::format("{}: include '{}' must stay inside the scene folder", shown, p.string());
                    return false;
                }
                if (!readFile(p.string(), false, error)) return false;
            }
        }
        // Taken off the chain, so that another branch may include this file without being reported
        // as a cycle.
        open.erase(key);
        return true;
    }

    // Enters the object's name and those of all its nested children. buildAll() finds parents by
    // name in one map, so a name must be unique over all files and all depths, not just among
    // siblings.
    bool collectNames(const json& o, const std::string& file, std::string& error) {
        std::string n = o["name"];
        // insert() reports through second whether the name was new, so lookup and entry are one
        // step.
        if (!names.insert(n).second) {
            error = fmt::format("{}: object name '{}' is used twice in the scene", file, n);
            return false;
        }
        if (o.contains("children"))
            for (auto& c : o["children"])
                if (!collectNames(c, file, error)) return false;
        return true;
    }
};

}  // namespace

// Clears the output first, so nothing from an earlier scene is left in it. Success means that each
// definition is well formed, names are unique and each top-level parent exists; cycles among
// parents are found later by buildAll().
bool readSceneData(const AssetSource& scenes, const std::string& name, SceneData& out, std::string& error) {
    out = SceneData{};
    out.name = name;
    // The name becomes part of a file name, so "menu" is read from "menu.json" while "ui/menu" is
    // refused. The dots are searched for in the text, which also refuses "a..b".
    if (name.empty() || name.find('/') != std::string::npos || name.find("..") != std::string::npos) {
        error = fmt::format("scene name '{}' is not a plain name", name);
        return false;
    }
    Reader r{scenes, out, {}, {}};
    if (!r.readFile(name + ".json", true, error)) return false;
    // Runs after all files are read, since an object may name a parent from a file included later.
    // The names also cover nested children, which may be parents too.
    for (auto& o : out.objects) {
        if (!o.contains("parent")) continue;
        std::string p = o["parent"];
        if (!r.names.count(p)) {
            error = fmt::format("{}: object '{}': parent '{}' does not exist", o["_file"].get<std::string>(),
                                o["name"].get<std::string>(), p);
            return false;
        }
    }
    return true;
}

}  // namespace tw
