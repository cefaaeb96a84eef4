#pragma once
// The wire formats the game and the server share live in the game's library; the server code
// names them as its own.
#include "account/wire/Envelope.h"
#include "account/wire/FormBody.h"
#include "account/wire/ReplayString.h"
#include "account/wire/TextChecks.h"

namespace tw::server {
using namespace tw::wire;
}  // namespace tw::server
