#pragma once
#include <vector>

namespace tw::server {

// Schema steps in order; step i brings the database from version i to i + 1. Never edit a step
// that has shipped: add the next one.
const std::vector<const char*>& sqliteMigrations();

}  // namespace tw::server
