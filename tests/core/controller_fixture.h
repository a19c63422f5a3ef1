#pragma once

#include "core/operator_credentials.h"
#include "core/test_controller.h"
#include "tests/core/fake_clock.h"
#include "tests/core/fake_view.h"

#include <gtest/gtest.h>

namespace velmora::testing {

// A controller wired to a fake view and clock, with helpers that act as the window would.
class ControllerFixture : public ::testing::Test {
protected:
    explicit ControllerFixture(FixedCredentials credentials = {})
        : credentials_(std::move(credentials)), controller_(view_, credentials_, clock_) {
        controller_.Initialise();
    }

    // The About box's OK: reveal the sign-in fields, then the Enter action.
    void aboutOk() {
        controller_.RevealSignIn();
        controller_.BtnEnterClick();
    }
    void enterSubject(std::string code = "A-17", std::string name = "Иванов И.И.") {
        view_.texts[Element::EditUser] = std::move(code);
        view_.texts[Element::EditPassword] = std::move(name);
        controller_.FormKeyDown(kKeyEnter);
    }
    void press(int n) {
        view_.pressScale(n);
        controller_.sbAnswerSelectClick();
    }
    // Sign-in, subject and Start: pair 1 on screen.
    void toFirstPair() {
        aboutOk();
        enterSubject();
        controller_.bbStartClick();
    }

    FixedCredentials credentials_;
    FakeView view_;
    FakeClock clock_;
    TestController controller_;
};

} // namespace velmora::testing
