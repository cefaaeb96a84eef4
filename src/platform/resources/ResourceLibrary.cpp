#include "platform/resources/ResourceLibrary.h"

#include <spdlog/spdlog.h>

#include <charconv>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>

#include "platform/resources/AssetCatalog.h"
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
// The emoji drawn on the app icon.
const char* const kIconEmoji = "🐼";

enum class Kind { None, Picture, Background, Avatar, Icon };

struct Parsed {
    Kind kind = Kind::None;
    std::string collection;
    int number = 0;
};

// Only plain decimal: "5", not "05" or "+5".
std::optional<int> decimal(std::string_view s) {
    if (s.empty() || s.size() > 4 || (s.size() > 1 && s[0] == '0')) return std::nullopt;
    int v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || p != s.data() + s.size()) return std::nullopt;
    return v;
}

Parsed parse(const AssetCatalog& cat, const std::string& path) {
    Parsed out;
    std::string_view p(path);
    if (p == "app_icon") {
        out.kind = Kind::Icon;
    } else if (p.substr(0, 5) == "bg/bg") {
        auto n = decimal(p.substr(5));
        if (n && *n < kBackgroundCount) out = {Kind::Background, {}, *n};
    } else if (p.substr(0, 7) == "avatar/") {
        auto n = decimal(p.substr(7));
        if (n && *n <= static_cast<int>(cat.avatars.size())) out = {Kind::Avatar, {}, *n};
    } else if (p.substr(0, 5) == "pics/") {
        auto slash = p.find('/', 5);
        if (slash == std::string_view::npos) return out;
        const PictureCollection* c = cat.collection(std::string(p.substr(5, slash - 5)));
        auto n = decimal(p.substr(slash + 1));
        if (c && n && *n >= 1 && *n <= static_cast<int>(c->pictures.size())) out = {Kind::Picture, c->name, *n};
    }
    return out;
}

}  // namespace

struct ResourceLibrary::Impl {
    std::string assetDir;
    AssetCatalog catalog;
    std::mutex mu;
    std::unique_ptr<EmojiRenderer> emoji;
    std::map<std::string, std::optional<Image>> glyphs;  // emoji text -> native bitmap
    std::map<std::string, Image> scaled;                  // "path@WxH" -> picture
    std::map<int, Image> backgrounds;                     // last size drawn, per background
    std::map<std::string, Pcm> sounds;

    const Image* glyph(const std::string& text) {
        auto it = glyphs.find(text);
        if (it == glyphs.end()) {
            if (!emoji) emoji = std::make_unique<EmojiRenderer>();
            auto img = emoji->render(text);
            if (!img) spdlog::warn("emoji font gives nothing for picture \"{}\"", text);
            it = glyphs.emplace(text, std::move(img)).first;
        }
        return it->second ? &*it->second : nullptr;
    }

    void prepare(const PictureCollection& c) {
        for (const auto& p : c.pictures) glyph(p);
    }

    std::optional<Image> make(const Parsed& p, int w, int h) {
        int side = std::min(w, h);
        switch (p.kind) {
            case Kind::Picture: {
                const PictureCollection* c = catalog.collection(p.collection);
                prepare(*c);  // the whole set at once: a board asks for most of them anyway
                const Image* g = glyph(c->pictures[p.number - 1]);
                if (!g) return std::nullopt;
                Image sq = fitOnSquare(*g, side, kPictureMargin);
                return w == h ? sq : fitOnCanvas(sq, w, h);
            }
            case Kind::Background:
                return drawBackground(p.number, w, h);
            case Kind::Avatar: {
                Image a;
                if (p.number == 0) {
                    a = drawNoAvatar(side);
                } else {
                    const AvatarSpec& s = catalog.avatars[p.number - 1];
                    a = drawAvatar(s.disc, glyph(s.emoji), side);
                }
                return w == h ? a : fitOnCanvas(a, w, h);
            }
            case Kind::Icon: {
                Image a = drawAppIcon(side, glyph(kIconEmoji));
                return w == h ? a : fitOnCanvas(a, w, h);
            }
            case Kind::None:
                break;
        }
        return std::nullopt;
    }
};

ResourceLibrary::ResourceLibrary(std::string assetDir) : impl_(std::make_unique<Impl>()) {
    impl_->assetDir = std::move(assetDir);
    impl_->catalog = AssetCatalog::load(impl_->assetDir);
    if (impl_->catalog.collections.empty()) spdlog::warn("no picture collections in {}", impl_->assetDir);
}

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

int ResourceLibrary::avatarCount() const { return static_cast<int>(impl_->catalog.avatars.size()); }

bool ResourceLibrary::hasImage(const std::string& path) const {
    return parse(impl_->catalog, path).kind != Kind::None;
}

std::optional<Image> ResourceLibrary::image(const std::string& path, int maxSidePx) {
    return image(path, maxSidePx, maxSidePx);
}

std::optional<Image> ResourceLibrary::image(const std::string& path, int width, int height) {
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) return std::nullopt;
    Parsed p = parse(impl_->catalog, path);
    if (p.kind == Kind::None) return std::nullopt;
    std::lock_guard lock(impl_->mu);
    if (p.kind == Kind::Background) {
        auto it = impl_->backgrounds.find(p.number);
        if (it == impl_->backgrounds.end() || it->second.width != width || it->second.height != height)
            impl_->backgrounds[p.number] = drawBackground(p.number, width, height);
        return impl_->backgrounds[p.number];
    }
    std::string key = path + "@" + std::to_string(width) + "x" + std::to_string(height);
    if (auto it = impl_->scaled.find(key); it != impl_->scaled.end()) return it->second;
    auto img = impl_->make(p, width, height);
    if (img) impl_->scaled.emplace(key, *img);
    return img;
}

bool ResourceLibrary::prepareCollection(const std::string& name) {
    const PictureCollection* c = impl_->catalog.collection(name);
    if (!c) return false;
    std::lock_guard lock(impl_->mu);
    impl_->prepare(*c);
    return true;
}

bool ResourceLibrary::hasSound(const std::string& name) const { return impl_->catalog.sounds.count(name) > 0; }

std::optional<Pcm> ResourceLibrary::sound(const std::string& name) {
    if (!hasSound(name)) return std::nullopt;
    std::lock_guard lock(impl_->mu);
    if (auto it = impl_->sounds.find(name); it != impl_->sounds.end()) return it->second;
    std::string file = impl_->assetDir + "/sounds/" + name + ".json";
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        spdlog::warn("cannot read {}", file);
        return std::nullopt;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    auto recipe = parseSoundRecipe(ss.str(), file);
    if (!recipe) return std::nullopt;
    return impl_->sounds.emplace(name, synthesize(*recipe)).first->second;
}

}  // namespace tw
