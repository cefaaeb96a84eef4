#pragma once
#include <string>
#include <utility>
#include <vector>

#include "account/wire/FormBody.h"

namespace tw {

struct HttpResponse;

// Battle uploads kept in the store until the server has answered them, so that no battle is
// lost to a failed upload: each is stored before it is sent, sent again (silently) at the next
// start, the next battle and while the network is there, and dropped once the server answered,
// whatever it said. A battle names its offer, so a resend the server counted already changes
// nothing there. The pending cups are the cups of the battles still kept.
class BattleUploads {
public:
    BattleUploads() = delete;

    struct Entry {
        std::string key;     // the offer id, or the record id for a game without offers
        std::string userId;  // whose battle it is
        int cups = 0;        // the battle's cups as the game counted them
        wire::FormFields fields;
    };

    // Keeps the battle and sends it.
    static void add(Entry entry, const std::string& baseUrl);
    // Sends every kept battle of the logged-in account not already on its way.
    static void sendAll(const std::string& baseUrl);
    static std::vector<Entry> kept();
    // Cups of the kept battles.
    static int pendingCups();
    // Answers in flight (for tests and the driver).
    static int inFlight();

private:
    static void _store(const std::vector<Entry>& entries);
    static void _send(const Entry& entry, const std::string& baseUrl);
    static void _onAnswer(const std::string& key, const HttpResponse& resp);
};

}  // namespace tw
