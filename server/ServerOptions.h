#pragma once
#include <memory>
#include <string>
#include <vector>

#include "http/HttpServer.h"
#include "service/GameService.h"
#include "storage/Storage.h"

namespace CLI {
class App;
}

namespace tw::server {

struct ServerOptions {
    std::string dataDir;
    std::string listen = "127.0.0.1:8088";
    std::string storage = "sqlite";
    std::string pg;
    int pgPool = 16;
    std::string logLevel = "info";
    std::string rewards = RewardTable::kDefault;
    int rankRefreshMs = 10'000;
    int sessionDays = 30;
    std::string gameIds = "1";
    bool freshDatabase = false;
    std::string portFile;
    std::string webDir;  // the built browser game, served at "/" when set
    double drainSeconds = 0;  // after SIGTERM, /health says "draining" this long before the stop
    std::string gamesLock;  // a game's own server: stops once no game holds this file's lock
    std::vector<std::string> trustedProxies;
    bool forwardedFor = false;  // the older form of trusting this machine's own proxy
    HttpSettings http;
    ServiceSettings service;
};

// Registers the flags on the command line parser.
void addServerOptions(CLI::App& app, ServerOptions& options);

// Checks and completes the options after parsing (data directory, listen address, reward
// table); returns an error text, empty when all is well.
std::string finishServerOptions(ServerOptions& options);

// Opens the chosen storage and writes to it once; throws StorageError, also when the disk of
// the SQLite database is (nearly) full. `bulk` for seeding.
std::unique_ptr<Storage> openStorage(const ServerOptions& options, bool bulk = false);

}  // namespace tw::server
