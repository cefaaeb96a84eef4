/*
 * Builds the answer envelope, with the same three keys in success and failure, and turns JSON into
 * the text that is sent.
 */
#include "protocol/Envelope.h"

namespace tw::server {

nlohmann::json okEnvelope(nlohmann::json data) {
    return {{"errorcode", 1}, {"message", ""}, {"data", std::move(data)}};
}

nlohmann::json failEnvelope(const std::string& message) {
    return {{"errorcode", 0}, {"message", message}, {"data", nlohmann::json::object()}};
}

std::string dumpJson(const nlohmann::json& j) {
    return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace tw::server
