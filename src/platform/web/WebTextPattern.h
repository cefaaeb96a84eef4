#pragma once
#include <map>
#include <string>

#include "engine/TextPattern.h"

namespace tw {

// Unicode regular expressions through the browser's own RegExp (`u` flag), with the pattern
// translated once (common/JsPattern.h). A pattern that cannot be used matches nothing.
class WebTextPattern : public TextPattern {
public:
    bool matchesWhole(const std::string& pattern, const std::string& text) override;

private:
    std::map<std::string, std::string> _translated;  // empty: refused (logged once)
};

}  // namespace tw
