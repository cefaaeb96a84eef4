#pragma once
#include <string>

namespace tw {

// What the command line (or the driver's "start") asked for, for the services that care.
struct LaunchOptions {
    // "--lang" / "lang": a language code that overrides the device and stored language.
    static inline std::string language;
    // Where the store lives for this run.
    static inline std::string dataDir;
};

}  // namespace tw
