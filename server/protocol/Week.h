#pragma once
#include <cstdint>
#include <string>

// Weeks run Monday 00:00 to Sunday 24:00 UTC. Storage keeps the week as a plain number (weeks
// since the Monday before 1970-01-01); answers show its ISO name, "2025-W03".
namespace tw::server {

int64_t weekIndexAt(int64_t unixSeconds);
int64_t weekStartSeconds(int64_t week);
std::string weekIdText(int64_t week);

}  // namespace tw::server
