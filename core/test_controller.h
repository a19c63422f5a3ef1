#pragma once

#include "core/clock.h"
#include "core/operator_credentials.h"
#include "core/scoring.h"
#include "core/test_state.h"
#include "core/test_view.h"

#include <optional>

namespace velmora {

// Virtual key codes the key routing looks at.
constexpr int kKeyEnter = 13;
constexpr int kKeyEscape = 27;

// The one test run: sign-in, subject entry, the ready screen, 75 timed pairs and the finish.
// It changes the window only through TestView; every action runs to completion on the caller's
// thread. Actions that the window cannot deliver in the current state change nothing.
class TestController {
public:
    TestController(TestView& view, const OperatorCredentials& credentials, const Clock& clock);

    // Called while the main window is being created.
    void Initialise();
    // Shows the sign-in fields and the Enter and Exit buttons (the About box's OK does this
    // before it runs the Enter action).
    void RevealSignIn();

    void BtnEnterClick();
    void BtnExitClick();
    void bbStartClick();
    void sbAnswerSelectClick();
    void bbFinishClick();
    void FormKeyDown(int key);

    const TestState& state() const { return state_; }
    // Present once the finish has scored the answers.
    const std::optional<ScoreRecord>& score() const { return score_; }

private:
    void beginTest();
    void signIn();
    void showPair(int item);
    void markShown();
    void finish();

    TestView& view_;
    const OperatorCredentials& credentials_;
    const Clock& clock_;
    TestState state_;
    bool signInRevealed_ = false;
    std::optional<ScoreRecord> score_;
};

} // namespace velmora
