#pragma once

#include "platform/resources/Image.h"
#include "platform/resources/Painter.h"

namespace tw {

constexpr int kBackgroundCount = 3;
// Part of the background cache key: raise it whenever a background's drawing changes.
constexpr int kBackgroundVersion = 2;

// Soft backgrounds, one per solo mode, at exactly width x height.
Image drawBackground(int index, int width, int height);

// A built-in avatar: the picture centred on a coloured disc; transparent corners.
Image drawAvatar(Rgb disc, const Image* picture, int side);
// "No avatar": a neutral silhouette on a grey disc.
Image drawNoAvatar(int side);

// Two tiles joined by a bent line on a rounded square.
Image drawAppIcon(int side, const Image* picture, bool fullBleed = false);

}  // namespace tw
