#pragma once
#include <string>

#include "server/LiveServer.h"

// Battles as the game plays them: a ticket from getrecord, then the upload.
namespace tw::test {

// A battle upload of the game's form.
Answer uploadBattle(const LiveServer& server, const Account& player, int board, const std::string& replay,
                    const std::string& opponentRecordId, const std::string& result = "win", int cups = 1);

// Asks for opponents until the server offers this record (its ticket); false when it never does.
bool ticketFor(const LiveServer& server, const Account& player, const std::string& recordId, int tries = 200);

// Wins exactly `cups` cups (in battles of at most 49) against `recordId`, a record of one pair on
// board 22 whose owner has experience 0. The player asks for opponents at experience 0 and uploads
// at a far higher one, so that its own battles never come near another player's search.
void earnCups(const LiveServer& server, const Account& player, const std::string& recordId, int cups);

}  // namespace tw::test
