#pragma once

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/resources/Painter.h"

namespace tw {

// One picture set: assets/collections/<name>.json
//   {"title": "Animals", "icon": "🐶", "order": 0, "pictures": [35 emoji strings]}
struct PictureCollection {
    std::string name;
    std::string title;  // shown on its button
    std::string icon;   // emoji for its button
    int order = 100;
    std::vector<std::string> pictures;  // picture k is pictures[k - 1]
};

// A built-in avatar: assets/avatars/avatars.json
//   {"avatars": [{"emoji": "🐶", "disc": "#FFD59E"}, ...]}  (entry i is "avatar/<i+1>")
struct AvatarSpec {
    std::string emoji;
    Rgb disc;
};

// What the asset folder holds, read once. Unreadable files are logged and skipped.
struct AssetCatalog {
    std::vector<PictureCollection> collections;  // "animal2" first, then by order and name
    std::vector<AvatarSpec> avatars;
    std::set<std::string> sounds;  // recipe names relative to assets/sounds, e.g. "bgSounds/0"

    static AssetCatalog load(const std::string& assetDir);
    const PictureCollection* collection(const std::string& name) const;
};

// Parses "#RRGGBB"; nullopt otherwise.
std::optional<Rgb> parseHexColour(const std::string& s);

}  // namespace tw
