/*
 * Serves pictures by path and sounds by name, making them on first request and remembering them in
 * memory and, when enabled, on disk. A picture path is either a stored download or is checked by
 * parse against the catalogue, then drawn by make from emoji glyphs or code. Sounds are
 * synthesized from recipe files under the asset folder. Two mutexes share the work: renderMu
 * covers glyph rendering, mu the in-memory maps. Where both are needed renderMu is taken first,
 * and mu is released before slow work, so two threads may sometimes make the same result and one
 * copy is stored.
 */
#include "platform/resources/ResourceLibrary.h"

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <sstream>

#include "platform/resources/AssetCatalog.h"
#include "platform/resources/DiskCache.h"
#include "platform/resources/DrawnPictures.h"
#include "platform/resources/EmojiRenderer.h"
#include "platform/resources/ImageOps.h"
#include "platform/resources/SoundSynth.h"

namespace tw {
namespace {

// Tile pictures keep this much (of the side) free on every edge.
constexpr float kPictureMargin = 0.04f;
// Larger requests are refused: nothing on screen needs more, and it bounds memory.
constexpr int kMaxSide = 8192;
// 48 MiB, or 50331648 bytes: room for 192 pictures of 256 x 256, at 262144 bytes each.
constexpr size_t kScaledCacheBytes = 48u << 20;
// The emoji drawn on the app icon.
const char* const kIconEmoji = "🐼";
// The glyph set holding the avatars' emoji and the icon's.
const char* const kAvatarSet = "avatars";

enum class Kind { None, Picture, Background, Avatar, Icon };

// Paths with this prefix come from addLoadedImage and are handled before parse, which does not
// know them.
constexpr std::string_view kLoadedPrefix = "loaded/";
// "loaded/N#disc": the same picture cut to a disc from its centre, the shape of the avatars.
constexpr std::string_view kDiscSuffix = "#disc";

// Maps "loaded/3#disc" to "loaded/3", so both forms share one stored picture and one kept mark.
std::string loadedKey(const std::string& path) {
    return path.ends_with(kDiscSuffix) ? path.substr(0, path.size() - kDiscSuffix.size()) : path;
}

// The largest centred square of the picture, scaled to side, outside the circle transparent.
Image discOf(const Image& src, int side) {
    // A 300 x 200 picture gives s = 200, x0 = 50, y0 = 0: the middle 200 columns are used.
    int s = std::min(src.width, src.height);
    Image sq;
    sq.width = sq.height = s;
    sq.rgba.resize(static_cast<size_t>(s) * s * 4);
    int x0 = (src.width - s) / 2, y0 = (src.height - s) / 2;
    for (int y = 0; y < s; ++y)
        std::copy_n(src.rgba.begin() + ((static_cast<size_t>(y0 + y) * src.width + x0) * 4),
                    static_cast<size_t>(s) * 4, sq.rgba.begin() + static_cast<size_t>(y) * s * 4);
    Image out = resizeBox(sq, side, side);
    float c = side / 2.0f;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            // Signed distance from the pixel's centre to a circle half a pixel inside the square.
            // With side 100 the radius is 49.5; pixel (0, 50) lies almost on the edge, so d is
            // about 0 and coverage about one half.
            float d = std::hypot(x + 0.5f - c, y + 0.5f - c) - (c - 0.5f);
            uint8_t& a = out.rgba[(static_cast<size_t>(y) * side + x) * 4 + 3];
            // Multiplies the alpha already there, so transparent parts of the picture stay
            // transparent. The colours need no change because alpha is straight.
            a = static_cast<uint8_t>(std::lround(a * std::clamp(0.5f - d, 0.0f, 1.0f)));
        }
    return out;
}

// The meaning of number depends on kind: backgrounds count from 0, pictures from 1, avatars from 1
// with 0 for "no avatar", and an icon has 1 for the full square form. collection is filled only
// for pictures.
struct Parsed {
    Kind kind = Kind::None;
    std::string collection;
    int number = 0;
};

// Only plain decimal: "5", not "05" or "+5".
std::optional<int> decimal(std::string_view s) {
    // Four digits at most, so the value cannot overflow. Refusing leading zeros gives each picture
    // a single spelling, and so a single cache key per size.
    if (s.empty() || s.size() > 4 || s[0] < '0' || s[0] > '9' || (s.size() > 1 && s[0] == '0'))
        return std::nullopt;
    int v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // from_chars stops at the first character that is not a digit, so "5a" is caught by p falling
    // short of the end.
    if (ec != std::errc() || p != s.data() + s.size()) return std::nullopt;
    return v;
}

// Checks numbers and collection names against the catalogue, which lets make index its lists
// without further tests. Anything unknown or out of range comes back as Kind::None.
Parsed parse(const AssetCatalog& cat, const std::string& path) {
    Parsed out;
    std::string_view p(path);
    if (p == "app_icon" || p == "app_icon_full") {
        out.kind = Kind::Icon;
        out.number = p == "app_icon_full";  // the square one, for launchers that cut their own shape
    } else if (p.substr(0, 5) == "bg/bg") {
        auto n = decimal(p.substr(5));
        if (n && *n < kBackgroundCount) out = {Kind::Background, {}, *n};
    } else if (p.substr(0, 7) == "avatar/") {
        auto n = decimal(p.substr(7));
        // The count itself is allowed because 0 is taken by "no avatar": ten avatars give avatar/0
        // to avatar/10.
        if (n && *n <= static_cast<int>(cat.avatars.size())) out = {Kind::Avatar, {}, *n};
    } else if (p.substr(0, 5) == "pics/") {
        // Splits "pics/x/3" at the slash after the collection name, into "x" and "3". A further
        // slash would end up in the number part, and decimal refuses it.
        auto slash = p.find('/', 5);
        if (slash == std::string_view::npos) return out;
        const PictureCollection* c = cat.collection(std::string(p.substr(5, slash - 5)));
        auto n = decimal(p.substr(slash + 1));
        if (c && n && *n >= 1 && *n <= static_cast<int>(c->pictures.size()))
            out = {Kind::Picture, c->name, *n};
    }
    return out;
}

std::optional<std::string> readText(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

}  // namespace

// catalog, assetDir and disk are set in the constructor and only read afterwards, so they are used
// without a lock. The loaded members are read and changed under mu, like the maps declared after
// it.
struct ResourceLibrary::Impl {
    std::string assetDir;
    // Decoded downloads by path, in the order they came (for forgetting the oldest).
    std::map<std::string, Image> loaded;
    // Holds the same paths as loaded, oldest first; adding and forgetting must change both.
    std::vector<std::string> loadedOrder;
    // Base paths without the disc suffix; addLoadedImage passes over these when it forgets
    // pictures.
    std::set<std::string> loadedKept;
    // Only goes up, so the path of a forgotten picture never comes to name another one.
    uint64_t nextLoaded = 1;
    AssetCatalog catalog;
    DiskCache disk{""};

    std::mutex mu;  // guards the maps below; never held while drawing or synthesizing
    std::set<std::string> readySets;
    std::map<std::string, Image> glyphs;  // emoji text -> native bitmap (absent: font lacks it)
    std::map<std::string, Image> scaled;  // "path@WxH" -> picture
    // Sum of the rgba sizes in scaled; the two must change together under mu.
    size_t scaledBytes = 0;
    std::map<int, Image> backgrounds;  // last size drawn, per background
    std::map<std::string, Pcm> sounds;

    std::mutex renderMu;  // one glyph set is made at a time: FreeType is not shared across threads
    // Created under renderMu at the first glyph to be drawn, so a run served wholly from the disk
    // cache never opens the font.
    std::unique_ptr<EmojiRenderer> emoji;

    // The order counts: it goes into the cache hash, and pictures on disk are matched to members
    // by position. An unknown set gives an empty list.
    std::vector<std::string> setMembers(const std::string& set) const {
        if (set == kAvatarSet) {
            std::vector<std::string> out;
            for (const auto& a : catalog.avatars) out.push_back(a.emoji);
            out.push_back(kIconEmoji);
            return out;
        }
        const PictureCollection* c = catalog.collection(set);
        return c ? c->pictures : std::vector<std::string>{};
    }

    // Makes every glyph of a set: from the disk cache, else from the emoji font.
    void ensureSet(const std::string& set) {
        {
            std::lock_guard lock(mu);
            if (readySets.count(set)) return;
        }
        std::lock_guard render(renderMu);
        {
            std::lock_guard lock(mu);
            // Checked again because another thread may have finished this set while we waited for
            // renderMu.
            if (readySets.count(set)) return;
        }
        auto members = setMembers(set);
        uint64_t hash = fnv1a(EmojiRenderer::fontStamp() + "|" + std::to_string(kEmojiRenderVersion));
        // Each member continues the hash, so a changed, added or reordered emoji misses the cache.
        // The newline marks where one ends: "a", "bc" and "ab", "c" feed in different bytes.
        for (const auto& m : members) hash = fnv1a(m + "\n", hash);
        auto images = disk.readPictures(set, hash, members.size());
        if (!images) {
            if (!emoji) emoji = std::make_unique<EmojiRenderer>();
            images.emplace();
            for (const auto& m : members) {
                auto img = emoji->render(m);
                if (!img) spdlog::warn("emoji font gives nothing for picture \"{}\"", m);
                // A missing glyph still takes its place as an empty image; otherwise later
                // pictures would shift to the wrong member.
                images->push_back(img ? std::move(*img) : Image{});
            }
            // Without an open font all the images are empty. Storing them would make later runs
            // hit a set of blanks under the same hash.
            if (emoji->ok()) disk.writePictures(set, hash, *images);
        }
        std::lock_guard lock(mu);
        // emplace leaves an emoji that is already there, as when two sets share it.
        for (size_t i = 0; i < members.size(); ++i) glyphs.emplace(members[i], std::move((*images)[i]));
        // Marked ready under the same lock that filled glyphs, so a thread that sees the mark also
        // finds the glyphs.
        readySets.insert(set);
    }

    // Without a disk cache nothing is saved by making a set at once: a glyph is made when
    // first asked (a page's first frame needs a few of them, not whole sets).
    void ensureGlyph(const std::string& set, const std::string& member) {
        if (disk.enabled()) return ensureSet(set);
        {
            std::lock_guard lock(mu);
            // An empty image counts as present here, so a glyph the font lacks is not tried again
            // on each request.
            if (readySets.count(set) || glyphs.count(member)) return;
        }
        std::lock_guard render(renderMu);
        {
            std::lock_guard lock(mu);
            if (glyphs.count(member)) return;
        }
        if (!emoji) emoji = std::make_unique<EmojiRenderer>();
        auto img = emoji->render(member);
        if (!img) spdlog::warn("emoji font gives nothing for picture \"{}\"", member);
        std::lock_guard lock(mu);
        glyphs.emplace(member, img ? std::move(*img) : Image{});
    }

    // Copy of a glyph out of the map (the map may grow meanwhile); nullopt when absent.
    std::optional<Image> glyph(const std::string& text) {
        // Call ensureGlyph first: this only looks, and cannot tell a glyph not yet made from one
        // the font lacks.
        std::lock_guard lock(mu);
        auto it = glyphs.find(text);
        if (it == glyphs.end() || it->second.width == 0) return std::nullopt;
        return it->second;
    }

    // Expects a result of parse, since it indexes the catalogue unchecked, and must be called
    // without mu held, because ensureGlyph and glyph lock it themselves.
    std::optional<Image> make(const Parsed& p, int w, int h) {
        // Square pictures are drawn at the shorter side and then centred: 300 x 200 gives a 200
        // square on a 300 x 200 canvas.
        int side = std::min(w, h);
        auto onCanvas = [&](Image img) { return w == h ? img : fitOnCanvas(img, w, h); };
        switch (p.kind) {
            case Kind::Picture: {
                const PictureCollection* c = catalog.collection(p.collection);
                ensureGlyph(c->name, c->pictures[p.number - 1]);
                auto g = glyph(c->pictures[p.number - 1]);
                if (!g) return std::nullopt;
                return onCanvas(fitOnSquare(*g, side, kPictureMargin));
            }
            case Kind::Background:
                return drawBackground(p.number, w, h);
            case Kind::Avatar: {
                if (p.number == 0) return onCanvas(drawNoAvatar(side));
                const AvatarSpec& s = catalog.avatars[p.number - 1];
                ensureGlyph(kAvatarSet, s.emoji);
                auto g = glyph(s.emoji);
                // A missing glyph is passed on as null and the avatar is still drawn, whereas a
                // tile picture without its glyph gives nothing.
                return onCanvas(drawAvatar(s.disc, g ? &*g : nullptr, side));
            }
            case Kind::Icon: {
                ensureGlyph(kAvatarSet, kIconEmoji);
                auto g = glyph(kIconEmoji);
                return onCanvas(drawAppIcon(side, g ? &*g : nullptr, p.number == 1));
            }
            case Kind::None:
                break;
        }
        return std::nullopt;
    }
};

std::string ResourceLibrary::defaultCacheDir() { return DiskCache::defaultDir(); }

ResourceLibrary::ResourceLibrary(std::string assetDir, std::string cacheDir)
    : impl_(std::make_unique<Impl>()) {
    impl_->assetDir = std::move(assetDir);
    // Reads the member, not the parameter, which has just been moved from.
    impl_->catalog = AssetCatalog::load(impl_->assetDir);
    impl_->disk = DiskCache(std::move(cacheDir));
    if (impl_->catalog.collections.empty()) spdlog::warn("no picture collections in {}", impl_->assetDir);
}

// Defaulted here, where Impl is complete, because unique_ptr needs the full type to delete it.
ResourceLibrary::~ResourceLibrary() = default;

std::vector<std::string> ResourceLibrary::collections() const {
    std::vector<std::string> out;
    for (const auto& c : impl_->catalog.collections) out.push_back(c.name);
    return out;
}

std::vector<CollectionInfo> ResourceLibrary::collectionInfos() const {
    std::vector<CollectionInfo> out;
    for (const auto& c : impl_->catalog.collections) out.push_back({c.name, c.title, c.icon});
    return out;
}

// Leaves out "no avatar", so valid avatar numbers run from 0 up to and including this count.
int ResourceLibrary::avatarCount() const { return static_cast<int>(impl_->catalog.avatars.size()); }

// Draws nothing, so true means only that the path is known: image can still give nothing if the
// font lacks the emoji or the size is refused.
bool ResourceLibrary::hasImage(const std::string& path) const {
    if (path.starts_with(kLoadedPrefix)) {
        std::lock_guard lock(impl_->mu);
        return impl_->loaded.count(loadedKey(path)) != 0;
    }
    return parse(impl_->catalog, path).kind != Kind::None;
}

std::string ResourceLibrary::addLoadedImage(Image image) {
    Impl& d = *impl_;
    std::lock_guard lock(d.mu);
    std::string path = std::string(kLoadedPrefix) + std::to_string(d.nextLoaded++);
    d.loaded.emplace(path, std::move(image));
    d.loadedOrder.push_back(path);
    while (d.loaded.size() > kLoadedKeep) {
        // The list runs oldest first, so this finds the oldest picture not marked as kept. With 1,
        // 2, 3 stored and 1 kept, 2 goes. Kept pictures still count towards kLoadedKeep.
        auto victim = std::find_if(d.loadedOrder.begin(), d.loadedOrder.end(),
                                   [&](const std::string& p) { return !d.loadedKept.count(p); });
        if (victim == d.loadedOrder.end()) break;
        d.loaded.erase(*victim);
        d.loadedOrder.erase(victim);
    }
    return path;
}

// Takes the plain or the disc path. A path that is unknown or already forgotten is ignored.
void ResourceLibrary::keepLoadedImage(const std::string& path) {
    std::lock_guard lock(impl_->mu);
    if (impl_->loaded.count(loadedKey(path))) impl_->loadedKept.insert(loadedKey(path));
}

size_t ResourceLibrary::loadedCount() const {
    std::lock_guard lock(impl_->mu);
    return impl_->loaded.size();
}

std::optional<Image> ResourceLibrary::image(const std::string& path, int maxSidePx) {
    return image(path, maxSidePx, maxSidePx);
}

std::optional<Image> ResourceLibrary::image(const std::string& path, int width, int height) {
    // Refused before anything is drawn or divided; beyond here both sides are between 1 and
    // kMaxSide.
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) return std::nullopt;
    if (path.starts_with(kLoadedPrefix)) {
        Image src;
        {
            std::lock_guard lock(impl_->mu);
            auto it = impl_->loaded.find(loadedKey(path));
            if (it == impl_->loaded.end()) return std::nullopt;
            // Copied under the lock so that scaling can run without it, even if the stored picture
            // is forgotten meanwhile.
            src = it->second;
        }
        // An empty picture would divide by zero in the scale below.
        if (src.width <= 0 || src.height <= 0) return std::nullopt;
        if (path.ends_with(kDiscSuffix)) {
            int side = std::min(width, height);
            return fitOnCanvas(discOf(src, side), width, height);
        }
        // Scaled to fit either way (a small download still fills its frame), then centred.
        double k = std::min(double(width) / src.width, double(height) / src.height);
        // A very thin picture could round to nothing: 1000 x 1 into 100 x 100 has k = 0.1 and a
        // height of 0, raised to 1 here.
        int fw = std::clamp(int(std::lround(src.width * k)), 1, width);
        int fh = std::clamp(int(std::lround(src.height * k)), 1, height);
        return fitOnCanvas(resizeBox(src, fw, fh), width, height);
    }
    Parsed p = parse(impl_->catalog, path);
    if (p.kind == Kind::None) return std::nullopt;
    Impl& d = *impl_;
    if (p.kind == Kind::Background) {
        {
            std::lock_guard lock(d.mu);
            auto it = d.backgrounds.find(p.number);
            if (it != d.backgrounds.end() && it->second.width == width && it->second.height == height)
                return it->second;
        }
        // Large and the same every run: worth keeping on disk (only the last size per picture).
        std::string name = "bg" + std::to_string(p.number);
        // For example "bg1 1920x1080 v2": another size or a raised version misses the old file.
        uint64_t hash = fnv1a(fmt::format("{} {}x{} v{}", name, width, height, kBackgroundVersion));
        Image bg;
        if (auto cached = d.disk.readPictures(name, hash, 1); cached && cached->front().width == width) {
            bg = std::move(cached->front());
        } else {
            bg = drawBackground(p.number, width, height);
            d.disk.writePictures(name, hash, {bg});
        }
        std::lock_guard lock(d.mu);
        // Replaces the former size, so memory holds at most one picture per background.
        d.backgrounds[p.number] = bg;
        return bg;
    }
    std::string key = path + "@" + std::to_string(width) + "x" + std::to_string(height);
    {
        std::lock_guard lock(d.mu);
        if (auto it = d.scaled.find(key); it != d.scaled.end()) return it->second;
    }
    // No lock is held here, as make takes both mutexes itself. A failed result is not stored in
    // scaled.
    auto img = d.make(p, width, height);
    if (img) {
        std::lock_guard lock(d.mu);
        // Callers keep their own textures; this cache only saves rescaling, so it may forget.
        if (d.scaledBytes + img->rgba.size() > kScaledCacheBytes) {
            d.scaled.clear();
            d.scaledBytes = 0;
        }
        // Another thread may have stored the same key meanwhile; counting bytes only on a real
        // insert keeps scaledBytes equal to what the map holds.
        if (d.scaled.emplace(key, *img).second) d.scaledBytes += img->rgba.size();
    }
    return img;
}

// Makes the whole set before returning, even without a disk cache, where image would make single
// glyphs. True means the collection exists, not that the font had each emoji.
bool ResourceLibrary::prepareCollection(const std::string& name) {
    if (!impl_->catalog.collection(name)) return false;
    impl_->ensureSet(name);
    return true;
}

bool ResourceLibrary::hasSound(const std::string& name) const {
    return impl_->catalog.sounds.count(name) > 0;
}

std::optional<Pcm> ResourceLibrary::sound(const std::string& name) {
    if (!hasSound(name)) return std::nullopt;
    Impl& d = *impl_;
    {
        std::lock_guard lock(d.mu);
        if (auto it = d.sounds.find(name); it != d.sounds.end()) return it->second;
    }
    std::string file = d.assetDir + "/sounds/" + name + ".json";
    auto text = readText(file);
    if (!text) {
        spdlog::warn("cannot read {}", file);
        return std::nullopt;
    }
    // The hash of the synth version seeds the hash of the recipe text, so a change to either makes
    // the stored sound miss.
    uint64_t hash = fnv1a(*text, fnv1a("synth " + std::to_string(kSynthVersion) + "\n"));
    auto pcm = d.disk.readSound(name, hash);
    if (!pcm) {
        auto recipe = parseSoundRecipe(*text, file);
        // Nothing is remembered for a bad recipe, so the next request reads and parses the file
        // again.
        if (!recipe) return std::nullopt;
        pcm = synthesize(*recipe);
        d.disk.writeSound(name, hash, *pcm);
    }
    std::lock_guard lock(d.mu);
    // If another thread stored this sound first, emplace keeps that one. The caller gets a copy
    // either way.
    return d.sounds.emplace(name, std::move(*pcm)).first->second;
}

}  // namespace tw
