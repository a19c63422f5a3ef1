#pragma once

#include "core/operator_credentials.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace velmora {

// Credentials as configured: a user name compared exactly, and a password checked against an
// Argon2id hash string. The password itself is never held. A check that cannot get the memory
// the hash asks for refuses like a wrong password, and tells onNoMemory.
class HashedCredentials final : public OperatorCredentials {
public:
    HashedCredentials(std::string user, std::string passwordHash,
                      std::function<void()> onNoMemory = {})
        : user_(std::move(user)), hash_(std::move(passwordHash)),
          onNoMemory_(std::move(onNoMemory)) {}
    bool accepts(std::string_view user, std::string_view password) const override;

private:
    std::string user_;
    std::string hash_;
    std::function<void()> onNoMemory_;
};

// What a setting that is present but cannot be trusted allows: nothing.
class RefusingCredentials final : public OperatorCredentials {
public:
    bool accepts(std::string_view, std::string_view) const override { return false; }
};

// The cost parameters of an Argon2id hash string.
struct HashCost {
    std::uint64_t memoryKiB = 0;
    std::uint64_t passes = 0;
    std::uint64_t lanes = 0;
};

// The most a stored hash may ask for. A check runs on the window's thread at sign-in, so a hash
// asking for more would freeze the window; hashPassword writes a quarter of these (one lane).
inline constexpr HashCost kMaxHashCost{262144, 8, 1};

enum class HashProblem {
    None,
    NotArgon2id, // not an Argon2id hash string of the form hashPassword writes
    TooCostly,   // well-formed, but asks for more than kMaxHashCost
};

// The cost parameters of a well-formed Argon2id hash string; nullopt when it is not one.
std::optional<HashCost> passwordHashCost(std::string_view hash);
HashProblem passwordHashProblem(std::string_view hash);
// Whether a hash is usable for sign-in: well-formed and within kMaxHashCost.
inline bool isPasswordHash(std::string_view hash) {
    return passwordHashProblem(hash) == HashProblem::None;
}

enum class PasswordCheck {
    Match,
    Mismatch,
    NoMemory, // the memory the hash asks for could not be had: the password is not known
};
// Checks a password against a usable hash string (isPasswordHash).
PasswordCheck checkPassword(std::string_view hash, std::string_view password);

// An Argon2id hash string of the password with interactive limits; nullopt when the library
// cannot provide one (out of memory).
std::optional<std::string> hashPassword(std::string_view password);

} // namespace velmora
