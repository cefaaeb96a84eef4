/*
 * Turns the text of a word table asset into a map from key to text. loadWordTable reads the asset,
 * parseWordTable splits it into lines, and parseLine takes apart each line that is not blank or a
 * comment. A bad line becomes a problem with its line number and does not stop the rest.
 * loadWordTable then logs each problem once per process and hands over the words that parsed.
 */
#include "lang/WordTableFile.h"

#include <spdlog/spdlog.h>

#include "engine/AssetSource.h"
#include "lang/LogOnce.h"

namespace tw {
namespace {

bool isKeyChar(char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'; }

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Handles only code points up to 0xFFFF, which is all that four hex digits can give; surrogates
// must be rejected before the call. U+00E9 takes the second branch and becomes C3 A9.
void appendUtf8(std::string& out, unsigned cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool isValidUtf8(std::string_view s) {
    size_t i = 0;
    while (i < s.size()) {
        auto b = static_cast<unsigned char>(s[i]);
        size_t len = 0;
        // min is the smallest code point that needs this length: C0 AF decodes to 0x2F, below
        // 0x80, and is refused as overlong.
        unsigned cp = 0, min = 0;
        if (b < 0x80) {
            ++i;
            continue;
        } else if ((b & 0xE0) == 0xC0) {
            len = 2, cp = b & 0x1F, min = 0x80;
        } else if ((b & 0xF0) == 0xE0) {
            len = 3, cp = b & 0x0F, min = 0x800;
        } else if ((b & 0xF8) == 0xF0) {
            len = 4, cp = b & 0x07, min = 0x10000;
        } else {
            return false;
        }
        // A sequence cut off by the end of the text is refused before its remaining bytes are
        // read.
        if (i + len > s.size()) return false;
        for (size_t k = 1; k < len; ++k) {
            auto c = static_cast<unsigned char>(s[i + k]);
            if ((c & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (c & 0x3F);
        }
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += len;
    }
    return true;
}

// Parses one non-comment line into key and text; returns an error message or "".
std::string parseLine(std::string_view line, std::string& key, std::string& text) {
    size_t i = 0;
    while (i < line.size() && isKeyChar(line[i])) ++i;
    // Set before the rest of the line is checked, so a later error can still tell the caller which
    // key it concerns.
    key.assign(line.substr(0, i));
    if (key.empty()) return "no key (keys are lower-case letters, digits and _)";
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    if (i >= line.size() || line[i] != '=') return "expected '=' after the key";
    ++i;
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    if (i >= line.size() || line[i] != '"') return "the text must start with a double quote";
    ++i;
    text.clear();
    bool closed = false;
    while (i < line.size()) {
        char c = line[i++];
        if (c == '"') {
            closed = true;
            break;
        }
        if (c != '\\') {
            text += c;
            continue;
        }
        if (i >= line.size()) return "a backslash ends the line";
        char e = line[i++];
        switch (e) {
            case 'n':
                text += '\n';
                break;
            case '"':
                text += '"';
                break;
            case '\\':
                text += '\\';
                break;
            case 'u': {
                if (i + 4 > line.size()) return "\\u needs four hex digits";
                unsigned cp = 0;
                for (int k = 0; k < 4; ++k) {
                    int h = hexValue(line[i + k]);
                    if (h < 0) return "\\u needs four hex digits";
                    // For 00e9 cp runs 0, 0, 14, 233.
                    cp = cp * 16 + static_cast<unsigned>(h);
                }
                i += 4;
                if (cp == 0 || (cp >= 0xD800 && cp <= 0xDFFF)) return "\\u names no character";
                appendUtf8(text, cp);
                break;
            }
            default:
                return std::string("unknown escape \\") + e;
        }
    }
    if (!closed) return "the text has no closing double quote";
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    if (i != line.size()) return "something follows the closing double quote";
    // Raw bytes were copied one at a time above, so the text can only be checked as a whole once
    // it is complete.
    if (!isValidUtf8(text)) return "the text is not valid UTF-8";
    return "";
}

}  // namespace

ParsedWordTable parseWordTable(std::string_view text) {
    ParsedWordTable out;
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);  // editors on some systems add a BOM
    int lineNo = 0;
    size_t pos = 0;
    while (pos <= text.size()) {
        size_t end = text.find('\n', pos);
        // The last line needs no newline: end becomes the text's size and pos one past it, which
        // ends the loop. For a text of "a", newline, "b", pos runs 0, 2, 4 against a size of 3.
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        ++lineNo;
        // With CRLF line ends the carriage return would otherwise count as something after the
        // closing quote.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        size_t first = line.find_first_not_of(" \t");
        if (first == std::string_view::npos || line[first] == '#') continue;
        std::string key, value;
        std::string err = parseLine(line.substr(first), key, value);
        if (!err.empty()) {
            out.problems.push_back({lineNo, key, err});
            continue;
        }
        if (!out.words.emplace(key, std::move(value)).second) {
            out.problems.push_back({lineNo, "", "'" + key + "' appears twice; the first one is used"});
        }
    }
    return out;
}

bool loadWordTable(const AssetSource& assets, std::string_view asset, WordMap& words) {
    const std::string path = assets.describe(asset);
    const auto text = assets.readText(asset);
    if (!text) {
        if (logOnce("open:" + path)) spdlog::error("word table {} cannot be read; English is shown", path);
        return false;
    }
    ParsedWordTable parsed = parseWordTable(*text);
    for (const auto& p : parsed.problems) {
        // The message is part of the identity, so a different fault on the same line is still
        // logged.
        if (!logOnce(fmt::format("{}:{}:{}", path, p.line, p.message))) continue;
        // A key that is set elsewhere in the file keeps that text; only an unset key falls back.
        if (p.key.empty() || parsed.words.count(p.key)) {
            spdlog::warn("word table {}:{}: {}; line skipped", path, p.line, p.message);
        } else {
            spdlog::warn("word table {}:{}: {}; '{}' shows in English", path, p.line, p.message, p.key);
        }
    }
    // Problems do not make the load fail; words is replaced only here, so an unreadable asset
    // leaves it untouched.
    words = std::move(parsed.words);
    return true;
}

}  // namespace tw
