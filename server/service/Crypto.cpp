/*
 * Wraps libsodium for passwords, tokens and digests. Passwords go through the slow, salted
 * argon2id, while tokens and records get a fast unkeyed BLAKE2b, which is enough for tokens
 * because they hold 256 random bits.
 */
#include "service/Crypto.h"

#include <sodium.h>

#include <algorithm>
#include <array>

namespace tw::server::crypto {

namespace {

// hashPassword and needsRehash share these limits. After a change older hashes still verify, since
// each carries its own parameters, and login replaces them one by one.
constexpr unsigned long long kOpsLimit = 2;
constexpr std::size_t kMemLimit = 19u * 1024u * 1024u;

std::string toHex(const unsigned char* data, std::size_t n) {
    // sodium_bin2hex also writes a closing NUL, hence the extra byte that pop_back removes.
    std::string out(n * 2 + 1, '\0');
    sodium_bin2hex(out.data(), out.size(), data, n);
    out.pop_back();
    return out;
}

}  // namespace

bool init() { return sodium_init() >= 0; }

std::optional<std::string> hashPassword(std::string_view password) {
    std::array<char, crypto_pwhash_STRBYTES> out{};
    if (crypto_pwhash_str_alg(out.data(), password.data(), password.size(), kOpsLimit, kMemLimit,
                              crypto_pwhash_ALG_ARGON2ID13) != 0) {
        return std::nullopt;
    }
    // The text holds the random salt and the limits, so equal passwords give different hashes and
    // verifyPassword needs nothing else.
    return std::string(out.data());
}

bool verifyPassword(const std::string& hash, std::string_view password) {
    return crypto_pwhash_str_verify(hash.c_str(), password.data(), password.size()) == 0;
}

bool needsRehash(const std::string& hash) {
    return crypto_pwhash_str_needs_rehash(hash.c_str(), kOpsLimit, kMemLimit) != 0;
}

void verifyAgainstDummy(std::string_view password) {
    // Made once, on the first call, with the same limits as real hashes, so checking against it
    // costs the same.
    static const std::string dummy = hashPassword(randomAlnum(24)).value_or(std::string());
    if (!dummy.empty()) {
        [[maybe_unused]] bool ok = verifyPassword(dummy, password);
    }
}

std::string newSessionToken() {
    std::array<unsigned char, 32> raw{};
    randombytes_buf(raw.data(), raw.size());
    // 32 bytes need 43 characters; the length macro adds one for the NUL, which the resize below
    // cuts off.
    std::string out(sodium_base64_ENCODED_LEN(raw.size(), sodium_base64_VARIANT_URLSAFE_NO_PADDING), '\0');
    sodium_bin2base64(out.data(), out.size(), raw.data(), raw.size(),
                      sodium_base64_VARIANT_URLSAFE_NO_PADDING);
    out.resize(std::char_traits<char>::length(out.c_str()));
    return out;
}

std::string digestHex(std::string_view text, std::size_t bytes) {
    std::array<unsigned char, crypto_generichash_BYTES_MAX> out{};
    bytes = std::clamp<std::size_t>(bytes, crypto_generichash_BYTES_MIN, crypto_generichash_BYTES_MAX);
    crypto_generichash(out.data(), bytes, reinterpret_cast<const unsigned char*>(text.data()), text.size(),
                       nullptr, 0);
    return toHex(out.data(), bytes);
}

int64_t digest64(std::string_view text) {
    std::array<unsigned char, crypto_generichash_BYTES_MIN> out{};
    crypto_generichash(out.data(), out.size(), reinterpret_cast<const unsigned char*>(text.data()),
                       text.size(), nullptr, 0);
    uint64_t v = 0;
    // out[0] becomes the top byte, so a hash whose first byte is 0x80 or more gives a negative
    // number.
    for (std::size_t i = 0; i < 8; ++i) v = (v << 8) | out[i];
    return static_cast<int64_t>(v);
}

std::string tokenDigest(std::string_view token) { return digestHex(token); }

std::string randomAlnum(std::size_t n) {
    static constexpr char kChars[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::string out(n, '0');
    // sizeof counts the closing NUL, so 1 is taken off to leave 36 characters; randombytes_uniform
    // picks among them without modulo bias.
    for (char& c : out) c = kChars[randombytes_uniform(sizeof(kChars) - 1)];
    return out;
}

}  // namespace tw::server::crypto
