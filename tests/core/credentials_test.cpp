#include "core/hashed_credentials.h"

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

struct HashCase {
    const char* name;
    const char* from; // replaced in a hash that hashPassword wrote
    const char* to;
    HashProblem problem;
};

void PrintTo(const HashCase& c, std::ostream* os) {
    *os << c.name;
}

class HashCostTest : public ::testing::TestWithParam<HashCase> {};

// A hash asking for more than a sign-in can afford is refused without being computed: a pass
// count of four billion would otherwise hold the window for good.
TEST_P(HashCostTest, CostParametersAreBounded) {
    std::string hash = *hashPassword("pw");
    const auto at = hash.find(GetParam().from);
    ASSERT_NE(at, std::string::npos);
    hash.replace(at, std::string(GetParam().from).size(), GetParam().to);
    EXPECT_EQ(passwordHashProblem(hash), GetParam().problem) << hash;
    if (GetParam().problem != HashProblem::None) {
        EXPECT_FALSE(HashedCredentials("", hash).accepts("", "pw"));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HashCostTest,
    ::testing::Values(
        HashCase{"AsWritten", "$argon2id$", "$argon2id$", HashProblem::None},
        HashCase{"MemoryAtTheBound", "m=65536", "m=262144", HashProblem::None},
        HashCase{"MemoryPast", "m=65536", "m=262145", HashProblem::TooCostly},
        HashCase{"MemoryFarPast", "m=65536", "m=4194304", HashProblem::TooCostly},
        HashCase{"PassesAtTheBound", "t=2", "t=8", HashProblem::None},
        HashCase{"PassesPast", "t=2", "t=9", HashProblem::TooCostly},
        HashCase{"PassesFarPast", "t=2", "t=4294967295", HashProblem::TooCostly},
        HashCase{"LanesPast", "p=1", "p=2", HashProblem::TooCostly},
        HashCase{"LanesFarPast", "p=1", "p=16777215", HashProblem::TooCostly},
        HashCase{"PassesOverflowing", "t=2", "t=18446744073709551617", HashProblem::NotArgon2id},
        HashCase{"LeadingZero", "t=2", "t=02", HashProblem::NotArgon2id},
        HashCase{"SignedPasses", "t=2", "t=+2", HashProblem::NotArgon2id},
        HashCase{"NoPasses", "t=2,", "", HashProblem::NotArgon2id},
        HashCase{"ParametersReordered", "m=65536,t=2", "t=2,m=65536", HashProblem::NotArgon2id},
        HashCase{"OtherVersion", "v=19", "v=16", HashProblem::NotArgon2id},
        HashCase{"Argon2i", "$argon2id$", "$argon2i$", HashProblem::NotArgon2id}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PasswordHashTest, WhatIsWrittenIsWellInsideTheBound) {
    const auto cost = passwordHashCost(*hashPassword("pw"));
    ASSERT_TRUE(cost);
    EXPECT_LE(cost->memoryKiB * 4, kMaxHashCost.memoryKiB);
    EXPECT_LE(cost->passes * 4, kMaxHashCost.passes);
    EXPECT_EQ(cost->lanes, 1u);
}

} // namespace
} // namespace velmora
