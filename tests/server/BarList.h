#pragma once
#include <string>
#include <vector>

namespace tw::test {

// The "|"-joined lists of the wire (replay samples, battle moves), taken apart and put together
// so a test can alter one entry.
inline std::vector<std::string> splitBars(const std::string& s) {
    std::vector<std::string> out;
    std::size_t start = 0;
    for (;;) {
        auto bar = s.find('|', start);
        out.push_back(s.substr(start, bar == std::string::npos ? bar : bar - start));
        if (bar == std::string::npos) return out;
        start = bar + 1;
    }
}

inline std::string joinBars(const std::vector<std::string>& parts) {
    std::string out;
    for (const auto& p : parts) out += (out.empty() ? "" : "|") + p;
    return out;
}

}  // namespace tw::test
