#pragma once
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <unordered_map>

namespace tw::server {

// How many password attempts the server lets through to the hash.
struct LoginLimits {
    int perAccountAddress = 10;  // for one account from one address, in a minute
    int perAddress = 100;        // from one address over all accounts, in a minute
    int perAccount = 100;        // for one account from everywhere, in accountWindowSeconds
    int64_t accountWindowSeconds = 15 * 60;
    int registrationsPerAddress = 20;  // in an hour
};

// What the ledger holds about one login attempt's account and address, before it is counted.
// Only failures since the account's last success count for the account, and only those since its
// last success from this address for the pair.
struct LoginCounts {
    int64_t pairMinute = 0;     // this account from this address, last minute
    int64_t pairWindow = 0;     // this account from this address, within the account window
    int64_t account = 0;        // this account from everywhere, within the account window
    int64_t addressMinute = 0;  // this address over all accounts, last minute
};

// The rule against lockouts. Past half the account's budget, an address that has used its own
// minute's share on the account within the window is refused: so one address can never spend the
// account's whole budget, and only many addresses together reach the ceiling, where only a device
// holding a session of the account still gets through.
bool admitsLogin(const LoginCounts& counts, const LoginLimits& limits, bool ownersDevice);

// Counts password attempts where every server process sees them. An attempt is counted when it
// is let through to the hash; a success gives its slot back and ends the account's run of
// failures. Safe to call from many threads at once.
class AttemptLedger {
public:
    virtual ~AttemptLedger() = default;
    // The attempt's id when the limits let it through (it is counted from now on), else 0.
    virtual int64_t admitLogin(const std::string& nameKey, const std::string& address, bool ownersDevice,
                               int64_t nowMicros) = 0;
    // The attempt never reached the hash: it no longer counts.
    virtual void release(int64_t attempt, const std::string& nameKey, const std::string& address) = 0;
    // The password was right: the attempt no longer counts, nor do the account's earlier
    // failures towards its own limit, nor those from this address towards the account's limit
    // per address. Other addresses' failures still count for them, and every failure still
    // counts for its address over all accounts.
    virtual void succeeded(int64_t attempt, const std::string& nameKey, const std::string& address) = 0;
    // A registration from this address, counted when let through; false past the limit.
    virtual bool admitRegistration(const std::string& address, int64_t nowMicros) = 0;
};

// In this process only: for storage that one process owns (SQLite).
class MemoryAttemptLedger final : public AttemptLedger {
public:
    explicit MemoryAttemptLedger(LoginLimits limits) : _limits(limits) {}

    int64_t admitLogin(const std::string& nameKey, const std::string& address, bool ownersDevice,
                       int64_t nowMicros) override;
    void release(int64_t attempt, const std::string& nameKey, const std::string& address) override;
    void succeeded(int64_t attempt, const std::string& nameKey, const std::string& address) override;
    bool admitRegistration(const std::string& address, int64_t nowMicros) override;

private:
    struct Attempt {
        int64_t id = 0;
        int64_t at = 0;
        std::string address;
        bool forAccount = true;
        bool forPair = true;
    };
    void _forget(int64_t attempt, const std::string& nameKey, const std::string& address);
    void _sweep(int64_t nowMicros);

    const LoginLimits _limits;
    std::mutex _mutex;
    int64_t _nextId = 1;
    std::unordered_map<std::string, std::deque<Attempt>> _byName;     // within the account window
    std::unordered_map<std::string, std::deque<Attempt>> _byAddress;  // within a minute
    std::unordered_map<std::string, std::deque<int64_t>> _registrations;
    std::size_t _sweepAt = 4096;
};

}  // namespace tw::server
