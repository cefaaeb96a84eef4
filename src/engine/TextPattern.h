#pragma once
#include <string>

namespace tw {

// Unicode regular expressions: `\w` covers the letters, marks and digits of every script and
// the underscore. A pattern that does not compile matches nothing (and is logged once).
class TextPattern {
public:
    virtual ~TextPattern() = default;
    // True exactly when the whole text matches (a trailing newline is not forgiven).
    virtual bool matchesWhole(const std::string& pattern, const std::string& text) = 0;
};

}  // namespace tw
