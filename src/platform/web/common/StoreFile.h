#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace tw {

// The browser's save: every key of the store in one small JSON document. A key holds an
// integer or a string, never both. The generation grows with every write, so that of two
// copies (the file and its mirror) the newer one wins.
struct StoreValues {
    uint64_t generation = 0;
    std::map<std::string, int32_t> ints;
    std::map<std::string, std::string> strings;
};

std::string encodeStoreFile(const StoreValues& values);
// nullopt for anything that is not a whole, well-formed save (a torn or foreign file).
std::optional<StoreValues> decodeStoreFile(std::string_view text);
// The newer of two copies that decoded; nullopt when neither did.
std::optional<StoreValues> newerStore(std::optional<StoreValues> a, std::optional<StoreValues> b);

}  // namespace tw
