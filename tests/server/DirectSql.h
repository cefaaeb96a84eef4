#pragma once
#include <string>

#include "server/LiveServer.h"

namespace tw::test {

// Runs one statement on the server's own database, beside the running server: for stores left
// by older servers, and for failures no request can cause.
void execSql(const LiveServer& server, const std::string& sql);

}  // namespace tw::test
