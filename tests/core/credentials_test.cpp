#include "hashed_credentials.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

struct CredentialCase {
    const char* name;
    const char* user;
    const char* password;
    bool accepted;
};

void PrintTo(const CredentialCase& c, std::ostream* os) {
    *os << c.name;
}

class HashedCredentialsTest : public ::testing::TestWithParam<CredentialCase> {
protected:
    static void SetUpTestSuite() { hash_ = new std::string(*hashPassword("Пароль-1")); }
    static void TearDownTestSuite() { delete hash_; }
    static std::string* hash_;
};

std::string* HashedCredentialsTest::hash_ = nullptr;

TEST_P(HashedCredentialsTest, ComparesNameExactlyAndVerifiesPassword) {
    const HashedCredentials credentials("оператор", *hash_);
    EXPECT_EQ(credentials.accepts(GetParam().user, GetParam().password), GetParam().accepted);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HashedCredentialsTest,
    ::testing::Values(CredentialCase{"Right", "оператор", "Пароль-1", true},
                      CredentialCase{"WrongPassword", "оператор", "Пароль-2", false},
                      CredentialCase{"WrongName", "operator", "Пароль-1", false},
                      CredentialCase{"NameCaseChanged", "Оператор", "Пароль-1", false},
                      CredentialCase{"PasswordCaseChanged", "оператор", "пароль-1", false},
                      CredentialCase{"TrailingSpace", "оператор", "Пароль-1 ", false},
                      CredentialCase{"NameTrailingSpace", "оператор ", "Пароль-1", false},
                      CredentialCase{"Space", " ", " ", false},
                      CredentialCase{"BothEmpty", "", "", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PasswordHashTest, HashesAreSaltedArgon2idStrings) {
    const auto first = hashPassword("secret");
    const auto second = hashPassword("secret");
    ASSERT_TRUE(first && second);
    EXPECT_TRUE(isPasswordHash(*first));
    EXPECT_EQ(first->rfind("$argon2id$", 0), 0u);
    EXPECT_NE(*first, *second);
    EXPECT_EQ(first->find("secret"), std::string::npos);
}

TEST(PasswordHashTest, MalformedHashesRefuseEverySignIn) {
    const auto good = *hashPassword("");
    for (const std::string& notAHash :
         {std::string(), std::string("secret"), std::string("$argon2i$v=19$m=65536,t=2,p=1$x$y"),
          std::string("$argon2id$"), good + std::string(200, 'x')}) {
        EXPECT_FALSE(isPasswordHash(notAHash)) << notAHash;
    }
    for (const std::string& bad : {std::string("secret"), good.substr(0, 30),
                                   good.substr(0, good.size() - 1), std::string("$argon2id$")}) {
        EXPECT_FALSE(HashedCredentials("", bad).accepts("", "")) << bad;
    }
    EXPECT_TRUE(HashedCredentials("", good).accepts("", ""));
    EXPECT_FALSE(RefusingCredentials().accepts("", ""));
}

} // namespace
} // namespace velmora
