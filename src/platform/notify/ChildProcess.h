#pragma once
#include <string>
#include <vector>

namespace tw {

// Runs a program found on PATH with exactly these arguments (no shell), its standard streams
// on /dev/null, and waits for it. Returns its exit code; -1 when it could not be started or did
// not exit normally, with the reason in `error`.
int runProgram(const std::vector<std::string>& argv, std::string& error);

// Replaces this process with the program (no shell). Returns only on failure, with the reason.
std::string execProgram(const std::vector<std::string>& argv);

// The path of the running executable, or "" when the system does not say.
std::string selfExecutable();

}  // namespace tw
