// The game-server child process of tests/server, built into this program too: the account
// panel tests play against the real twinline-server.
#include "server/ServerProcess.cpp"  // NOLINT(bugprone-suspicious-include)
