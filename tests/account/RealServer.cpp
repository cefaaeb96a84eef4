/*
 * Lets account tests talk to a real server over HTTP without going through the game. One lazily
 * started local server is shared by the whole program; serverPost() sends it a form and turns the
 * reply into JSON, and registerOnServer() builds on that to make accounts. Since tests share that
 * server, uniqueName() supplies names that do not clash.
 */
#include "net/LazyLocalServer.h"
#include "account/RealServer.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <future>

#include "account/wire/FormBody.h"
#include "platform/server/LocalServer.h"

namespace tw::test {

namespace {
LazyLocalServer* g_env = LazyLocalServer::add("tw_account_server_", 3);  // opponents for the battle request
}  // namespace

const std::string& realServerUrl() { return g_env->url(); }

nlohmann::json serverPost(const std::string& path,
                          const std::vector<std::pair<std::string, std::string>>& form,
                          const std::string& token) {
    // The port is what follows the URL's last colon; stoi stops at the first non-digit, such as a
    // slash.
    httplib::Client c("127.0.0.1", std::stoi(realServerUrl().substr(realServerUrl().rfind(':') + 1)));
    httplib::Headers h;
    if (!token.empty()) h.emplace("Authorization", "Bearer " + token);
    auto r = c.Post(("/" + path).c_str(), h, wire::encodeFormBody(form), "application/x-www-form-urlencoded");
    if (!r || r->status < 200 || r->status > 299) return nullptr;
    // A 2xx body that is not JSON gives a discarded value, not an exception, so callers test
    // is_object() first.
    return nlohmann::json::parse(r->body, nullptr, false);
}

nlohmann::json registerOnServer(const std::string& name, const std::string& password) {
    nlohmann::json a = serverPost("register/1", {{"username", name},
                                                 {"user_pass", password},
                                                 {"user_email", name + "@example.com"},
                                                 {"user_id", ""},
                                                 {"account_type", "0"},
                                                 {"platform", "other"}});
    return a.is_object() && a.contains("data") ? a["data"] : nlohmann::json();
}

std::string uniqueName(const std::string& stem) {
    // In process 123456 the stem "bob" gives bob23456x0, then bob23456x1; the x keeps the two
    // numbers apart.
    static std::atomic<int> n{0};
    return stem + std::to_string(::getpid() % 100000) + "x" + std::to_string(n++);
}

}  // namespace tw::test
