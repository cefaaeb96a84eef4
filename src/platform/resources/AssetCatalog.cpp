/*
 * Builds an in-memory index of the asset folder. Loading goes through picture collections, then
 * avatars, then sound recipes, and a bad JSON file in one leaves the others usable; for sounds
 * just the names are gathered. Collections are sorted after reading because directory order is
 * unspecified, while avatars keep the order of their file.
 */
#include "platform/resources/AssetCatalog.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

namespace tw {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

std::optional<json> readJson(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    if (!in) return std::nullopt;
    std::stringstream ss;
    ss << in.rdbuf();
    // With exceptions off, a syntax error comes back as a discarded value, which the next test
    // catches.
    json j = json::parse(ss.str(), nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        spdlog::warn("{}: not a JSON object", p.string());
        return std::nullopt;
    }
    return j;
}

std::optional<PictureCollection> readCollection(const fs::path& p) {
    auto j = readJson(p);
    if (!j) return std::nullopt;
    PictureCollection c;
    c.name = p.stem().string();
    try {
        // value() covers a missing key but throws when the type is wrong, and at() throws when
        // pictures is missing; either way the whole collection is dropped.
        c.title = j->value("title", c.name);
        c.icon = j->value("icon", std::string());
        c.order = j->value("order", 100);
        for (const auto& e : j->at("pictures")) c.pictures.push_back(e.get<std::string>());
    } catch (const std::exception& e) {
        spdlog::warn("{}: {}", p.string(), e.what());
        return std::nullopt;
    }
    if (c.pictures.empty()) {
        spdlog::warn("{}: no pictures", p.string());
        return std::nullopt;
    }
    if (c.icon.empty()) c.icon = c.pictures.front();
    return c;
}

}  // namespace

std::optional<Rgb> parseHexColour(const std::string& s) {
    if (s.size() != 7 || s[0] != '#') return std::nullopt;
    uint32_t v = 0;
    for (size_t i = 1; i < 7; ++i) {
        char c = s[i];
        int d = c >= '0' && c <= '9'   ? c - '0'
                : c >= 'a' && c <= 'f' ? c - 'a' + 10
                : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                       : -1;
        if (d < 0) return std::nullopt;
        // Shifts in one hex digit per round: after the six digits of #0001A0, v is 0x1A0, or 416.
        v = v * 16 + static_cast<uint32_t>(d);
    }
    return hexColour(v);
}

AssetCatalog AssetCatalog::load(const std::string& assetDir) {
    AssetCatalog cat;
    std::error_code ec;
    fs::path root(assetDir);

    // With the error code, a missing folder gives an empty range instead of an exception.
    for (const auto& e : fs::directory_iterator(root / "collections", ec)) {
        if (!e.is_regular_file(ec) || e.path().extension() != ".json") continue;
        if (auto c = readCollection(e.path())) cat.collections.push_back(std::move(*c));
    }
    std::sort(cat.collections.begin(), cat.collections.end(), [](const auto& a, const auto& b) {
        bool ad = a.name == "animal2", bd = b.name == "animal2";
        if (ad != bd) return ad;
        // The name breaks ties, so collections of equal order still sort the same way in each run.
        return a.order != b.order ? a.order < b.order : a.name < b.name;
    });

    if (auto j = readJson(root / "avatars" / "avatars.json")) {
        try {
            for (const auto& a : j->at("avatars")) {
                auto disc = parseHexColour(a.value("disc", std::string("#CCCCCC")));
                // A malformed colour string falls back to grey, but a missing or non-string emoji
                // throws and ends the loop, keeping the avatars read so far.
                cat.avatars.push_back({a.at("emoji").get<std::string>(), disc.value_or(hexColour(0xCCCCCC))});
            }
        } catch (const std::exception& e) {
            spdlog::warn("avatars.json: {}", e.what());
        }
    }

    fs::path sounds = root / "sounds";
    for (auto it = fs::recursive_directory_iterator(sounds, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (!it->is_regular_file(ec) || it->path().extension() != ".json") continue;
        fs::path rel = it->path().lexically_relative(sounds);
        rel.replace_extension();
        // For sounds/bgSounds/0.json this stores bgSounds/0, with forward slashes.
        cat.sounds.insert(rel.generic_string());
    }
    return cat;
}

const PictureCollection* AssetCatalog::collection(const std::string& name) const {
    // The pointer refers into the collections vector, so it dangles once that vector is changed or
    // destroyed.
    for (const auto& c : collections)
        if (c.name == name) return &c;
    return nullptr;
}

}  // namespace tw
