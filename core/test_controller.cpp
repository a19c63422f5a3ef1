/*
 * Runs the test as a state machine in which Stage and ItemNo decide what each click or key may do.
 * Sign-in and subject entry share one pair of text boxes and one Enter action, told apart by
 * SubjectEntry. Once the test begins, Start shows item 1, a scale press stores an answer and
 * enables Continue, and Continue stores the time and moves on. Continuing from the last item ends
 * the run and scores the answers.
 */
#include "core/test_controller.h"

#include "core/messages.h"
#include "core/resource.h"

namespace velmora {

TestController::TestController(TestView& view, const OperatorCredentials& credentials,
                               const Clock& clock)
    : view_(view), credentials_(credentials), clock_(clock) {}

// Sex index 0 is not kSexIndexWoman, so the men's norms apply unless the box is changed before the
// finish.
void TestController::Initialise() {
    state_.SubjectEntry = false;
    view_.bringPasswordScreenToFront();
    view_.setSexIndex(0);
}

// Until this sets signInRevealed_, BtnEnterClick ignores the Enter action during sign-in.
void TestController::RevealSignIn() {
    view_.setVisible(Element::GroupBoxUser, true);
    view_.setVisible(Element::GroupBoxPasswrd, true);
    view_.setVisible(Element::BtnExit, true);
    view_.setVisible(Element::BtnEnter, true);
    signInRevealed_ = true;
}

void TestController::BtnEnterClick() {
    // Once the test has begun there is nothing left to enter.
    if (state_.Stage == StageTest || state_.Stage == StageFinished) {
        return;
    }
    // Before the About box has revealed the sign-in fields nothing has been entered yet.
    if (state_.Stage == StageSignIn && !signInRevealed_) {
        return;
    }
    // While SubjectEntry is false the two boxes hold the operator's credentials; afterwards they
    // hold the subject's code and name.
    if (!state_.SubjectEntry) {
        signIn();
        return;
    }
    if (!view_.text(Element::EditUser).empty() && !view_.text(Element::EditPassword).empty()) {
        beginTest();
    } else {
        view_.setFocus(Element::EditPassword);
    }
}

void TestController::signIn() {
    // A refusal clears only the password and leaves Stage alone, so the operator can try again
    // with the user name still in place.
    if (!credentials_.accepts(view_.text(Element::EditUser), view_.text(Element::EditPassword))) {
        view_.clearText(Element::EditPassword);
        view_.setFocus(Element::EditPassword);
        return;
    }
    view_.switchToRussianLayout();
    state_.SubjectEntry = true;
    view_.disablePasswordMask();
    // The boxes are reused for the subject's details, so the credentials must not stay in them.
    view_.clearText(Element::EditPassword);
    view_.clearText(Element::EditUser);
    state_.Stage = StageSubjectEntry;
    view_.setFocus(Element::EditUser);
    view_.setVisible(Element::gbSex, true);
    view_.setText(Element::GroupBoxUser, Messages::CodeCaption);
    view_.setText(Element::GroupBoxPasswrd, Messages::NameCaption);
}

// Item 0 is the ready screen. ScaleButtonsCreated is set only after the buttons are made, because
// sbAnswerSelectClick relies on it before asking for their state.
void TestController::beginTest() {
    state_.ItemNo = 0;
    state_.Stage = StageTest;
    showPair(0);
    view_.sendPasswordScreenToBack();
    view_.setStatusText(StatusPanel::Progress, "");
    view_.setStatusText(StatusPanel::Hint, Messages::StartHint);
    view_.createScaleButtons();
    state_.ScaleButtonsCreated = true;
}

void TestController::BtnExitClick() {
    view_.closeWindow();
}

void TestController::bbStartClick() {
    // Start works once: ItemNo is 1 afterwards, so a second click cannot wipe answers already
    // given.
    if (state_.Stage != StageTest || state_.ItemNo != 0) {
        return;
    }
    view_.setVisible(Element::bbStart, false);
    // A trial press on the ready screen must not carry over to item 1.
    view_.clearScale();
    state_.ItemNo = 1;
    state_.Responses.clear();
    view_.setStatusText(StatusPanel::Progress, Messages::progress(1));
    showPair(1);
    view_.setStatusText(StatusPanel::Hint, Messages::RateHint);
    // Timing starts after the pair and hint are set, so that work is not counted in the response
    // time.
    markShown();
}

void TestController::sbAnswerSelectClick() {
    if (!state_.ScaleButtonsCreated) {
        return;
    }
    int chosen = 0;
    // Every button is recoloured, which turns the previous choice black again. If several report
    // being down, the highest number wins; if none does, chosen stays 0.
    for (int n = 1; n <= kScaleButtonCount; ++n) {
        if (view_.scaleButtonDown(n)) {
            view_.setScaleCaptionColour(n, kRed);
            chosen = n;
        } else {
            view_.setScaleCaptionColour(n, kBlack);
        }
    }
    // On the ready screen a press is only a trial.
    if (state_.ItemNo == 0) {
        return;
    }
    if (state_.Stage != StageTest || state_.ItemNo > kItemCount || chosen == 0) {
        return;
    }
    // The scale is reversed: button 1 stores 5, button 2 stores 4 and button 5 stores 1. The
    // result is never 0, which means unanswered. Another press before Continue overwrites the
    // answer.
    state_.Responses[state_.ItemNo].Answer = kScaleButtonCount + 1 - chosen;
    view_.setFinishEnabled(true);
    view_.setStatusText(StatusPanel::Progress, Messages::progress(state_.ItemNo));
    view_.setStatusText(StatusPanel::Hint, Messages::NextHint);
}

void TestController::bbFinishClick() {
    // The range of ItemNo is tested before it is used as an index, since Responses throws on an
    // index past 75.
    if (state_.Stage != StageTest || state_.ItemNo < 1 || state_.ItemNo > kItemCount ||
        state_.Responses[state_.ItemNo].Answer == 0 || !view_.finishEnabled()) {
        return;
    }
    // The time runs until Continue, not until the scale press, so changing an answer lengthens it.
    // 2,500,000,000 ns is stored as 2.5.
    const std::int64_t elapsedNs = clock_.monotonicNs() - state_.ItemShownAtNs;
    state_.Responses[state_.ItemNo].ResponseTime = static_cast<double>(elapsedNs) / 1e9;
    state_.ItemNo += 1;
    // Continue stays disabled until the next item is rated, which also stops the Enter key from
    // skipping it.
    view_.setFinishEnabled(false);
    // Continuing from item 75 makes ItemNo 76, which has no pair to show.
    if (state_.ItemNo != kItemPastLast) {
        view_.setStatusText(StatusPanel::Progress, Messages::progress(state_.ItemNo));
        view_.setStatusText(StatusPanel::Hint, Messages::RateHint);
        showPair(state_.ItemNo);
        view_.clearScale();
        markShown();
    } else {
        finish();
    }
}

void TestController::finish() {
    view_.playFinishSound();
    state_.Stage = StageFinished;
    view_.moveMouse(0, 0);
    view_.setVisible(Element::gbQuestions, false);
    view_.setVisible(Element::bbFinish, false);
    view_.setVisible(Element::sbShotInstr, false);
    view_.clearInstruction();
    view_.setInstructionFont(32, true, kBlue);
    view_.centreInstruction();
    view_.appendInstructionLine("");
    view_.appendInstructionLine("");
    view_.appendInstructionLine(Messages::ClosingLine1);
    view_.appendInstructionLine(Messages::ClosingLine2);
    // The sex is read from the box only now, so the box must keep its selection until the end of
    // the test.
    score_ = ScoreTest(state_.Responses, view_.sexIndex());
}

// Enter means sign-in or subject entry in the first two stages and Continue during the test.
// Escape acts only in those first two stages, and a finished run ignores both keys.
void TestController::FormKeyDown(int key) {
    switch (state_.Stage) {
    case StageSignIn:
    case StageSubjectEntry:
        if (key == kKeyEnter) {
            BtnEnterClick();
        } else if (key == kKeyEscape) {
            BtnExitClick();
        }
        break;
    case StageTest:
        if (key == kKeyEnter && view_.finishEnabled()) {
            bbFinishClick();
        }
        break;
    default:
        break;
    }
}

// Takes 0 to 75, where 0 is the placeholder row; the array access does not check the range.
void TestController::showPair(int item) {
    const auto& pair = Resource::StatementPairs[static_cast<std::size_t>(item)];
    view_.setText(Element::meLeft, pair.left);
    view_.setText(Element::meRight, pair.right);
}

// Call this after showPair: bbFinishClick subtracts ItemShownAtNs to get the response time.
void TestController::markShown() {
    state_.ItemShownAt = clock_.timeOfDay();
    state_.ItemShownAtNs = clock_.monotonicNs();
}

} // namespace velmora
