/*
 * Plays battles over the server's HTTP interface for the tests: a getrecord answer that offers a
 * record gives the ticket, and a saverecord upload then spends it. earnCups repeats that pair of
 * steps until the wanted cups are won, changing the player's experience around each.
 */
#include "server/BattlePlay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>

namespace tw::test {

Answer uploadBattle(const LiveServer& server, const Account& player, int board, const std::string& replay,
                    const std::string& opponentRecordId, const std::string& result, int cups) {
    // The result and cups are only the game's claim; the server counts its own from the replays.
    return server.post("/saverecord/" + player.userId,
                       {{"replay_data", replay},
                        {"chall_index", std::to_string(board)},
                        {"battle_user_id", player.userId},
                        {"battle_username", player.username},
                        {"battle_opponent_record_id", opponentRecordId},
                        {"battle_opponent_username", "someone"},
                        {"battle_result", result},
                        {"battle_cups", std::to_string(cups)}},
                       player.token);
}

bool ticketFor(const LiveServer& server, const Account& player, const std::string& recordId, int tries) {
    for (int i = 0; i < tries; ++i) {
        Answer got = server.post("/getrecord/" + player.userId + "/22", {{"ruby", "1"}}, player.token);
        // An offer of another record, or a refusal, just uses up one try.
        if (got.ok() && got.data()["record_id"] == recordId) return true;
    }
    return false;
}

void earnCups(const LiveServer& server, const Account& player, const std::string& recordId, int cups) {
    // Every battle its own record: the rubies make the replays differ.
    static std::atomic<int> rubies{1000};
    auto saveExp = [&](int exp) {
        // A failed ASSERT leaves only this lambda, so earnCups carries on.
        ASSERT_TRUE(server
                        .post("/savedata/" + player.userId,
                              {{"total_ruby", "10"}, {"user_exp", std::to_string(exp)}}, player.token)
                        .ok());
    };
    while (cups > 0) {
        // 120 cups are won as 49, 49 and 22.
        const int margin = std::min(cups, 49);
        saveExp(0);
        // Inside the loop because each ticket opens a single battle.
        ASSERT_TRUE(ticketFor(server, player, recordId, 5));
        saveExp(1'000'000);
        // The opponent has one pair, so 1 + margin pairs win by exactly margin.
        Answer won =
            uploadBattle(server, player, 22, replayOf(1 + margin, rubies++), recordId, "win", margin);
        ASSERT_TRUE(won.ok()) << won.text;
        cups -= margin;
    }
    saveExp(0);
}

}  // namespace tw::test
