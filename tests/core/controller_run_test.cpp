/*
 * Drives the controller through a whole session, from sign-in and subject entry through the trial
 * screen and the rated pairs to the closing message, against a fake view and a fake clock. The
 * fixture's constructor has already called Initialise, and its helpers must follow the session's
 * order: aboutOk, enterSubject, then Start, which toFirstPair does in one go. Tests read results
 * from the controller's state, from the view's fields and, where order matters, from the view's
 * log. Each test gets a fresh fixture, so nothing carries over.
 */
#include "core/messages.h"
#include "core/resource.h"
#include "tests/core/controller_fixture.h"

#include <algorithm>

namespace velmora::testing {
namespace {

using RunTest = ControllerFixture;

// Copies the entries logged since an earlier size of the log; from must not exceed the present
// size.
std::vector<std::string> tail(const std::vector<std::string>& log, std::size_t from) {
    return {log.begin() + static_cast<std::ptrdiff_t>(from), log.end()};
}

TEST_F(RunTest, InitialiseShowsThePasswordScreenWithMaleSelected) {
    EXPECT_TRUE(view_.passwordInFront);
    EXPECT_EQ(view_.sex, 0);
    EXPECT_FALSE(controller_.state().SubjectEntry);
    EXPECT_EQ(controller_.state().Stage, StageSignIn);
}

// The same group boxes serve sign-in and subject entry, so this also checks that they are
// relabelled and that the second field is no longer masked, since it now takes a name.
TEST_F(RunTest, AboutOkSignsInWithDefaultCredentials) {
    aboutOk();
    const auto& s = controller_.state();
    EXPECT_EQ(s.Stage, StageSubjectEntry);
    EXPECT_TRUE(s.SubjectEntry);
    EXPECT_TRUE(view_.isVisible(Element::gbSex));
    EXPECT_TRUE(view_.isVisible(Element::GroupBoxUser));
    EXPECT_TRUE(view_.isVisible(Element::BtnEnter));
    EXPECT_EQ(view_.texts[Element::GroupBoxUser], "Введите код обследуемого");
    EXPECT_EQ(view_.texts[Element::GroupBoxPasswrd], "Введите Фамилию И.О. обследуемого");
    EXPECT_FALSE(view_.passwordMasked);
    EXPECT_TRUE(view_.russian);
    EXPECT_EQ(view_.focus, Element::EditUser);
}

TEST_F(RunTest, SubjectEntryBringsUpTheReadyScreen) {
    aboutOk();
    enterSubject();
    const auto& s = controller_.state();
    EXPECT_EQ(s.Stage, StageTest);
    // Item 0 is the placeholder pair, shown until Start is pressed; the real pairs are numbered
    // from 1.
    EXPECT_EQ(s.ItemNo, 0);
    EXPECT_FALSE(view_.passwordInFront);
    EXPECT_EQ(view_.texts[Element::meLeft], "Утверждение 1");
    EXPECT_EQ(view_.texts[Element::meRight], "Утверждение 2");
    EXPECT_EQ(view_.status[0], "");
    EXPECT_EQ(view_.status[1],
              "Для начала работы с высказываниями опросника нажмите с помощью \"мыши\" кнопку "
              "[Старт].");
    EXPECT_EQ(view_.scaleSets, 1);
    EXPECT_FALSE(view_.finish);
}

// Before Start the scale can be tried out: the caption turns red, but Continue stays disabled.
// Start must then release the buttons and blacken the captions, or the trial press would look like
// a rating of pair 1.
TEST_F(RunTest, TrialPressColoursButRecordsNothingAndStartClearsIt) {
    aboutOk();
    enterSubject();
    press(2);
    EXPECT_EQ(view_.captions[1], kRed);
    EXPECT_FALSE(view_.finish);
    controller_.bbStartClick();
    EXPECT_FALSE(view_.isVisible(Element::bbStart));
    EXPECT_EQ(std::count(view_.down.begin(), view_.down.end(), true), 0);
    EXPECT_TRUE(std::all_of(view_.captions.begin(), view_.captions.end(),
                            [](Rgb c) { return c == kBlack; }));
    for (int i = 1; i <= kItemCount; ++i) {
        EXPECT_EQ(controller_.state().Responses[i].Answer, 0);
    }
    EXPECT_EQ(view_.status[0], "1 из 75");
    EXPECT_EQ(view_.texts[Element::meLeft], "Мне нравится заниматься физкультурой");
    EXPECT_EQ(view_.texts[Element::meRight], "Я не люблю физические нагрузки");
    EXPECT_EQ(view_.status[1], "Для ввода оценок нажмите с помощью \"мыши\" соответствующую "
                               "кнопку на шкале [2 1 0 1 2].");
}

TEST_F(RunTest, AnswerCodingAndLastRatingWins) {
    toFirstPair();
    // The coding runs against the button order, answer = 6 - n: button 1 records 5 and button 5
    // records 1. A recorded answer is thus never 0, which stands for no answer.
    const int expected[] = {5, 4, 3, 2, 1};
    for (int n = 1; n <= 5; ++n) {
        press(n);
        EXPECT_EQ(controller_.state().Responses[1].Answer, expected[n - 1]) << "button " << n;
        EXPECT_EQ(view_.captions[static_cast<std::size_t>(n - 1)], kRed);
    }
    press(3);
    press(5);
    EXPECT_EQ(view_.captions[2], kBlack);
    EXPECT_EQ(view_.captions[4], kRed);
    press(5); // the button already down records the same rating again
    EXPECT_EQ(controller_.state().Responses[1].Answer, 1);
    EXPECT_TRUE(view_.finish);
    EXPECT_EQ(view_.status[0], "1 из 75");
    EXPECT_EQ(view_.status[1], "Для перехода к следующим высказываниям используйте кнопку "
                               "[Продолжение] или клавишу клавиатуры [Enter].");
}

TEST_F(RunTest, WholeRunRecordsAnswersTimesAndFinishesInOrder) {
    toFirstPair();
    for (int i = 1; i <= kItemCount; ++i) {
        ASSERT_EQ(controller_.state().ItemNo, i);
        EXPECT_EQ(view_.status[0], Messages::progress(i));
        const auto& pair = Resource::StatementPairs[static_cast<std::size_t>(i)];
        EXPECT_EQ(view_.texts[Element::meLeft], pair.left);
        EXPECT_EQ(view_.texts[Element::meRight], pair.right);
        EXPECT_FALSE(view_.finish);
        // Cycles through the five buttons: item 1 presses button 2 and records 4, item 75 presses
        // button 1 and records 5. In general the answer is 6 - (i % 5 + 1) = 5 - i % 5, as checked
        // after the loop.
        press(i % 5 + 1);
        // The clock moves after the press and before Continue, so the expected 0.1 * i seconds
        // holds only if timing runs until Continue, not until the rating. A different time per
        // item would also expose times stored under the wrong item.
        clock_.advanceMs(100 * i);
        // Taken after the press, so that the tail holds just what Continue causes. Even items use
        // Enter and odd ones the button, and both must leave the same log.
        const std::size_t before = view_.log.size();
        if (i % 2 == 0) {
            controller_.FormKeyDown(kKeyEnter);
        } else {
            controller_.bbFinishClick();
        }
        if (i < kItemCount) {
            EXPECT_EQ(
                tail(view_.log, before),
                (std::vector<std::string>{
                    "disable bbFinish", "status0=" + Messages::progress(i + 1),
                    "status1=" + std::string(Messages::RateHint),
                    "text meLeft=" + std::string(Resource::StatementPairs[std::size_t(i + 1)].left),
                    "text meRight=" +
                        std::string(Resource::StatementPairs[std::size_t(i + 1)].right),
                    "clear scale"}));
        } else {
            EXPECT_EQ(tail(view_.log, before),
                      (std::vector<std::string>{
                          "disable bbFinish", "sound finish", "mouse 0,0", "hide gbQuestions",
                          "hide bbFinish", "hide sbShotInstr", "instruction clear",
                          "instruction font 32 bold", "instruction centre", "instruction line ",
                          "instruction line ", "instruction line Задание выполнено.",
                          "instruction line Спасибо за работу."}));
        }
    }
    const auto& s = controller_.state();
    EXPECT_EQ(s.Stage, StageFinished);
    EXPECT_EQ(s.ItemNo, kItemPastLast);
    for (int i = 1; i <= kItemCount; ++i) {
        EXPECT_EQ(s.Responses[i].Answer, 5 - i % 5);
        EXPECT_DOUBLE_EQ(s.Responses[i].ResponseTime, 0.1 * i);
    }
    EXPECT_EQ(view_.instructionColour, kBlue);
    ASSERT_TRUE(controller_.score().has_value());
    // Compares with a fresh scoring of the recorded responses, so it shows that the last answer
    // was counted; it does not check the scoring arithmetic itself.
    EXPECT_EQ(controller_.score()->FactorSums, ScoreTest(s.Responses, 0).FactorSums);
}

TEST_F(RunTest, EnterWithContinueDisabledDoesNothingAndHeldEnterAdvancesOnePair) {
    toFirstPair();
    controller_.FormKeyDown(kKeyEnter);
    EXPECT_EQ(controller_.state().ItemNo, 1);
    press(1);
    // Moving on disables Continue until the new pair is rated, so the first Enter advances and the
    // other nine are ignored. Otherwise a held key would run through pairs without answers.
    for (int repeat = 0; repeat < 10; ++repeat) {
        controller_.FormKeyDown(kKeyEnter);
    }
    EXPECT_EQ(controller_.state().ItemNo, 2);
    EXPECT_EQ(controller_.state().Responses[2].Answer, 0);
}

struct TimingCase {
    const char* name;
    int h, m, s, ms; // time of day when the pair is shown
    std::int64_t elapsedMs;
    int adjustToH; // if >= 0, the clock is set to this hour while the pair is on screen
    double expected;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// TimingCase; without it a failure would print the struct's raw bytes.
void PrintTo(const TimingCase& c, std::ostream* os) {
    *os << c.name;
}

class ResponseTimeTest : public ControllerFixture,
                         public ::testing::WithParamInterface<TimingCase> {};

TEST_P(ResponseTimeTest, MeasuresTheTimeOnScreen) {
    const auto& c = GetParam();
    // Must come before toFirstPair, because Start shows pair 1 and records the time of day then.
    clock_.setTimeOfDay(c.h, c.m, c.s, c.ms);
    toFirstPair();
    EXPECT_EQ(controller_.state().ItemShownAt.hour, c.h);
    EXPECT_EQ(controller_.state().ItemShownAt.millisecond, c.ms);
    clock_.advanceMs(c.elapsedMs);
    // Sets the time of day without any time passing. With 12:00 set back to 3:00, subtracting
    // times of day would give minus nine hours, yet the expected result stays 2.0 seconds.
    if (c.adjustToH >= 0) {
        clock_.setTimeOfDay(c.adjustToH, 0, 0, 0);
    }
    press(3);
    controller_.bbFinishClick();
    EXPECT_DOUBLE_EQ(controller_.state().Responses[1].ResponseTime, c.expected);
}

// The second case runs from 23:59:59.5 to 00:00:01.0, so the hour of the day wraps during the
// measurement. Case names become part of the test names and must be unique, with no spaces.
INSTANTIATE_TEST_SUITE_P(
    Cases, ResponseTimeTest,
    ::testing::Values(TimingCase{"FractionalSeconds", 10, 0, 59, 900, 1250, -1, 1.25},
                      TimingCase{"AcrossMidnight", 23, 59, 59, 500, 1500, -1, 1.5},
                      TimingCase{"ClockSetBackWhileShown", 12, 0, 0, 0, 2000, 3, 2.0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RunTest, ActionsTheWindowCannotDeliverChangeNothing) {
    // Continue and Start before the test, Answer without buttons.
    controller_.bbFinishClick();
    controller_.bbStartClick();
    controller_.sbAnswerSelectClick();
    EXPECT_EQ(controller_.state().Stage, StageSignIn);
    EXPECT_EQ(controller_.state().ItemNo, 0);
    toFirstPair();
    // Obeying this second Start would disturb the run; the press and Continue after it must still
    // record 4 for pair 1 and lead to pair 2.
    controller_.bbStartClick(); // Start is hidden once pressed
    press(2);
    controller_.bbFinishClick();
    EXPECT_EQ(controller_.state().ItemNo, 2);
    EXPECT_EQ(controller_.state().Responses[1].Answer, 4);
}

TEST_F(RunTest, EnterAfterTheTestHasBegunChangesNothing) {
    toFirstPair();
    press(1);
    const std::size_t before = view_.log.size();
    // Repeats the sign-in action in mid-test; the rating's enabled Continue button and the current
    // pair must survive it.
    aboutOk();
    controller_.BtnEnterClick();
    EXPECT_EQ(controller_.state().ItemNo, 1);
    EXPECT_EQ(view_.scaleSets, 1);
    EXPECT_TRUE(view_.finish);
    // Only the About box's reveal of the (covered) sign-in fields reaches the view.
    for (const auto& entry : tail(view_.log, before)) {
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test.
        EXPECT_EQ(entry.rfind("show ", 0), 0u) << entry;
    }
}

} // namespace
} // namespace velmora::testing
