#pragma once
#include <utility>
#include <vector>

namespace tw::server {

// Schema steps in order, as for SQLite; run under an advisory lock so that several server
// processes starting together migrate once.
const std::vector<const char*>& postgresMigrations();

// Every statement the server runs, by name; prepared on each connection.
const std::vector<std::pair<const char*, const char*>>& postgresStatements();

}  // namespace tw::server
