#pragma once
#include <array>
#include <nlohmann/json.hpp>
#include <string>

namespace tw {

// The progress an account keeps on the server, carried in "user_data": "total_ruby" (all a
// server built for rubies alone reads) and "store", the device's keys a player expects back
// on another device (levels of every mode and difficulty, the chosen mode and difficulty, the
// battle history and counters, cups, awards, gift and task flags, the picture collection).
// Experience travels as the save's own "user_exp".
namespace progress {

// This device's progress, as sent with a save.
nlohmann::json collect();

// Takes the server's copy: its rubies and, when it carries "store", every key listed there,
// keys it lacks going back to their defaults. Values of the wrong type or size are skipped:
// they came over the network.
void apply(const nlohmann::json& userData);

// True when userData carries more than the rubies.
bool hasStore(const nlohmann::json& userData);

// What the choice box shows of one side.
struct Summary {
    int rubies = 0;
    int playerLevel = 0;              // from experience
    std::array<int, 3> furthest{};    // highest level counter of classic, comfortable, challenge
    bool levelsKnown = false;         // false for a copy that holds rubies only
};
Summary summarize(const nlohmann::json& userData, int userExp);
Summary deviceSummary();

// A short fingerprint of a copy, to tell whether the device changed since the last save.
std::string digest(const nlohmann::json& userData, int userExp);

}  // namespace progress
}  // namespace tw
