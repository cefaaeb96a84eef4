/*
 * Builds the JSON envelope of an answer and reads one back. readEnvelope starts from an Answer
 * that already means failure with no message and empty data, then overwrites only the members that
 * are present with a usable type, so a damaged member does not spoil the others.
 */
#include "account/wire/Envelope.h"

#include "account/wire/TextChecks.h"

#include <cstdint>

namespace tw::wire {

nlohmann::json okEnvelope(nlohmann::json data) {
    return {{"errorcode", 1}, {"message", ""}, {"data", std::move(data)}};
}

nlohmann::json failEnvelope(const std::string& message) {
    return {{"errorcode", 0}, {"message", message}, {"data", nlohmann::json::object()}};
}

std::string dumpJson(const nlohmann::json& j) {
    return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

nlohmann::json parseJsonLenient(std::string_view text) {
    // No callback, and false turns exceptions off; bad text gives a discarded value, which fails
    // the is_object test in readEnvelope.
    return nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
}

namespace {

// A code that is not readable as an integer counts as 0 (failure).
int64_t readCode(const nlohmann::json& v) {
    if (v.is_number_integer()) return v.get<int64_t>();
    if (v.is_number_float()) {
        // Clamped first: a cast of a double past the int64 range is undefined.
        const double d = v.get<double>();
        // The cast drops the fraction, so 0.5 reads as 0 and counts as failure while 1.0 reads as
        // 1.
        return d > 9e18 ? INT64_MAX : d < -9e18 ? INT64_MIN : static_cast<int64_t>(d);
    }
    // The whole string must be a number: "1" gives 1, "1x" gives 0.
    if (v.is_string()) return parseInt64(v.get_ref<const std::string&>()).value_or(0);
    return 0;
}

}  // namespace

std::optional<Answer> readEnvelope(std::string_view body) {
    nlohmann::json j = parseJsonLenient(body);
    if (!j.is_object()) return std::nullopt;
    Answer a;
    if (auto it = j.find("errorcode"); it != j.end()) a.ok = readCode(*it) != 0;
    if (auto it = j.find("message"); it != j.end() && it->is_string()) a.message = it->get<std::string>();
    if (auto it = j.find("data"); it != j.end() && it->is_object()) a.data = std::move(*it);
    return a;
}

}  // namespace tw::wire
