#include "ui_fixture.h"

#include "answer_scale.h"
#include "messages.h"
#include "resource.h"
#include "scoring.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QTextEdit>

using namespace velmora;
using namespace velmora::testing;

class WholeRunTest : public QObject {
    Q_OBJECT
private slots:
    void wholeRunWithMouseAndKeys();
};

void WholeRunTest::wholeRunWithMouseAndKeys() {
    UiSession ui;
    saveScreen(&ui.window(), QStringLiteral("0-start"));
    QCOMPARE(ui.workstation.calls,
             (std::vector<std::string>{"sound ID_start", "layout 00000409", "hide taskbar"}));

    ui.openAboutFromMenu();
    QVERIFY(QTest::qWaitForWindowExposed(&ui.aboutBox()));
    saveScreen(&ui.aboutBox(), QStringLiteral("1-about"));
    ui.clickAboutOk();
    QVERIFY(!ui.aboutBox().isVisible());
    QCOMPARE(ui.state().Stage, 1);
    QCOMPARE(ui.workstation.calls.back(), std::string("layout 00000419"));
    QCOMPARE(ui.find<QGroupBox>("GroupBoxUser")->title(),
             QStringLiteral("Введите код обследуемого"));
    QVERIFY(ui.find<QWidget>("EditUser")->hasFocus());

    ui.typeText(QStringLiteral("A-17"));
    ui.key(Qt::Key_Tab);
    QVERIFY(ui.find<QWidget>("EditPassword")->hasFocus());
    ui.typeText(QStringLiteral("Петрова А.Б."));
    // The sex: drop the list down and choose "Женский" with the keyboard.
    auto* sex = ui.find<QComboBox>("cbSex");
    sex->setFocus();
    ui.key(Qt::Key_Down);
    QCOMPARE(sex->currentIndex(), 1);
    saveScreen(&ui.window(), QStringLiteral("2-subject-entry"));
    UiSession::click(ui.find<QPushButton>("BtnEnter"));
    QCOMPARE(ui.state().Stage, 3);
    saveScreen(&ui.window(), QStringLiteral("3-ready"));

    // A trial press, then Start.
    ui.pressScale(3);
    QVERIFY(!ui.find<QPushButton>("bbFinish")->isEnabled());
    UiSession::click(ui.find<QPushButton>("bbStart"));
    QCOMPARE(ui.state().ItemNo, 1);
    QVERIFY(!ui.find<QPushButton>("bbStart")->isVisible());

    auto* left = ui.find<QPlainTextEdit>("meLeft");
    auto* progress = ui.find<QLabel>("sbShotInstrPanel0");
    std::array<int, 75> answers{};
    for (int i = 1; i <= kItemCount; ++i) {
        QCOMPARE(ui.state().ItemNo, i);
        QCOMPARE(left->toPlainText(),
                 QString::fromUtf8(Resource::StatementPairs[std::size_t(i)].left.data()));
        QCOMPARE(progress->text(), QString::fromStdString(Messages::progress(i)));
        const int button = (i * 7) % 5 + 1;
        ui.pressScale(button);
        answers[std::size_t(i - 1)] = 6 - button;
        if (i == 1) {
            saveScreen(&ui.window(), QStringLiteral("4-pair-rated"));
        }
        ui.clock.advanceMs(700 + i);
        if (i % 2 == 0) {
            ui.key(Qt::Key_Return);
        } else {
            UiSession::click(ui.find<QPushButton>("bbFinish"));
        }
    }

    QCOMPARE(ui.state().Stage, 4);
    auto* instruction = ui.find<QTextEdit>("mInstruction");
    QCOMPARE(instruction->toPlainText(),
             QStringLiteral("\n\nЗадание выполнено.\nСпасибо за работу."));
    QVERIFY(!ui.find<QWidget>("gbQuestions")->isVisible());
    QVERIFY(!ui.find<QWidget>("sbShotInstr")->isVisible());
    QVERIFY(!ui.find<QWidget>("bbFinish")->isVisible());
    QCOMPARE(instruction->font().pixelSize(), 32);
    QVERIFY(instruction->font().bold());
    QCOMPARE(instruction->palette().color(QPalette::Text), QColor(0, 0, 255));
    QCOMPARE(ui.find<QGroupBox>("gbInstr")->title(), QStringLiteral(" Инструкция "));
    saveScreen(&ui.window(), QStringLiteral("5-finished"));

    const std::vector<std::string> finishCues{"sound ID_Finish", "mouse 0,0"};
    QCOMPARE(std::vector<std::string>(ui.workstation.calls.end() - 2, ui.workstation.calls.end()),
             finishCues);

    Responses expected;
    for (int i = 1; i <= kItemCount; ++i) {
        QCOMPARE(ui.state().Responses[i].Answer, answers[std::size_t(i - 1)]);
        QCOMPARE(ui.state().Responses[i].ResponseTime, (700 + i) / 1000.0);
        expected[i].Answer = answers[std::size_t(i - 1)];
    }
    const auto& score = ui.controller().score();
    QVERIFY(score.has_value());
    const ScoreRecord women = ScoreTest(expected, 1);
    QCOMPARE(score->FactorScores, women.FactorScores);
    QCOMPARE(score->FacetScores, women.FacetScores);

    // Closing the window ends the program and restores the taskbar.
    ui.window().close();
    QVERIFY(ui.closed());
    QCOMPARE(ui.workstation.calls.back(), std::string("show taskbar"));
}

QTEST_MAIN(WholeRunTest)
#include "whole_run_test.moc"
