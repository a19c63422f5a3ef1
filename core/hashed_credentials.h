#pragma once

#include "operator_credentials.h"

#include <optional>
#include <string>

namespace velmora {

// Credentials as configured: a user name compared exactly, and a password checked against an
// Argon2id hash string. The password itself is never held.
class HashedCredentials final : public OperatorCredentials {
public:
    HashedCredentials(std::string user, std::string passwordHash)
        : user_(std::move(user)), hash_(std::move(passwordHash)) {}
    bool accepts(std::string_view user, std::string_view password) const override;

private:
    std::string user_;
    std::string hash_;
};

// What a setting that is present but cannot be trusted allows: nothing.
class RefusingCredentials final : public OperatorCredentials {
public:
    bool accepts(std::string_view, std::string_view) const override { return false; }
};

// Whether a text is an Argon2id hash string of the form the hashing below produces.
bool isPasswordHash(std::string_view hash);

// An Argon2id hash string of the password with interactive limits; nullopt when the library
// cannot provide one (out of memory).
std::optional<std::string> hashPassword(std::string_view password);

} // namespace velmora
