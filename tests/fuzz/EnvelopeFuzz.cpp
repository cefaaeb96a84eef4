// Answers from the server as the game reads them: the envelope, and any JSON text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "account/wire/Envelope.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    if (auto answer = tw::wire::readEnvelope(text)) {
        if (!answer->data.is_object()) std::abort();
        [[maybe_unused]] auto shown = tw::wire::dumpJson(answer->data);
    }
    auto j = tw::wire::parseJsonLenient(text);
    if (!j.is_discarded()) {
        // What was read is written back as the same value.
        if (tw::wire::parseJsonLenient(tw::wire::dumpJson(j)) != j) std::abort();
    }
    return 0;
}
