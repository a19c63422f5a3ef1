#include "tests/core/controller_fixture.h"

namespace velmora::testing {
namespace {

enum class Arrange { SignIn, SubjectFilled, Ready, PairUnrated, PairRated, Finished };
enum class Effect { Nothing, EnterAction, ExitAction, Continue };

struct KeyCase {
    const char* name;
    Arrange setup;
    int key;
    Effect effect;
};

void PrintTo(const KeyCase& c, std::ostream* os) {
    *os << c.name;
}

class KeyRoutingTest : public ControllerFixture, public ::testing::WithParamInterface<KeyCase> {
protected:
    void arrange(Arrange setup) {
        if (setup == Arrange::SignIn) {
            // Fields revealed, holding a name the default credentials refuse.
            controller_.RevealSignIn();
            view_.texts[Element::EditUser] = "operator";
            return;
        }
        aboutOk(); // stage 1
        view_.texts[Element::EditUser] = "7";
        view_.texts[Element::EditPassword] = "Сидоров С.С.";
        if (setup == Arrange::SubjectFilled) {
            return;
        }
        controller_.BtnEnterClick();
        if (setup == Arrange::Ready) {
            return;
        }
        controller_.bbStartClick();
        if (setup == Arrange::PairUnrated) {
            return;
        }
        press(2);
        if (setup == Arrange::PairRated) {
            return;
        }
        for (int i = 1; i <= kItemCount; ++i) {
            press(3);
            controller_.bbFinishClick();
        }
    }
};

TEST_P(KeyRoutingTest, RoutesByStageAndKey) {
    const auto& c = GetParam();
    arrange(c.setup);
    const TestState before = controller_.state();
    const int scaleSets = view_.scaleSets;
    view_.closed = false;

    controller_.FormKeyDown(c.key);
    const TestState& after = controller_.state();

    EXPECT_EQ(view_.closed, c.effect == Effect::ExitAction);
    switch (c.effect) {
    case Effect::EnterAction:
        // Both set-ups with an Enter effect move on: a refused sign-in stays put but clears
        // the password; a filled subject entry begins the test.
        if (c.setup == Arrange::SignIn) {
            EXPECT_EQ(after.Stage, StageSignIn);
            EXPECT_EQ(view_.focus, Element::EditPassword);
        } else {
            EXPECT_EQ(after.Stage, StageTest);
        }
        break;
    case Effect::Continue:
        EXPECT_EQ(after.ItemNo, before.ItemNo + 1);
        break;
    case Effect::Nothing:
    case Effect::ExitAction:
        EXPECT_EQ(after.Stage, before.Stage);
        EXPECT_EQ(after.ItemNo, before.ItemNo);
        EXPECT_EQ(view_.scaleSets, scaleSets);
        break;
    }
}

constexpr int kA = 'A';
constexpr int kSpace = ' ';
constexpr int kTab = 9;

INSTANTIATE_TEST_SUITE_P(
    Table, KeyRoutingTest,
    ::testing::Values(KeyCase{"SignInEnter", Arrange::SignIn, kKeyEnter, Effect::EnterAction},
                      KeyCase{"SignInEsc", Arrange::SignIn, kKeyEscape, Effect::ExitAction},
                      KeyCase{"SignInLetter", Arrange::SignIn, kA, Effect::Nothing},
                      KeyCase{"SubjectEnter", Arrange::SubjectFilled, kKeyEnter,
                              Effect::EnterAction},
                      KeyCase{"SubjectEsc", Arrange::SubjectFilled, kKeyEscape, Effect::ExitAction},
                      KeyCase{"SubjectTab", Arrange::SubjectFilled, kTab, Effect::Nothing},
                      KeyCase{"ReadyEnter", Arrange::Ready, kKeyEnter, Effect::Nothing},
                      KeyCase{"ReadyEsc", Arrange::Ready, kKeyEscape, Effect::Nothing},
                      KeyCase{"UnratedEnter", Arrange::PairUnrated, kKeyEnter, Effect::Nothing},
                      KeyCase{"RatedEnter", Arrange::PairRated, kKeyEnter, Effect::Continue},
                      KeyCase{"RatedEsc", Arrange::PairRated, kKeyEscape, Effect::Nothing},
                      KeyCase{"RatedSpace", Arrange::PairRated, kSpace, Effect::Nothing},
                      KeyCase{"FinishedEnter", Arrange::Finished, kKeyEnter, Effect::Nothing},
                      KeyCase{"FinishedEsc", Arrange::Finished, kKeyEscape, Effect::Nothing}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace velmora::testing
