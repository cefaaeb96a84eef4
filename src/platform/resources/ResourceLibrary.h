#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/resources/Image.h"
#include "platform/resources/Pcm.h"

namespace tw {

struct CollectionInfo {
    std::string name;   // "animal2"
    std::string title;  // "Animals"
    std::string icon;   // an emoji for its button
};

// Pictures, backgrounds, avatars, the icon and all sounds, made from code and the
// Debian fonts on first use and cached. Unknown names answer false / empty.
//
// Made pictures and sounds are also kept in a disk cache between runs (cacheDir; empty
// turns it off), keyed by what made them.
//
// Thread-safe: every call may come from any thread; locks are held only around the
// caches, never while drawing or synthesizing, so a worker may prepare pictures or music
// while the main thread asks for other things. Emoji come from SDL_ttf: the library takes
// its own TTF_Init reference (and releases it), and while it renders emoji no other thread
// may open or close TTF fonts (FreeType's font list is shared; rendering with one's own
// fonts at the same time is fine).
class ResourceLibrary {
public:
    static std::string defaultCacheDir();  // $XDG_CACHE_HOME/twinline or ~/.cache/twinline
    explicit ResourceLibrary(std::string assetDir, std::string cacheDir = defaultCacheDir());
    ~ResourceLibrary();
    ResourceLibrary(const ResourceLibrary&) = delete;
    ResourceLibrary& operator=(const ResourceLibrary&) = delete;

    std::vector<std::string> collections() const;  // "animal2" first
    std::vector<CollectionInfo> collectionInfos() const;
    int avatarCount() const;  // built-in avatars "avatar/1" ... "avatar/<count>"; "avatar/0" is "none"

    // "pics/animal2/5", "bg/bg1", "avatar/3", "app_icon"
    bool hasImage(const std::string& path) const;
    // A square of maxSidePx: pictures centred on transparency with a small margin, avatars
    // as discs, the icon as a rounded square. Backgrounds come square here; ask them at
    // the screen's size with the overload below.
    std::optional<Image> image(const std::string& path, int maxSidePx);
    // Backgrounds hold no detail finer than this many pixels along their longer side: asked
    // larger, they are drawn this large and enlarged smoothly.
    static constexpr int kBackgroundDetailSide = 720;
    // Backgrounds at exactly width x height; any other picture fitted and centred in it.
    std::optional<Image> image(const std::string& path, int width, int height);
    // Renders all pictures of a collection now, so later image() calls only scale.
    bool prepareCollection(const std::string& name);

    // Pictures made at run time (decoded downloads), shown as "loaded/<n>", or cut to a disc
    // like the built-in avatars as "loaded/<n>#disc". Up to
    // kLoadedKeep are held; beyond that the oldest not marked kept is forgotten.
    static constexpr size_t kLoadedKeep = 128;
    std::string addLoadedImage(Image image);
    void keepLoadedImage(const std::string& path);
    size_t loadedCount() const;

    // Slot or track name, e.g. "touch", "bgMusic", "bgSounds/0"
    bool hasSound(const std::string& name) const;
    std::optional<Pcm> sound(const std::string& name);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace tw
