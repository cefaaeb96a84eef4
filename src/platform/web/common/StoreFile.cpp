/*
 * Turns the store's values into JSON text and back, and picks between two decoded copies. Decoding
 * is all or nothing: one bad entry refuses the whole text. WebStore feeds it both the file and the
 * mirror, then passes the results to newerStore.
 */
#include "platform/web/common/StoreFile.h"

#include <nlohmann/json.hpp>

namespace tw {
namespace {
constexpr const char* kFormat = "twinline-store";
constexpr int kVersion = 1;
}  // namespace

std::string encodeStoreFile(const StoreValues& v) {
    nlohmann::json j{{"format", kFormat}, {"version", kVersion}, {"generation", v.generation}};
    j["ints"] = v.ints;
    j["strings"] = v.strings;
    // Strings from the network may hold broken UTF-8: kept as they are would fail the dump.
    return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::optional<StoreValues> decodeStoreFile(std::string_view text) {
    nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object() || j.value("format", "") != kFormat) return std::nullopt;
    // A missing member is added as null here and then fails the type checks below.
    const auto& gen = j["generation"];
    const auto& ints = j["ints"];
    const auto& strings = j["strings"];
    if (j.value("version", 0) != kVersion || !gen.is_number_unsigned() || !ints.is_object() ||
        !strings.is_object())
        return std::nullopt;
    StoreValues v;
    v.generation = gen.get<uint64_t>();
    for (const auto& [k, x] : ints.items()) {
        if (!x.is_number_integer()) return std::nullopt;
        int64_t n = x.get<int64_t>();
        if (n < INT32_MIN || n > INT32_MAX) return std::nullopt;
        v.ints[k] = int32_t(n);
    }
    for (const auto& [k, x] : strings.items()) {
        // A key found among the integers too breaks the one-type rule, so the save is refused.
        if (!x.is_string() || v.ints.count(k)) return std::nullopt;
        v.strings[k] = x.get<std::string>();
    }
    return v;
}

std::optional<StoreValues> newerStore(std::optional<StoreValues> a, std::optional<StoreValues> b) {
    if (!a) return b;
    if (!b) return a;
    // Equal generations keep a, which WebStore passes as the file.
    return b->generation > a->generation ? b : a;
}

}  // namespace tw
