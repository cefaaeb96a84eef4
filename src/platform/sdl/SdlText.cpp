#include "platform/sdl/SdlText.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <cmath>
#include <set>

namespace tw {

namespace {
constexpr int kEmojiStrike = 109;  // Noto Color Emoji has one bitmap strike
constexpr uint64_t kTextKeepFrames = 240;
constexpr int kEmboldenedKind = 16;  // added to a font kind's number in the font cache

std::string keyOf(const DrawCmd& c) {
    std::string k;
    k.reserve(64);
    for (auto& s : c.spans) {
        k += s.text;
        k += '\x01';
        k += char(s.color.r);
        k += char(s.color.g);
        k += char(s.color.b);
    }
    k += '\x02';
    k += std::to_string(int(std::lround(c.fontPx))) + "/" + std::to_string(int(std::lround(c.minFontPx))) +
         "/" + std::to_string(int(c.rect.w)) + "x" + std::to_string(int(c.rect.h)) + "/" +
         std::to_string(int(c.hAlign)) + std::to_string(int(c.vAlign)) + (c.wrap ? "w" : "n") +
         (c.bold ? "b" : "r") + (c.keepEnd ? "e" : "");
    return k;
}
// Columns from the left edge to the last one with any ink.
int inkWidth(SDL_Surface* s) {
    if (SDL_MUSTLOCK(s)) SDL_LockSurface(s);
    int w = 0;
    const Uint32 amask = s->format->Amask;
    if (s->format->BytesPerPixel == 4 && amask) {
        for (int y = 0; y < s->h; ++y) {
            const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch);
            for (int x = s->w - 1; x >= w; --x)
                if (row[x] & amask) {
                    w = x + 1;
                    break;
                }
        }
    } else {
        w = s->w;
    }
    if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
    return w;
}
}  // namespace

// If SDL_ttf fails to start, _font opens nothing, each width measures 0 and draw shows no text,
// but the object stays usable.
SdlText::SdlText(SDL_Renderer* renderer) : _renderer(renderer) {
    if (TTF_Init() != 0)
        spdlog::warn("SDL_ttf could not start: {}", TTF_GetError());
    else
        _ttfInit = true;
}

SdlText::~SdlText() {
    for (auto& [k, e] : _cache)
        if (e.texture) SDL_DestroyTexture(e.texture);
    for (auto& [k, f] : _fonts)
        if (f) TTF_CloseFont(f);
    if (_ttfInit) TTF_Quit();
}

TTF_Font* SdlText::_font(FontKind kind, int px, bool bold) {
    if (kind == FontKind::Emoji) px = kEmojiStrike;
    // Only the CJK face lacks a bold file; Latin runs already chose LatinBold.
    const bool embolden = bold && kind == FontKind::Korean;
    auto key = std::make_pair(int(kind) + (embolden ? kEmboldenedKind : 0), px);
    auto it = _fonts.find(key);
    if (it != _fonts.end()) return it->second;
    TTF_Font* f = nullptr;
    if (_ttfInit) {
        if (auto file = findFont(kind)) {
            f = TTF_OpenFontIndex(file->path.c_str(), px, file->faceIndex);
            if (!f) spdlog::warn("cannot open font {}: {}", file->path, TTF_GetError());
            if (f && embolden) TTF_SetFontStyle(f, TTF_STYLE_BOLD);
        } else if (_fonts.empty()) {
            spdlog::warn("no font found for text; labels stay empty");
        }
    }
    if (!f && kind != FontKind::Latin) f = _font(FontKind::Latin, px);  // better some glyphs than none
    _fonts[key] = f;
    return f;
}

void SdlText::_reportMissing(const TextRun& run) {
    // Once per character: the browser tests read these lines to find characters cut out of
    // the page's fonts.
    for (char32_t c : missingGlyphs(run))
        if (_missing.insert(c).second)
            spdlog::warn("no glyph for U+{:04X} in the font of its run ({})", uint32_t(c), int(run.font));
}

int SdlText::_measure(FontKind kind, int px, const std::string& text, bool bold) {
    TTF_Font* f = _font(kind, px, bold);
    if (!f || text.empty()) return 0;
    int w = 0, h = 0;
    if (TTF_SizeUTF8(f, text.c_str(), &w, &h) != 0) return 0;
    if (kind == FontKind::Emoji) {
        int fh = std::max(1, TTF_FontHeight(f));
        return int(std::lround(w * (px * 1.1) / fh));
    }
    return w;
}

std::vector<SdlText::Line> SdlText::_layout(const DrawCmd& cmd, int px, int& width, int& height) {
    // Tokens: words with their trailing spaces, one font each; "\n" forces a break.
    std::vector<Token> tokens;
    for (auto& span : cmd.spans) {
        SDL_Color col{span.color.r, span.color.g, span.color.b, 255};
        for (auto& run : splitRuns(span.text, cmd.bold)) {
            _reportMissing(run);
            std::string cur;
            auto flush = [&](bool nl) {
                if (!cur.empty()) {
                    Token t{cur, run.font, col};
                    t.bold = cmd.bold;
                    size_t end = cur.find_last_not_of(' ');
                    std::string core = end == std::string::npos ? std::string{} : cur.substr(0, end + 1);
                    t.width = _measure(run.font, px, cur, t.bold);
                    // Most words have no trailing space: no second measure for them.
                    t.spaceWidth = core.size() == cur.size() ? 0 : t.width - _measure(run.font, px, core, t.bold);
                    tokens.push_back(std::move(t));
                    cur.clear();
                }
                if (nl) {
                    Token t{"", run.font, col};
                    t.newline = true;
                    tokens.push_back(std::move(t));
                }
            };
            for (char ch : run.text) {
                if (ch == '\n') {
                    flush(true);
                } else {
                    // A word ends after its spaces.
                    if (ch != ' ' && !cur.empty() && cur.back() == ' ') flush(false);
                    cur += ch;
                }
            }
            flush(false);
        }
    }
    std::vector<Line> lines(1);
    int maxW = int(cmd.rect.w);
    for (auto& t : tokens) {
        if (t.newline) {
            lines.emplace_back();
            continue;
        }
        Line& l = lines.back();
        if (cmd.wrap && !l.tokens.empty() && l.width + t.width - t.spaceWidth > maxW) {
            lines.emplace_back();
        }
        lines.back().tokens.push_back(t);
        lines.back().width += t.width;
    }
    width = 0;
    for (auto& l : lines) {
        // Trailing spaces of a line do not count for its alignment.
        if (!l.tokens.empty()) l.width -= l.tokens.back().spaceWidth;
        width = std::max(width, l.width);
    }
    TTF_Font* base = _font(cmd.bold ? FontKind::LatinBold : FontKind::Latin, px);
    int skip = base ? TTF_FontLineSkip(base) : px;
    height = skip * int(lines.size());
    return lines;
}

SDL_Surface* SdlText::_renderToken(const Token& t, int px) {
    TTF_Font* f = _font(t.font, px, t.bold);
    if (!f || t.text.empty()) return nullptr;
    SDL_Surface* s = TTF_RenderUTF8_Blended(f, t.text.c_str(), t.color);
    if (!s) return nullptr;
    if (t.font == FontKind::Emoji && s->h > 0) {
        // The emoji strike has one size: scale it to the line.
        int h = std::max(1, int(std::lround(px * 1.1)));
        int w = std::max(1, int(std::lround(double(s->w) * h / s->h)));
        SDL_Surface* src = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
        SDL_FreeSurface(s);
        if (!src) return nullptr;
        SDL_Surface* dst = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
        if (dst) {
            SDL_Rect d{0, 0, w, h};
            if (SDL_SoftStretchLinear(src, nullptr, dst, &d) != 0) SDL_BlitScaled(src, nullptr, dst, &d);
        }
        SDL_FreeSurface(src);
        return dst;
    }
    return s;
}

SdlText::Entry SdlText::_make(const DrawCmd& cmd) {
    Entry e;
    int px = std::clamp(int(std::lround(cmd.fontPx)), 4, 400);
    int minPx = cmd.minFontPx > 0 ? std::clamp(int(std::lround(cmd.minFontPx)), 4, px) : px;
    int width = 0, height = 0;
    auto lines = _layout(cmd, px, width, height);
    // Shrink to fit: the largest size between minPx and px that fits the rect.
    if (minPx < px && (width > cmd.rect.w || height > cmd.rect.h)) {
        int lo = minPx, hi = px - 1;
        int best = minPx;
        while (lo <= hi) {
            int mid = (lo + hi) / 2;
            int w = 0, h = 0;
            _layout(cmd, mid, w, h);
            if (w <= cmd.rect.w && h <= cmd.rect.h) {
                best = mid;
                lo = mid + 1;
            } else {
                hi = mid - 1;
            }
        }
        px = best;
        lines = _layout(cmd, px, width, height);
    }
    if (!cmd.wrap && width > cmd.rect.w) lines = _cutToFit(cmd, px, width, height);
    if (width <= 0 || height <= 0) return e;
    // Render first: a run drawn as one piece can be wider than the sum of its words' advances
    // (rounding, kerning, synthetic bold), and the block must hold all of its ink.
    struct Piece {
        SDL_Surface* surface;
        FontKind font;
        bool bold;
        int x;  // from the line's start
    };
    std::vector<std::vector<Piece>> pieces(lines.size());
    std::vector<int> lineWidths(lines.size());
    for (size_t li = 0; li < lines.size(); ++li) {
        // Neighbouring tokens of one font and colour render together.
        std::vector<Token> merged;
        for (auto& t : lines[li].tokens) {
            if (!merged.empty() && merged.back().font == t.font && merged.back().color.r == t.color.r &&
                merged.back().color.g == t.color.g && merged.back().color.b == t.color.b) {
                merged.back().text += t.text;
                merged.back().width += t.width;
            } else {
                merged.push_back(t);
            }
        }
        int x = 0;
        int ink = lines[li].width;
        for (auto& t : merged) {
            const bool last = &t == &merged.back();
            // SDL_ttf sizes a piece by its advances and crops ink past the last one; a
            // trailing space keeps the line's last glyph whole.
            if (last && t.font != FontKind::Emoji && !t.text.empty() && t.text.back() != ' ') t.text += ' ';
            if (SDL_Surface* surf = _renderToken(t, px)) {
                pieces[li].push_back({surf, t.font, t.bold, x});
                if (last) ink = std::max(ink, x + inkWidth(surf));
            }
            x += t.width;
        }
        lineWidths[li] = ink;
        width = std::max(width, ink);
    }
    SDL_Surface* block = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (block) SDL_FillRect(block, nullptr, SDL_MapRGBA(block->format, 0, 0, 0, 0));
    TTF_Font* base = _font(cmd.bold ? FontKind::LatinBold : FontKind::Latin, px);
    int skip = base ? TTF_FontLineSkip(base) : px;
    int ascent = base ? TTF_FontAscent(base) : px;
    int y = 0;
    for (size_t li = 0; li < lines.size(); ++li) {
        int x0 = cmd.hAlign == HAlign::Left    ? 0
                 : cmd.hAlign == HAlign::Right ? width - lineWidths[li]
                                               : (width - lineWidths[li]) / 2;
        for (Piece& p : pieces[li]) {
            if (block) {
                int top = y;
                if (p.font == FontKind::Emoji) {
                    top = y + std::max(0, (skip - p.surface->h) / 2);
                } else if (TTF_Font* f = _font(p.font, px, p.bold)) {
                    top = y + ascent - TTF_FontAscent(f);
                }
                // Pieces meet but do not overlap in ink: copy them as they are.
                SDL_SetSurfaceBlendMode(p.surface, SDL_BLENDMODE_NONE);
                SDL_Rect d{x0 + p.x, top, p.surface->w, p.surface->h};
                SDL_BlitSurface(p.surface, nullptr, block, &d);
            }
            SDL_FreeSurface(p.surface);
        }
        y += skip;
    }
    if (!block) return e;
    e.texture = SDL_CreateTextureFromSurface(_renderer, block);
    e.w = width;
    e.h = height;
    SDL_FreeSurface(block);
    if (e.texture) SDL_SetTextureBlendMode(e.texture, SDL_BLENDMODE_BLEND);
    return e;
}

namespace {

// Code points of UTF-8 text, each as its bytes.
std::vector<std::string> codePoints(const std::string& s) {
    std::vector<std::string> out;
    for (size_t i = 0; i < s.size();) {
        size_t n = 1;
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if (c >= 0xF0) n = 4;
        else if (c >= 0xE0) n = 3;
        else if (c >= 0xC0) n = 2;
        n = std::min(n, s.size() - i);
        out.push_back(s.substr(i, n));
        i += n;
    }
    return out;
}

}  // namespace

std::vector<SdlText::Line> SdlText::_cutToFit(const DrawCmd& cmd, int px, int& width, int& height) {
    // The first `keep` code points of all spans, then the ellipsis in the last span's colour
    // (or, keeping the end, the last `keep`).
    struct Piece {
        size_t span;
        std::string bytes;
    };
    std::vector<Piece> all;
    for (size_t si = 0; si < cmd.spans.size(); ++si)
        for (auto& cp : codePoints(cmd.spans[si].text)) all.push_back({si, cp});
    auto build = [&](size_t keep) {
        DrawCmd cut = cmd;
        for (auto& sp : cut.spans) sp.text.clear();
        if (cmd.keepEnd) {
            // The last `keep` code points, as far as they fit: the start scrolls out of view.
            for (size_t i = all.size() - keep; i < all.size(); ++i) cut.spans[all[i].span].text += all[i].bytes;
            return cut;
        }
        size_t last = 0;
        for (size_t i = 0; i < keep; ++i) {
            cut.spans[all[i].span].text += all[i].bytes;
            last = all[i].span;
        }
        // Spaces before the ellipsis would only widen it.
        std::string& tail = cut.spans[last].text;
        while (!tail.empty() && tail.back() == ' ') tail.pop_back();
        tail += "…";
        return cut;
    };
    size_t lo = 0, hi = all.empty() ? 0 : all.size() - 1, best = 0;
    while (lo <= hi && hi < all.size()) {
        const size_t mid = (lo + hi) / 2;
        int w = 0, h = 0;
        _layout(build(mid), px, w, h);
        if (w <= cmd.rect.w) {
            best = mid;
            lo = mid + 1;
        } else {
            if (mid == 0) break;
            hi = mid - 1;
        }
    }
    return _layout(build(best), px, width, height);
}

void SdlText::_followFonts() {
    const unsigned v = fontsVersion();
    if (v == _fontsVersion) return;
    _fontsVersion = v;
    for (auto& [k, e] : _cache)
        if (e.texture) SDL_DestroyTexture(e.texture);
    _cache.clear();
    // A kind without its own file shares the Latin font: close each font once.
    std::set<TTF_Font*> open;
    for (auto& [k, f] : _fonts)
        if (f) open.insert(f);
    for (TTF_Font* f : open) TTF_CloseFont(f);
    _fonts.clear();
    _missing.clear();
}

SdlText::Entry& SdlText::_entry(const DrawCmd& cmd) {
    _followFonts();
    std::string key = keyOf(cmd);
    auto it = _cache.find(key);
    if (it == _cache.end()) it = _cache.emplace(key, _make(cmd)).first;
    it->second.lastUsed = _frame;
    return it->second;
}

std::pair<int, int> SdlText::drawnSize(const DrawCmd& cmd) {
    if (cmd.spans.empty() || cmd.fontPx < 1) return {0, 0};
    Entry& e = _entry(cmd);
    return e.texture ? std::pair<int, int>{e.w, e.h} : std::pair<int, int>{0, 0};
}

void SdlText::draw(const DrawCmd& cmd) {
    if (cmd.spans.empty() || cmd.fontPx < 1) return;
    Entry& e = _entry(cmd);
    if (!e.texture) return;
    const Rect& r = cmd.rect;
    float x = cmd.hAlign == HAlign::Left    ? r.x
              : cmd.hAlign == HAlign::Right ? r.x + r.w - e.w
                                            : r.x + (r.w - e.w) / 2;
    float y = cmd.vAlign == VAlign::Top      ? r.y
              : cmd.vAlign == VAlign::Bottom ? r.y + r.h - e.h
                                             : r.y + (r.h - e.h) / 2;
    SDL_SetTextureAlphaMod(e.texture, cmd.spans.front().color.a);
    SDL_FRect d{std::round(x), std::round(y), float(e.w), float(e.h)};
    SDL_RenderCopyF(_renderer, e.texture, nullptr, &d);
}

void SdlText::endFrame() {
    ++_frame;
    if (_frame % 60 != 0) return;
    for (auto it = _cache.begin(); it != _cache.end();) {
        // Checked every 60 frames: an entry last used at frame 0 survives the sweep at 240 and
        // goes at 300.
        if (_frame - it->second.lastUsed > kTextKeepFrames) {
            if (it->second.texture) SDL_DestroyTexture(it->second.texture);
            it = _cache.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace tw
