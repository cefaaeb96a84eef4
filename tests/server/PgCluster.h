#pragma once
#include <memory>
#include <string>

namespace tw::test {

// A private PostgreSQL server for one test: copied from a cluster made once with initdb, started
// with pg_ctl on a Unix socket in its own temporary directory, stopped and removed at the end.
// As root it runs as the postgres user (PostgreSQL refuses root).
class PgCluster {
public:
    // nullptr when PostgreSQL cannot run here; whyNot then says why.
    static std::unique_ptr<PgCluster> start(std::string& whyNot);
    PgCluster(const PgCluster&) = delete;
    PgCluster& operator=(const PgCluster&) = delete;
    ~PgCluster();

    // libpq connection string of the cluster's "postgres" database.
    std::string conninfo() const;
    const std::string& dir() const { return _dir; }

private:
    PgCluster() = default;
    std::string _dir;
    bool _running = false;
};

}  // namespace tw::test
