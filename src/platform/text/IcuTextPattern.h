#pragma once
#include <memory>
#include <string>

#include "engine/TextPattern.h"

namespace tw {

// Unicode regular expressions over ICU. Patterns are compiled once and kept.
class IcuTextPattern : public TextPattern {
public:
    IcuTextPattern();
    ~IcuTextPattern() override;
    bool matchesWhole(const std::string& pattern, const std::string& text) override;

private:
    struct Impl;  // keeps ICU's headers out of this one
    std::unique_ptr<Impl> _impl;
};

}  // namespace tw
