#pragma once
#include <string>

namespace tw {

// The folder the data files (scenes, pictures, sounds, word tables, settings) live in:
// $TWINLINE_ASSET_DIR when set; else <prefix>/share/twinline/assets when the running program
// lies in <prefix>/bin (an installed or moved copy); else the source tree's assets/, for runs
// from the build tree and for tests.
std::string assetRoot();

}  // namespace tw
