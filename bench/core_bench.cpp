// The core's cost: a whole run of controller actions against a view that does nothing, and
// scoring on its own.
#include "core/scoring.h"
#include "core/test_controller.h"

#include <benchmark/benchmark.h>

namespace {

using namespace velmora;

// A view that keeps only what the controller reads back.
class QuietView final : public TestView {
public:
    void setVisible(Element, bool) override {}
    void setText(Element, std::string_view) override {}
    // Both sign-in fields answer with the same string, so setting filled once fills the name and
    // the password together.
    std::string text(Element e) const override {
        return e == Element::EditUser || e == Element::EditPassword ? filled : std::string();
    }
    void clearText(Element) override {}
    void disablePasswordMask() override {}
    void setFocus(Element) override {}
    void setFinishEnabled(bool enabled) override { finish = enabled; }
    bool finishEnabled() const override { return finish; }
    void bringPasswordScreenToFront() override {}
    void sendPasswordScreenToBack() override {}
    void setStatusText(StatusPanel, std::string_view) override {}
    int sexIndex() const override { return 1; }
    void setSexIndex(int) override {}
    void closeWindow() override {}
    void clearInstruction() override {}
    void setInstructionFont(int, bool, Rgb) override {}
    void centreInstruction() override {}
    void appendInstructionLine(std::string_view) override {}
    void createScaleButtons() override {}
    void clearScale() override { down = 0; }
    // Because down holds a single number, at most one button can be down; after clearScale it is
    // 0, which matches none of the numbers 1 to 5 that the benchmark uses.
    bool scaleButtonDown(int n) const override { return n == down; }
    void setScaleCaptionColour(int, Rgb) override {}
    void switchToRussianLayout() override {}
    void playFinishSound() override {}
    void moveMouse(std::uint16_t, std::uint16_t) override {}

    std::string filled;
    bool finish = false;
    int down = 0;
};

// The view and controller are built anew inside the loop, so each iteration starts from an
// untouched test and their construction is part of the measured time. The clock and credentials
// are made once, outside it.
void BM_WholeRun(benchmark::State& state) {
    SystemClock clock;
    FixedCredentials credentials;
    for (auto _ : state) {
        QuietView view;
        TestController controller(view, credentials, clock);
        controller.Initialise();
        controller.RevealSignIn();
        // This press finds both fields empty; the next one finds "x" in both.
        controller.BtnEnterClick();
        view.filled = "x";
        controller.BtnEnterClick();
        controller.bbStartClick();
        for (int i = 1; i <= kItemCount; ++i) {
            // The button must be set before the click, since the view is where the controller
            // reads the answer from. The answers cycle: item 1 gives 2, item 4 gives 5, item 5
            // gives 1.
            view.down = i % 5 + 1;
            controller.sbAnswerSelectClick();
            controller.FormKeyDown(kKeyEnter);
        }
        benchmark::DoNotOptimize(controller.score());
    }
}
BENCHMARK(BM_WholeRun)->Unit(benchmark::kMicrosecond);

// The responses are filled once, from index 1, before the timed loop, so only the scoring itself
// is measured.
void BM_ScoreTest(benchmark::State& state) {
    Responses responses;
    for (int i = 1; i <= kItemCount; ++i) {
        responses[i].Answer = i % 5 + 1;
    }
    for (auto _ : state) {
        // The result is otherwise unused; this keeps the compiler from dropping the call.
        benchmark::DoNotOptimize(ScoreTest(responses, 1));
    }
}
BENCHMARK(BM_ScoreTest)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
