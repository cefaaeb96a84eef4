/*
 * Reads single fields of a JSON object, turning absent keys and unsuitable types into a default.
 * Integers are gathered in 64 bits first and then clamped to 32, so 3000000000 reads as
 * 2147483647.
 */
#include "account/JsonFields.h"

#include <cstdint>
#include <string>

namespace tw {

// Server values are read as text whatever JSON type they came as; anything else reads "".
std::string jsonText(const nlohmann::json& o, const char* key) {
    if (!o.is_object()) return {};
    auto it = o.find(key);
    if (it == o.end()) return {};
    if (it->is_string()) return it->get<std::string>();
    if (it->is_number_integer()) return std::to_string(it->get<int64_t>());
    // dump() writes the short form, "1.5", where std::to_string would give "1.500000".
    if (it->is_number_float()) return nlohmann::json(*it).dump();
    if (it->is_boolean()) return it->get<bool>() ? "true" : "false";
    return {};
}

int32_t jsonInt(const nlohmann::json& o, const char* key) {
    if (!o.is_object()) return 0;
    auto it = o.find(key);
    if (it == o.end()) return 0;
    int64_t v = 0;
    if (it->is_number_integer()) {
        v = it->get<int64_t>();
    } else if (it->is_number_float()) {
        const double d = it->get<double>();
        if (d != d) return 0;  // NaN
        // Bounded first, since casting a double outside the 64-bit range is undefined. The cast
        // drops the fraction: 2.9 gives 2.
        v = d > 4e18 ? INT64_MAX : d < -4e18 ? INT64_MIN : int64_t(d);
    } else if (it->is_string()) {
        const std::string& s = it->get_ref<const std::string&>();
        try {
            size_t used = 0;
            // Throws on text without a leading number and on one too big for 64 bits; both read 0.
            v = std::stoll(s, &used);
        } catch (...) {
            return 0;
        }
    } else {
        return 0;
    }
    if (v > INT32_MAX) return INT32_MAX;
    if (v < INT32_MIN) return INT32_MIN;
    return int32_t(v);
}

}  // namespace tw
