// Building the two screens from the layout tables, each when first needed, and Tab within the
// screen in front.
#include "ui/main_window.h"

#include "ui/answer_scale.h"
#include "ui/caption_frame.h"
#include "ui/control_text.h"
#include "ui/date_edit.h"
#include "ui/design_font.h"
#include "ui/design_scale.h"
#include "ui/focus_mark.h"
#include "ui/glyph_button.h"
#include "ui/glyphs.h"
#include "ui/hint_status_bar.h"
#include "ui/instruction_text.h"
#include "ui/main_window_layout.h"
#include "ui/password_star_style.h"
#include "ui/scaled_bar_style.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTextDocument>
#include <QTextEdit>

#include <algorithm>
#include <iterator>
#include <vector>

namespace velmora {

namespace {

void setCaptionColour(QWidget* w, const QColor& colour) {
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, colour);
    w->setPalette(p);
}

QWidget* makeControl(const ControlSpec& spec, QWidget* parent) {
    switch (spec.kind) {
    case ControlKind::Frame:
        return new CaptionFrame(parent);
    case ControlKind::SexList:
        return new QComboBox(parent);
    case ControlKind::DateField:
        return new DateEdit(parent);
    case ControlKind::LineEdit:
        return new QLineEdit(parent);
    case ControlKind::GlyphButton:
        return new GlyphButton(spec.glyphSpacing, parent);
    case ControlKind::Instruction:
        return new QTextEdit(parent);
    case ControlKind::Scale:
        return new AnswerScale(parent);
    case ControlKind::Statement:
        return new QPlainTextEdit(parent);
    case ControlKind::Button:
        return new QPushButton(parent);
    case ControlKind::StatusBar:
        return new HintStatusBar(kProgressPanelWidth, parent);
    }
    return nullptr;
}

// Makes a screen's controls in the table's order, each named and under its parent.
template <std::size_t N> void makeControls(const ControlSpec (&table)[N], QWidget* screen) {
    for (const ControlSpec& spec : table) {
        QWidget* parent = screen->objectName() == QLatin1String(spec.parent)
                              ? screen
                              : screen->findChild<QWidget*>(QString::fromLatin1(spec.parent));
        makeControl(spec, parent)->setObjectName(QString::fromLatin1(spec.name));
    }
}

template <class W> W* controlOf(const QWidget* screen, const char* name) {
    return screen->findChild<W*>(QString::fromLatin1(name));
}

// Gives a screen's controls their designed geometry, font, caption colour and text.
template <std::size_t N> void applySpecs(const ControlSpec (&table)[N], const QWidget* screen) {
    for (const ControlSpec& spec : table) {
        QWidget* w = controlOf<QWidget>(screen, spec.name);
        setDesignGeometry(w, spec.geometry);
        setDesignFont(w, designFont(spec.face, spec.pixelSize, spec.bold), spec.pixelSize);
        setCaptionColour(w, spec.maroon ? kMaroon : QColor(Qt::black));
        // An empty text in the tables is no design text: the control keeps what it was built
        // with (the instruction).
        if (spec.text[0] != '\0') {
            setControlText(w, QString::fromUtf8(spec.text));
        }
    }
}

void linkTabChain(const std::vector<QWidget*>& chain) {
    for (std::size_t i = 1; i < chain.size(); ++i) {
        QWidget::setTabOrder(chain[i - 1], chain[i]);
    }
}

// The controls of a screen that Tab visits, in their order: depth first through each parent's
// children in their designed tab order. Each screen has a chain of its own; focusNextPrevChild
// keeps Tab within the screen in front.
template <std::size_t N>
std::vector<QWidget*> tabChainOf(const ControlSpec (&table)[N], const QWidget* screen) {
    std::vector<QWidget*> chain;
    auto walk = [&](auto&& self, const char* parent) -> void {
        std::vector<const ControlSpec*> children;
        for (const ControlSpec& spec : table) {
            if (qstrcmp(spec.parent, parent) == 0) {
                children.push_back(&spec);
            }
        }
        std::stable_sort(children.begin(), children.end(),
                         [](auto* a, auto* b) { return a->tabOrder < b->tabOrder; });
        for (const ControlSpec* s : children) {
            QWidget* w = controlOf<QWidget>(screen, s->name);
            if (w->focusPolicy() & Qt::TabFocus) {
                chain.push_back(w);
            }
            self(self, s->name);
        }
    };
    walk(walk, qPrintable(screen->objectName()));
    linkTabChain(chain);
    return chain;
}

} // namespace

MainWindow::SignInControls& MainWindow::signIn() const {
    if (signIn_ == nullptr) {
        const_cast<MainWindow*>(this)->buildPasswordScreen();
    }
    return *signIn_;
}

MainWindow::TestControls& MainWindow::testScreen() const {
    if (test_ == nullptr) {
        const_cast<MainWindow*>(this)->buildTestScreen();
    }
    return *test_;
}

QWidget* MainWindow::control(const QString& name) const {
    const auto named = [&name](const ControlSpec& spec) {
        return name == QLatin1String(spec.name);
    };
    if (std::any_of(std::begin(kPasswordScreen), std::end(kPasswordScreen), named)) {
        signIn();
    } else if (std::any_of(std::begin(kTestScreen), std::end(kTestScreen), named)) {
        testScreen();
    }
    return findChild<QWidget*>(name);
}

AnswerScale* MainWindow::scale() const {
    return testScreen().scale;
}

const QWidget* MainWindow::sexListView() const {
    return signIn_ != nullptr ? signIn_->cbSex->view() : nullptr;
}

void MainWindow::buildPasswordScreen() {
    makeControls(kPasswordScreen, paPassword_);
    auto& c = *(signIn_ = std::make_unique<SignInControls>());
    c.gbSex = controlOf<CaptionFrame>(paPassword_, "gbSex");
    c.cbSex = controlOf<QComboBox>(paPassword_, "cbSex");
    c.ceDateBurn = controlOf<DateEdit>(paPassword_, "ceDateBurn");
    c.groupBoxUser = controlOf<CaptionFrame>(paPassword_, "GroupBoxUser");
    c.editUser = controlOf<QLineEdit>(paPassword_, "EditUser");
    c.groupBoxPasswrd = controlOf<CaptionFrame>(paPassword_, "GroupBoxPasswrd");
    c.editPassword = controlOf<QLineEdit>(paPassword_, "EditPassword");
    c.btnEnter = controlOf<GlyphButton>(paPassword_, "BtnEnter");
    c.btnExit = controlOf<GlyphButton>(paPassword_, "BtnExit");

    c.cbSex->setEditable(true);
    c.cbSex->setInsertPolicy(QComboBox::NoInsert);
    c.cbSex->addItems({QStringLiteral("Мужской"), QStringLiteral("Женский")});
    auto* star = new PasswordStarStyle();
    star->setParent(c.editPassword);
    c.editPassword->setStyle(star);
    c.editPassword->setEchoMode(QLineEdit::Password);

    c.btnEnter->setIcon(twoStateGlyph(QStringLiteral("enter")));
    c.btnExit->setIcon(twoStateGlyph(QStringLiteral("exit")));
    for (QPushButton* b : {c.btnEnter, c.btnExit}) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }
    connect(c.btnEnter, &QPushButton::clicked, this, &MainWindow::runEnterAction);
    connect(c.btnExit, &QPushButton::clicked, this, [this] { controller_.BtnExitClick(); });

    // Every child of the sign-in screen starts hidden.
    for (QWidget* w : {static_cast<QWidget*>(c.gbSex), static_cast<QWidget*>(c.groupBoxUser),
                       static_cast<QWidget*>(c.groupBoxPasswrd), static_cast<QWidget*>(c.btnEnter),
                       static_cast<QWidget*>(c.btnExit)}) {
        w->hide();
    }

    c.cbSex->setAccessibleName(QStringLiteral("Пол обследуемого"));
    c.ceDateBurn->setAccessibleName(QStringLiteral("Дата рождения обследуемого"));
    c.btnEnter->setAccessibleName(QStringLiteral("Ввод"));
    c.btnExit->setAccessibleName(QStringLiteral("Выход"));

    applySpecs(kPasswordScreen, paPassword_);
    // The group box of a field names it for assistive technology.
    c.cbSex->setAccessibleDescription(c.gbSex->title());
    // The entry selected during creation (entry 0), or since.
    c.cbSex->setCurrentIndex(initialSexIndex_);
    c.btnEnter->setIconSize(QSize(16, 16));
    c.btnExit->setIconSize(QSize(16, 16));
    c.tabChain = tabChainOf(kPasswordScreen, paPassword_);
    // Controls made later are put into Qt's focus chain where Qt 6.8 sees fit, which can be
    // inside the other screen's chain: that chain is linked again over them.
    if (test_ != nullptr) {
        linkTabChain(test_->tabChain);
    }
}

void MainWindow::buildTestScreen() {
    makeControls(kTestScreen, paTest_);
    auto& c = *(test_ = std::make_unique<TestControls>());
    c.gbInstr = controlOf<CaptionFrame>(paTest_, "gbInstr");
    c.mInstruction = controlOf<QTextEdit>(paTest_, "mInstruction");
    c.gbQuestions = controlOf<CaptionFrame>(paTest_, "gbQuestions");
    c.scale = controlOf<AnswerScale>(paTest_, "paScale");
    c.meLeft = controlOf<QPlainTextEdit>(paTest_, "meLeft");
    c.meRight = controlOf<QPlainTextEdit>(paTest_, "meRight");
    c.bbFinish = controlOf<QPushButton>(paTest_, "bbFinish");
    c.bbStart = controlOf<QPushButton>(paTest_, "bbStart");
    c.sbShotInstr = controlOf<HintStatusBar>(paTest_, "sbShotInstr");

    c.mInstruction->setReadOnly(true);
    c.mInstruction->setAcceptRichText(false);
    c.mInstruction->setTabChangesFocus(false);
    c.mInstruction->setLineWrapMode(QTextEdit::NoWrap);
    c.mInstruction->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto* bars = new ScaledBarStyle();
    bars->setParent(c.mInstruction);
    c.mInstruction->verticalScrollBar()->setStyle(bars);
    c.mInstruction->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The hard-broken lines are as wide as the box allows; keep the inner margin thin.
    c.mInstruction->document()->setDocumentMargin(1);
    c.mInstruction->setTextInteractionFlags(Qt::TextSelectableByKeyboard |
                                            Qt::TextSelectableByMouse);
    c.mInstruction->setFocusPolicy(Qt::StrongFocus);
    QPalette white = c.mInstruction->palette();
    white.setColor(QPalette::Base, Qt::white);
    c.mInstruction->setPalette(white);
    c.mInstruction->setPlainText(instructionLines().join(QLatin1Char('\n')));
    instructionLines_ = int(instructionLines().size());
    c.mInstruction->setAccessibleName(QStringLiteral("Инструкция"));

    c.scale->setAccessibleName(QStringLiteral("Шкала оценок 2 1 0 1 2"));
    c.scale->setOnPress([this] { controller_.sbAnswerSelectClick(); });
    for (QPlainTextEdit* me : {c.meLeft, c.meRight}) {
        me->setLineWrapMode(QPlainTextEdit::WidgetWidth);
        me->setWordWrapMode(QTextOption::WordWrap);
        me->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        me->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        me->setTabChangesFocus(true);
        // The rating is recorded against the statement shown: the subject may focus and
        // select it, never change it, so an Enter that advances nothing leaves it whole too.
        me->setReadOnly(true);
        me->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    }
    for (QWidget* box : {static_cast<QWidget*>(c.mInstruction), static_cast<QWidget*>(c.meLeft),
                         static_cast<QWidget*>(c.meRight)}) {
        FocusMark::attach(box);
    }
    c.meLeft->setAccessibleName(QStringLiteral("Высказывание 1"));
    c.meRight->setAccessibleName(QStringLiteral("Высказывание 2"));

    c.bbFinish->setEnabled(false);
    for (QPushButton* b : {c.bbFinish, c.bbStart}) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }
    c.bbFinish->setAccessibleName(QStringLiteral("Продолжение"));
    c.bbStart->setAccessibleName(QStringLiteral("Старт"));
    connect(c.bbFinish, &QPushButton::clicked, this, [this] { controller_.bbFinishClick(); });
    connect(c.bbStart, &QPushButton::clicked, this, [this] { controller_.bbStartClick(); });

    c.sbShotInstr->setAccessibleName(QStringLiteral("Строка подсказки"));
    for (int i = 0; i < 2; ++i) {
        c.statusPanels[i] = c.sbShotInstr->panel(i);
        c.statusPanels[i]->setObjectName(QStringLiteral("sbShotInstrPanel%1").arg(i));
    }
    c.statusPanels[0]->setAccessibleName(QStringLiteral("Ход работы"));
    c.statusPanels[1]->setAccessibleName(QStringLiteral("Подсказка"));

    applySpecs(kTestScreen, paTest_);
    c.tabChain = tabChainOf(kTestScreen, paTest_);
    // As for the sign-in screen: its chain linked again over the controls made now.
    if (signIn_ != nullptr) {
        linkTabChain(signIn_->tabChain);
    }
    c.sbShotInstr->setGeometry(DesignScale::of(this).statusBar(size()));
    // The test screen's controls are visible (behind the sign-in screen until the test
    // begins); made after the screen itself was shown, they need telling.
    for (QWidget* w : {static_cast<QWidget*>(c.gbInstr), static_cast<QWidget*>(c.gbQuestions),
                       static_cast<QWidget*>(c.bbFinish), static_cast<QWidget*>(c.bbStart),
                       static_cast<QWidget*>(c.sbShotInstr)}) {
        w->show();
    }
}

const std::vector<QWidget*>& MainWindow::frontTabChain() const {
    return passwordInFront_ ? signIn().tabChain : testScreen().tabChain;
}

bool MainWindow::focusNextPrevChild(bool next) {
    const std::vector<QWidget*>& chain = frontTabChain();
    QWidget* focus = QApplication::focusWidget();
    auto holds = [focus](const QWidget* w) {
        return focus != nullptr && (w == focus || w->isAncestorOf(focus));
    };
    const auto at = std::find_if(chain.begin(), chain.end(), holds);
    // The instruction box takes the Tab key itself: the focus stays in it.
    if (at != chain.end() && !passwordInFront_ && *at == testScreen().mInstruction) {
        return true;
    }
    auto reachable = [](const QWidget* w) { return w->isVisible() && w->isEnabled(); };
    const auto n = static_cast<std::ptrdiff_t>(chain.size());
    if (n == 0) {
        return true;
    }
    // From a control off the chain (a covered one, or none), Tab enters the chain at its
    // first control and Shift+Tab at its last.
    std::ptrdiff_t i = at != chain.end() ? at - chain.begin() : (next ? -1 : n);
    for (std::ptrdiff_t step = 0; step < n; ++step) {
        i = next ? (i + 1) % n : (i - 1 + n) % n;
        if (reachable(chain[std::size_t(i)])) {
            chain[std::size_t(i)]->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
    }
    return true;
}

bool MainWindow::isCovered(const QWidget* w) const {
    const QWidget* covered = passwordInFront_ ? paTest_ : paPassword_;
    return covered->isAncestorOf(w);
}

void MainWindow::layoutScreens() {
    paPassword_->setGeometry(rect());
    paTest_->setGeometry(rect());
    // The design scaled to the room the window has, the status bar along its bottom edge.
    const DesignScale scale = DesignScale::fitClientArea(size());
    if (scale != DesignScale::of(this)) {
        scale.apply(this);
    }
    // The test screen places its status bar when it is made.
    if (test_ != nullptr) {
        test_->sbShotInstr->setGeometry(scale.statusBar(size()));
    }
}

} // namespace velmora
