/*
 * Gives a test its own PostgreSQL 15 server by copying a prepared data directory instead of
 * running initdb each time. start() checks for the tools, has ensureTemplate() make the shared
 * template under a file lock, copies it into a new directory under /tmp and starts it with pg_ctl;
 * the destructor stops the server and deletes that directory. PostgreSQL tools go through runPg(),
 * which drops from root to the postgres user, so a directory they write to is first handed over
 * with giveToPostgres(). Failures come back as a null pointer with the reason in whyNot.
 */
#include "server/PgCluster.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "server/ServerProcess.h"

namespace tw::test {

namespace fs = std::filesystem;

namespace {

const char* kBin = "/usr/lib/postgresql/15/bin";

// Runs a PostgreSQL tool, as the postgres user when we are root.
int runPg(std::vector<std::string> argv, const std::string& log) {
    // The "--" ends runuser's own options, so "-D" and the like reach the PostgreSQL tool.
    if (geteuid() == 0) {
        argv.insert(argv.begin(), {"/usr/sbin/runuser", "-u", "postgres", "--"});
    }
    return runCommand(argv, log);
}

// Changes the owner of path alone, not of its contents. That suffices for a copied cluster,
// because cp -a run as root keeps the postgres owner of the files inside.
bool giveToPostgres(const std::string& path) {
    if (geteuid() != 0) return true;
    const passwd* pw = getpwnam("postgres");
    return pw != nullptr && chown(path.c_str(), pw->pw_uid, pw->pw_gid) == 0;
}

std::string readFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The initdb result every test copies; made once per machine, guarded by a file lock because
// ctest runs tests in parallel processes.
bool ensureTemplate(const fs::path& tmpl, std::string& whyNot) {
    const std::string lockPath = tmpl.string() + ".lock";
    int lock = open(lockPath.c_str(), O_RDWR | O_CREAT, 0644);
    if (lock < 0 || flock(lock, LOCK_EX) != 0) {
        whyNot = "cannot lock " + lockPath;
        if (lock >= 0) close(lock);
        return false;
    }
    // Looked at only under the lock: a process that waited while another ran initdb finds the
    // template finished and skips the work.
    bool ok = fs::exists(tmpl / "data" / "PG_VERSION");
    if (!ok) {
        std::error_code ec;
        fs::remove_all(tmpl, ec);
        fs::create_directories(tmpl, ec);
        const std::string log = (tmpl / "initdb.log").string();
        if (!giveToPostgres(tmpl.string())) {
            whyNot = "no postgres user to run PostgreSQL as";
        } else if (runPg({std::string(kBin) + "/initdb", "-D", (tmpl / "data").string(), "-U", "twinline",
                          "-A", "trust", "-E", "UTF8", "--locale=C", "--no-sync"},
                         log) != 0) {
            whyNot = "initdb failed: " + readFile(log);
        } else {
            ok = true;
        }
    }
    flock(lock, LOCK_UN);
    close(lock);
    return ok;
}

}  // namespace

std::unique_ptr<PgCluster> PgCluster::start(std::string& whyNot) {
    if (!fs::exists(std::string(kBin) + "/pg_ctl")) {
        whyNot = std::string("PostgreSQL 15 is not installed (no ") + kBin + "/pg_ctl)";
        return nullptr;
    }
    if (geteuid() == 0 && getpwnam("postgres") == nullptr) {
        whyNot = "running as root and there is no postgres user to run PostgreSQL as";
        return nullptr;
    }
    const fs::path tmpl = fs::temp_directory_path() / ("twinline-pg-template-" + std::to_string(geteuid()));
    if (!ensureTemplate(tmpl, whyNot)) return nullptr;

    std::unique_ptr<PgCluster> pg(new PgCluster());
    char name[] = "/tmp/twpg-XXXXXX";
    if (mkdtemp(name) == nullptr) {
        whyNot = "cannot make a temporary directory";
        return nullptr;
    }
    // Set before the first step that can fail, so that an early return lets the destructor remove
    // the directory; _running is still false then and pg_ctl stop is not tried.
    pg->_dir = name;
    const std::string log = pg->_dir + "/setup.log";
    if (runCommand({"/bin/cp", "-a", (tmpl / "data").string(), pg->_dir + "/data"}, log) != 0 ||
        !giveToPostgres(pg->_dir)) {
        whyNot = "cannot copy the cluster: " + readFile(log);
        return nullptr;
    }
    // Empty listen_addresses turns TCP off. The port then only names the socket file, so clusters
    // running in parallel can all use 5432 in their own directories.
    const std::string opts = "-c listen_addresses='' -c unix_socket_directories='" + pg->_dir +
                             "' -c fsync=off -c max_connections=100 -c shared_buffers=16MB -p 5432";
    if (runPg({std::string(kBin) + "/pg_ctl", "-D", pg->_dir + "/data", "-l", pg->_dir + "/postgres.log",
               "-w", "-t", "30", "-o", opts, "start"},
              log) != 0) {
        whyNot = "pg_ctl start failed: " + readFile(log) + readFile(pg->_dir + "/postgres.log");
        return nullptr;
    }
    pg->_running = true;
    return pg;
}

PgCluster::~PgCluster() {
    if (_running) {
        runPg({std::string(kBin) + "/pg_ctl", "-D", _dir + "/data", "-m", "immediate", "-w", "stop"},
              _dir + "/setup.log");
    }
    if (!_dir.empty()) {
        std::error_code ec;
        fs::remove_all(_dir, ec);
    }
}

std::string PgCluster::conninfo() const {
    // libpq takes a host that begins with a slash as a socket directory.
    return "host=" + _dir + " port=5432 user=twinline dbname=postgres";
}

}  // namespace tw::test
