#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Password hashes and session tokens over libsodium.
namespace tw::server::crypto {

// Once before any other call; false when libsodium cannot start.
bool init();

// argon2id at 19 MiB memory and 2 passes, the OWASP minimum; nullopt when out of memory.
std::optional<std::string> hashPassword(std::string_view password);
bool verifyPassword(const std::string& hash, std::string_view password);
bool needsRehash(const std::string& hash);
// Spends the time of one verification, so an unknown name answers as slowly as a wrong password.
void verifyAgainstDummy(std::string_view password);

// 32 random bytes as 43 characters of URL-safe base64: the bearer token handed to a client.
std::string newSessionToken();
// What storage keeps of a token: its BLAKE2b-256 in hex, so a copy of the database opens no session.
std::string tokenDigest(std::string_view token);
// BLAKE2b in hex of any text, `bytes` long (16 to 64): record digests for idempotent uploads.
std::string digestHex(std::string_view text, std::size_t bytes = 32);
// The first 64 bits of the BLAKE2b of a text, as a signed integer: a compact key.
int64_t digest64(std::string_view text);
// n random lower-case letters and digits.
std::string randomAlnum(std::size_t n);

}  // namespace tw::server::crypto
