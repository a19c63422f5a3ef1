#include "tests/core/controller_fixture.h"

namespace velmora::testing {
namespace {

struct SignInCase {
    const char* name;
    const char* configuredUser;
    const char* configuredPassword;
    const char* typedUser;
    const char* typedPassword;
    bool accepted;
};

void PrintTo(const SignInCase& c, std::ostream* os) {
    *os << c.name;
}

class SignInTest : public ControllerFixture, public ::testing::WithParamInterface<SignInCase> {
protected:
    SignInTest()
        : ControllerFixture(
              FixedCredentials(GetParam().configuredUser, GetParam().configuredPassword)) {}
};

TEST_P(SignInTest, AcceptsOnlyTheExactCredentials) {
    const auto& c = GetParam();
    controller_.RevealSignIn();
    view_.texts[Element::EditUser] = c.typedUser;
    view_.texts[Element::EditPassword] = c.typedPassword;
    controller_.FormKeyDown(kKeyEnter);
    if (c.accepted) {
        EXPECT_EQ(controller_.state().Stage, StageSubjectEntry);
        EXPECT_TRUE(view_.texts[Element::EditUser].empty());
        EXPECT_TRUE(view_.russian);
    } else {
        EXPECT_EQ(controller_.state().Stage, StageSignIn);
        EXPECT_FALSE(controller_.state().SubjectEntry);
        EXPECT_EQ(view_.texts[Element::EditUser], c.typedUser); // kept
        EXPECT_TRUE(view_.texts[Element::EditPassword].empty());
        EXPECT_EQ(view_.focus, Element::EditPassword);
        EXPECT_FALSE(view_.russian);
        EXPECT_FALSE(view_.isVisible(Element::gbSex));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SignInTest,
    ::testing::Values(
        SignInCase{"DefaultEmpty", "", "", "", "", true},
        SignInCase{"DefaultSpaceUser", "", "", " ", "", false},
        SignInCase{"DefaultSpacePassword", "", "", "", " ", false},
        SignInCase{"DefaultAnyText", "", "", "admin", "admin", false},
        SignInCase{"ConfiguredRight", "оператор", "Пароль-1", "оператор", "Пароль-1", true},
        SignInCase{"ConfiguredWrongPassword", "оператор", "Пароль-1", "оператор", "Пароль-2",
                   false},
        SignInCase{"ConfiguredCaseChanged", "оператор", "Пароль-1", "Оператор", "Пароль-1", false},
        SignInCase{"ConfiguredTrailingSpace", "оператор", "Пароль-1", "оператор", "Пароль-1 ",
                   false},
        SignInCase{"ConfiguredBothEmpty", "оператор", "Пароль-1", "", "", false}),
    [](const auto& info) { return std::string(info.param.name); });

struct SubjectCase {
    const char* name;
    const char* code;
    const char* fullName;
    bool begins;
};

void PrintTo(const SubjectCase& c, std::ostream* os) {
    *os << c.name;
}

class SubjectEntryTest : public ControllerFixture,
                         public ::testing::WithParamInterface<SubjectCase> {};

TEST_P(SubjectEntryTest, BeginsOnlyWithBothFieldsNonEmpty) {
    const auto& c = GetParam();
    aboutOk();
    view_.focus = Element::cbSex;
    enterSubject(c.code, c.fullName);
    if (c.begins) {
        EXPECT_EQ(controller_.state().Stage, StageTest);
        EXPECT_EQ(controller_.state().ItemNo, 0);
    } else {
        EXPECT_EQ(controller_.state().Stage, StageSubjectEntry);
        EXPECT_EQ(view_.focus, Element::EditPassword);
        EXPECT_EQ(view_.scaleSets, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, SubjectEntryTest,
                         ::testing::Values(SubjectCase{"BothGiven", "17", "Петров П.П.", true},
                                           SubjectCase{"SpacesCount", " ", " ", true},
                                           SubjectCase{"NameEmpty", "17", "", false},
                                           SubjectCase{"CodeEmpty", "", "Петров П.П.", false},
                                           SubjectCase{"BothEmpty", "", "", false}),
                         [](const auto& info) { return std::string(info.param.name); });

using EnterBeforeRevealTest = ControllerFixture;

TEST_F(EnterBeforeRevealTest, EnterBeforeTheAboutBoxDoesNothing) {
    const std::size_t before = view_.log.size();
    controller_.FormKeyDown(kKeyEnter);
    controller_.BtnEnterClick();
    EXPECT_EQ(view_.log.size(), before);
    EXPECT_EQ(controller_.state().Stage, StageSignIn);
    // The About box then leads to subject entry with the sex group shown.
    aboutOk();
    EXPECT_EQ(controller_.state().Stage, StageSubjectEntry);
    EXPECT_TRUE(view_.isVisible(Element::gbSex));
}

} // namespace
} // namespace velmora::testing
