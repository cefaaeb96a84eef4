// Word tables: any text, as a translator's file could hold it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "lang/WordTableFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto table = tw::parseWordTable(std::string_view(reinterpret_cast<const char*>(data), size));
    // A key the parser accepted is never empty and never holds a line break.
    for (auto& [key, text] : table.words)
        if (key.empty() || key.find('\n') != std::string::npos) std::abort();
    return 0;
}
