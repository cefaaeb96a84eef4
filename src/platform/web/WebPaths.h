#pragma once

namespace tw {

// Where the page's data package puts things in the browser's file system, and where the
// player's saves live (IndexedDB, mounted before main runs).
inline constexpr const char* kWebAssetDir = "/assets";
inline constexpr const char* kWebFontDir = "/assets/fonts";
inline constexpr const char* kWebSaveDir = "/save";

}  // namespace tw
