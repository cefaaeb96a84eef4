#include "account/BattleUploads.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <set>

#include "account/AccountKeys.h"
#include "account/AccountManager.h"
#include "account/JsonFields.h"
#include "account/wire/Envelope.h"
#include "engine/Http.h"
#include "engine/Services.h"
#include "state/Config.h"

namespace tw {

namespace {

// Kept battles at most; beyond that the oldest go (a device offline for weeks).
constexpr std::size_t kMostKept = 100;

// Uploads on their way through the current HTTP client; a client that went away (a new run of
// the game in the same process) took its answers with it.
std::set<std::string>& sending() {
    static std::set<std::string> keys;
    static Http* client = nullptr;
    if (client != Services::http) {
        keys.clear();
        client = Services::http;
    }
    return keys;
}

}  // namespace

std::vector<BattleUploads::Entry> BattleUploads::kept() {
    std::vector<Entry> out;
    const nlohmann::json all = wire::parseJsonLenient(accountStore().getString(keys::battleUploads, ""));
    if (!all.is_array()) return out;
    for (const auto& e : all) {
        if (!e.is_object() || !e.contains("fields") || !e["fields"].is_array()) continue;
        Entry entry;
        entry.key = jsonText(e, "key");
        entry.userId = jsonText(e, "user_id");
        entry.cups = jsonInt(e, "cups");
        for (const auto& f : e["fields"])
            if (f.is_array() && f.size() == 2 && f[0].is_string() && f[1].is_string())
                entry.fields.push_back({f[0].get<std::string>(), f[1].get<std::string>()});
        if (!entry.key.empty() && !entry.userId.empty()) out.push_back(std::move(entry));
    }
    return out;
}

void BattleUploads::_store(const std::vector<Entry>& entries) {
    nlohmann::json all = nlohmann::json::array();
    const std::size_t from = entries.size() > kMostKept ? entries.size() - kMostKept : 0;
    for (std::size_t i = from; i < entries.size(); ++i) {
        const Entry& e = entries[i];
        nlohmann::json fields = nlohmann::json::array();
        for (const auto& [k, v] : e.fields) fields.push_back({k, v});
        all.push_back({{"key", e.key}, {"user_id", e.userId}, {"cups", e.cups}, {"fields", std::move(fields)}});
    }
    accountStore().setString(keys::battleUploads, all.dump());
    Config::weeklyTmpCupsToSubmit(pendingCups());
}

int BattleUploads::pendingCups() {
    int sum = 0;
    for (const Entry& e : kept()) sum += e.cups;
    return sum;
}

int BattleUploads::inFlight() { return static_cast<int>(sending().size()); }

void BattleUploads::add(Entry entry, const std::string& baseUrl) {
    std::vector<Entry> all = kept();
    all.erase(std::remove_if(all.begin(), all.end(), [&](const Entry& e) { return e.key == entry.key; }),
              all.end());
    all.push_back(entry);
    _store(all);
    _send(entry, baseUrl);
}

void BattleUploads::sendAll(const std::string& baseUrl) {
    if (!AccountManager::isLogined() || !Config::isConnectedInternet()) return;
    const std::string me = AccountManager::instance ? AccountManager::instance->getUserID() : "";
    for (const Entry& e : kept())
        if (e.userId == me) _send(e, baseUrl);
}

void BattleUploads::_send(const Entry& entry, const std::string& baseUrl) {
    if (baseUrl.empty() || !Services::http) return;
    if (!sending().insert(entry.key).second) return;  // already on its way
    HttpRequest r;
    r.method = HttpMethod::Post;
    r.url = baseUrl + "saverecord/" + wire::encodePathElement(entry.userId);
    r.body = wire::encodeFormBody(entry.fields);
    r.headers.push_back({"Content-Type", Http::kFormContentType});
    if (std::string token = AccountManager::accountToken(); !token.empty())
        r.headers.push_back({"Authorization", "Bearer " + token});
    // Owner 0: the answer carries the player's cups and must land even after the scene changed.
    Services::http->send(
        std::move(r), [key = entry.key](const HttpResponse& resp) { _onAnswer(key, resp); }, 0);
}

void BattleUploads::_onAnswer(const std::string& key, const HttpResponse& resp) {
    sending().erase(key);
    // Not answered (no network, the server down or failing): kept for the next try.
    if (resp.failed()) {
        spdlog::info("battle upload {} not answered ({}); kept to send again", key, resp.errorText());
        return;
    }
    auto a = wire::readEnvelope(resp.body);
    if (!a) {
        spdlog::info("battle upload {}: the answer is not JSON; kept to send again", key);
        return;
    }
    std::vector<Entry> all = kept();
    all.erase(std::remove_if(all.begin(), all.end(), [&](const Entry& e) { return e.key == key; }), all.end());
    _store(all);
    if (!a->ok) {
        spdlog::info("battle upload {}: the server refused it: {}", key, a->message);
        return;
    }
    // A total that is back at 0 (a win of 2, then a loss) is a total too; only a missing one is not.
    if (a->data.is_object() && a->data.contains("lifetime_cups"))
        Config::lifetimeCups(jsonInt(a->data, "lifetime_cups"));
    if (a->data.is_object() && a->data.contains("weekly_cups")) Config::weeklyCups(jsonInt(a->data, "weekly_cups"));
}

}  // namespace tw
