#pragma once

#include <string>
#include <string_view>

namespace velmora {

// Answers whether a user name and password may sign in.
class OperatorCredentials {
public:
    virtual ~OperatorCredentials() = default;
    virtual bool accepts(std::string_view user, std::string_view password) const = 0;
};

// Credentials held as plain values, compared exactly: case-sensitive, nothing trimmed. The
// default-constructed one accepts only two empty fields.
class FixedCredentials final : public OperatorCredentials {
public:
    FixedCredentials() = default;
    FixedCredentials(std::string user, std::string password)
        : user_(std::move(user)), password_(std::move(password)) {}
    bool accepts(std::string_view user, std::string_view password) const override {
        return user == user_ && password == password_;
    }

private:
    std::string user_;
    std::string password_;
};

} // namespace velmora
