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
// Every call takes one internal lock, so the library may be used from a worker thread
// (say, rendering pictures at start) while the main thread uses it too. The pictures
// come from SDL_ttf: the library holds its own TTF_Init reference, and while a worker
// renders, no other thread may open or close TTF fonts (FreeType shares one library).
class ResourceLibrary {
public:
    explicit ResourceLibrary(std::string assetDir);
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
    // Backgrounds at exactly width x height; any other picture fitted and centred in it.
    std::optional<Image> image(const std::string& path, int width, int height);
    // Renders all pictures of a collection now, so later image() calls only scale.
    bool prepareCollection(const std::string& name);

    // Slot or track name, e.g. "touch", "bgMusic", "bgSounds/0"
    bool hasSound(const std::string& name) const;
    std::optional<Pcm> sound(const std::string& name);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace tw
