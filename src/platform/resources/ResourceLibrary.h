#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/resources/Image.h"
#include "platform/resources/Pcm.h"

namespace tw {

// Pictures, backgrounds, avatars, the icon and all sounds, made from code and the
// Debian fonts on first use and cached. Unknown names answer false / empty.
class ResourceLibrary {
public:
    explicit ResourceLibrary(std::string assetDir);
    ~ResourceLibrary();
    ResourceLibrary(const ResourceLibrary&) = delete;
    ResourceLibrary& operator=(const ResourceLibrary&) = delete;

    std::vector<std::string> collections() const;  // "animal2" first

    // "pics/animal2/5", "bg/bg1", "avatar/3", "app_icon"
    bool hasImage(const std::string& path) const;
    std::optional<Image> image(const std::string& path, int maxSidePx);

    // Slot or track name, e.g. "touch", "bgMusic", "bgSounds/0"
    bool hasSound(const std::string& name) const;
    std::optional<Pcm> sound(const std::string& name);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace tw
