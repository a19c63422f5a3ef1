/*
 * Checks an operator's name and password against a stored Argon2id hash string with libsodium, and
 * makes such strings. A sign-in goes from accepts to checkPassword, which has the string parsed
 * and its cost held against kMaxHashCost first, so a malformed or too costly hash is refused
 * before any hashing starts. The library is initialised on first use.
 */
#include "core/hashed_credentials.h"

#include <sodium.h>

#include <charconv>
#include <cstdlib>
#include <vector>

namespace velmora {

namespace {

bool sodiumReady() {
    // sodium_init returns 1 when the library was already initialised, so only a negative result is
    // a failure. The static keeps the first outcome for good.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

bool isBase64(std::string_view s) {
    return !s.empty() && s.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
                                             "0123456789+/") == std::string_view::npos;
}

// Empty parts are kept, so "a,,b" gives three and the callers' counts of fields are exact. The
// parts point into text and must not outlive it.
std::vector<std::string_view> split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    for (std::size_t start = 0;;) {
        const std::size_t end = text.find(separator, start);
        parts.push_back(text.substr(start, end == std::string_view::npos ? end : end - start));
        if (end == std::string_view::npos) {
            return parts;
        }
        start = end + 1;
    }
}

// "name=digits", at most ten digits, no sign or leading zero.
std::optional<std::uint64_t> parameter(std::string_view field, std::string_view name) {
    // The size test refuses "m=" with no digits and also guards the index that follows it.
    if (field.substr(0, name.size()) != name || field.size() <= name.size() + 1 ||
        field[name.size()] != '=') {
        return std::nullopt;
    }
    const std::string_view digits = field.substr(name.size() + 1);
    // Ten digits always fit in 64 bits, so the conversion cannot overflow. "0" passes, "07" does
    // not.
    if (digits.size() > 10 || (digits.size() > 1 && digits[0] == '0')) {
        return std::nullopt;
    }
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // from_chars stops at the first character that is not a digit, so "12x" is caught by the end
    // not being reached.
    if (error != std::errc() || end != digits.data() + digits.size()) {
        return std::nullopt;
    }
    return value;
}

} // namespace

std::optional<HashCost> passwordHashCost(std::string_view hash) {
    // $argon2id$v=19$m=65536,t=2,p=1$<salt>$<hash>
    if (hash.size() >= crypto_pwhash_STRBYTES || hash.substr(0, 1) != "$") {
        return std::nullopt;
    }
    // Dropping the leading "$" avoids an empty first field and leaves exactly five.
    const auto fields = split(hash.substr(1), '$');
    constexpr std::size_t kHashChars = 43; // 32 bytes, unpadded
    if (fields.size() != 5 || fields[0] != "argon2id" || fields[1] != "v=19" ||
        !isBase64(fields[3]) || !isBase64(fields[4]) || fields[4].size() < kHashChars) {
        return std::nullopt;
    }
    const auto costs = split(fields[2], ',');
    if (costs.size() != 3) {
        return std::nullopt;
    }
    const auto m = parameter(costs[0], "m");
    const auto t = parameter(costs[1], "t");
    const auto p = parameter(costs[2], "p");
    if (!m || !t || !p) {
        return std::nullopt;
    }
    return HashCost{*m, *t, *p};
}

HashProblem passwordHashProblem(std::string_view hash) {
    const auto cost = passwordHashCost(hash);
    if (!cost) {
        return HashProblem::NotArgon2id;
    }
    // Each limit is itself allowed: 262144 KiB passes, 262145 does not.
    if (cost->memoryKiB > kMaxHashCost.memoryKiB || cost->passes > kMaxHashCost.passes ||
        cost->lanes > kMaxHashCost.lanes) {
        return HashProblem::TooCostly;
    }
    return HashProblem::None;
}

PasswordCheck checkPassword(std::string_view hash, std::string_view password) {
    if (!sodiumReady() || !isPasswordHash(hash)) {
        return PasswordCheck::Mismatch;
    }
    // The library wants a zero-terminated string, which a string_view does not promise.
    const std::string terminated(hash);
    if (crypto_pwhash_str_verify(terminated.c_str(), password.data(), password.size()) == 0) {
        return PasswordCheck::Match;
    }
    // The library tells a mismatch and memory it could not get alike: whether the hash's
    // memory can be had now tells them apart.
    const std::size_t bytes = std::size_t(passwordHashCost(hash)->memoryKiB) * 1024;
    void* memory = std::malloc(bytes);
    std::free(memory);
    return memory != nullptr ? PasswordCheck::Mismatch : PasswordCheck::NoMemory;
}

bool HashedCredentials::accepts(std::string_view user, std::string_view password) const {
    // The password is checked whatever the name, so a wrong name takes as long as a wrong
    // password.
    const PasswordCheck check = checkPassword(hash_, password);
    // The callback is optional, and calling an empty std::function would throw.
    if (check == PasswordCheck::NoMemory && onNoMemory_) {
        onNoMemory_();
    }
    return check == PasswordCheck::Match && user == user_;
}

std::optional<std::string> hashPassword(std::string_view password) {
    if (!sodiumReady()) {
        return std::nullopt;
    }
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str_alg(
            out, password.data(), password.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
            crypto_pwhash_MEMLIMIT_INTERACTIVE, crypto_pwhash_ALG_ARGON2ID13) != 0) {
        return std::nullopt;
    }
    return std::string(out);
}

} // namespace velmora
