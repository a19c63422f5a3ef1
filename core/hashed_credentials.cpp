#include "hashed_credentials.h"

#include <sodium.h>

#include <vector>

namespace velmora {

namespace {

bool sodiumReady() {
    static const bool ready = sodium_init() >= 0;
    return ready;
}

} // namespace

namespace {

bool isBase64(std::string_view s) {
    return !s.empty() && s.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
                                             "0123456789+/") == std::string_view::npos;
}

} // namespace

bool isPasswordHash(std::string_view hash) {
    // $argon2id$v=19$m=65536,t=2,p=1$<salt>$<hash>
    if (hash.size() >= crypto_pwhash_STRBYTES || hash.substr(0, 10) != "$argon2id$") {
        return false;
    }
    std::vector<std::string_view> fields;
    for (std::size_t start = 1;;) {
        const std::size_t end = hash.find('$', start);
        fields.push_back(hash.substr(start, end == std::string_view::npos ? end : end - start));
        if (end == std::string_view::npos) {
            break;
        }
        start = end + 1;
    }
    constexpr std::size_t kHashChars = 43; // 32 bytes, unpadded
    return fields.size() == 5 && fields[1].substr(0, 2) == "v=" && fields[2].substr(0, 2) == "m=" &&
           fields[2].find(",t=") != std::string_view::npos &&
           fields[2].find(",p=") != std::string_view::npos && isBase64(fields[3]) &&
           isBase64(fields[4]) && fields[4].size() >= kHashChars;
}

bool HashedCredentials::accepts(std::string_view user, std::string_view password) const {
    if (!sodiumReady() || !isPasswordHash(hash_)) {
        return false;
    }
    // The password is checked whatever the name, so a wrong name takes as long as a wrong
    // password.
    const bool passwordOk =
        crypto_pwhash_str_verify(hash_.c_str(), password.data(), password.size()) == 0;
    return passwordOk && user == user_;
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
