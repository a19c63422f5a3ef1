#include "core/operator_credentials.h"
#include "core/test_controller.h"
#include "tests/core/fake_clock.h"
#include "tests/core/fake_view.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>

namespace velmora::testing {
namespace {

// Drives the controller with random actions and keys in any order and any stage, checking after
// every step that no response is written outside 1..75, that Continue is never enabled without a
// rating for the pair on screen, and that a finished run holds 75 ratings.
class ModelRun {
public:
    explicit ModelRun(std::uint32_t seed) : rng_(seed), controller_(view_, credentials_, clock_) {
        controller_.Initialise();
    }

    // Returns false once the window has been closed (the program would end).
    bool step() {
        const int action = pick(0, 99);
        if (action < 3) {
            controller_.RevealSignIn();
            controller_.BtnEnterClick();
        } else if (action < 6) {
            controller_.BtnEnterClick();
        } else if (action < 7) {
            if (pick(0, 9) == 0) { // rare, so that runs get far enough to finish
                controller_.BtnExitClick();
            }
        } else if (action < 12) {
            controller_.bbStartClick();
        } else if (action < 42) {
            view_.pressScale(pick(1, 5));
            controller_.sbAnswerSelectClick();
        } else if (action < 45) {
            controller_.sbAnswerSelectClick();
        } else if (action < 65) {
            controller_.bbFinishClick();
        } else if (action < 85) {
            static constexpr int keys[] = {kKeyEnter, kKeyEnter, kKeyEnter, kKeyEnter, kKeyEnter,
                                           kKeyEnter, 9,         32,        65,        kKeyEscape};
            controller_.FormKeyDown(keys[pick(0, pick(0, 9) == 0 ? 9 : 8)]);
        } else if (action < 95) {
            static const char* texts[] = {"", " ", "x", "Иванов"};
            view_.texts[pick(0, 1) ? Element::EditUser : Element::EditPassword] = texts[pick(0, 3)];
        } else {
            view_.sex = pick(-1, 1);
        }
        clock_.advanceMs(pick(0, 5000));
        return !view_.closed;
    }

    void checkInvariants() const {
        const TestState& s = controller_.state();
        ASSERT_TRUE(s.Stage == 0 || s.Stage == 1 || s.Stage == 3 || s.Stage == 4) << s.Stage;
        ASSERT_GE(s.ItemNo, 0);
        ASSERT_LE(s.ItemNo, kItemPastLast);
        ASSERT_EQ(s.Responses[0].Answer, 0);
        ASSERT_EQ(s.Responses[0].ResponseTime, 0.0);
        for (int i = 1; i <= kItemCount; ++i) {
            ASSERT_GE(s.Responses[i].Answer, 0);
            ASSERT_LE(s.Responses[i].Answer, 5);
            ASSERT_GE(s.Responses[i].ResponseTime, 0.0);
            if (s.Stage == StageTest && i < s.ItemNo) {
                ASSERT_GE(s.Responses[i].Answer, 1) << "continued past item " << i;
            }
        }
        if (view_.finish) {
            ASSERT_EQ(s.Stage, StageTest);
            ASSERT_GE(s.ItemNo, 1);
            ASSERT_LE(s.ItemNo, kItemCount);
            ASSERT_GE(s.Responses[s.ItemNo].Answer, 1);
        }
        if (s.Stage == StageFinished) {
            ASSERT_EQ(s.ItemNo, kItemPastLast);
            for (int i = 1; i <= kItemCount; ++i) {
                ASSERT_GE(s.Responses[i].Answer, 1);
            }
            ASSERT_TRUE(controller_.score().has_value());
        } else {
            ASSERT_FALSE(controller_.score().has_value());
        }
        ASSERT_LE(view_.scaleSets, 1);
    }

    bool finished() const { return controller_.state().Stage == StageFinished; }

private:
    int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }

    std::mt19937 rng_;
    FixedCredentials credentials_;
    FakeView view_;
    FakeClock clock_;
    TestController controller_;
};

TEST(ModelTest, RandomSequencesKeepTheRunConsistent) {
    int finishedRuns = 0;
    for (std::uint32_t seed = 1; seed <= 500; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        ModelRun run(seed);
        for (int step = 0; step < 800; ++step) {
            const bool open = run.step();
            run.checkInvariants();
            if (::testing::Test::HasFatalFailure() || !open) {
                break;
            }
        }
        if (::testing::Test::HasFatalFailure()) {
            return;
        }
        finishedRuns += run.finished() ? 1 : 0;
    }
    // The sequences must actually reach the finish often enough to test it.
    EXPECT_GT(finishedRuns, 20);
    std::printf("%d of 500 random runs reached the finish\n", finishedRuns);
}

} // namespace
} // namespace velmora::testing
