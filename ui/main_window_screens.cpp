// Building the two screens from the layout tables, and Tab within the screen in front.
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

} // namespace

void MainWindow::buildPasswordScreen() {
    makeControls(kPasswordScreen, paPassword_);
    gbSex_ = controlOf<CaptionFrame>(paPassword_, "gbSex");
    cbSex_ = controlOf<QComboBox>(paPassword_, "cbSex");
    ceDateBurn_ = controlOf<DateEdit>(paPassword_, "ceDateBurn");
    groupBoxUser_ = controlOf<CaptionFrame>(paPassword_, "GroupBoxUser");
    editUser_ = controlOf<QLineEdit>(paPassword_, "EditUser");
    groupBoxPasswrd_ = controlOf<CaptionFrame>(paPassword_, "GroupBoxPasswrd");
    editPassword_ = controlOf<QLineEdit>(paPassword_, "EditPassword");
    btnEnter_ = controlOf<GlyphButton>(paPassword_, "BtnEnter");
    btnExit_ = controlOf<GlyphButton>(paPassword_, "BtnExit");

    cbSex_->setEditable(true);
    cbSex_->setInsertPolicy(QComboBox::NoInsert);
    cbSex_->addItems({QStringLiteral("Мужской"), QStringLiteral("Женский")});
    auto* star = new PasswordStarStyle();
    star->setParent(editPassword_);
    editPassword_->setStyle(star);
    editPassword_->setEchoMode(QLineEdit::Password);

    btnEnter_->setIcon(twoStateGlyph(QStringLiteral("enter")));
    btnExit_->setIcon(twoStateGlyph(QStringLiteral("exit")));
    for (QPushButton* b : {btnEnter_, btnExit_}) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }
    connect(btnEnter_, &QPushButton::clicked, this, &MainWindow::runEnterAction);
    connect(btnExit_, &QPushButton::clicked, this, [this] { controller_.BtnExitClick(); });

    // Every child of the sign-in screen starts hidden.
    for (QWidget* w : {static_cast<QWidget*>(gbSex_), static_cast<QWidget*>(groupBoxUser_),
                       static_cast<QWidget*>(groupBoxPasswrd_), static_cast<QWidget*>(btnEnter_),
                       static_cast<QWidget*>(btnExit_)}) {
        w->hide();
    }

    cbSex_->setAccessibleName(QStringLiteral("Пол обследуемого"));
    ceDateBurn_->setAccessibleName(QStringLiteral("Дата рождения обследуемого"));
    btnEnter_->setAccessibleName(QStringLiteral("Ввод"));
    btnExit_->setAccessibleName(QStringLiteral("Выход"));
}

void MainWindow::buildTestScreen() {
    makeControls(kTestScreen, paTest_);
    gbInstr_ = controlOf<CaptionFrame>(paTest_, "gbInstr");
    mInstruction_ = controlOf<QTextEdit>(paTest_, "mInstruction");
    gbQuestions_ = controlOf<CaptionFrame>(paTest_, "gbQuestions");
    scale_ = controlOf<AnswerScale>(paTest_, "paScale");
    meLeft_ = controlOf<QPlainTextEdit>(paTest_, "meLeft");
    meRight_ = controlOf<QPlainTextEdit>(paTest_, "meRight");
    bbFinish_ = controlOf<QPushButton>(paTest_, "bbFinish");
    bbStart_ = controlOf<QPushButton>(paTest_, "bbStart");
    sbShotInstr_ = controlOf<HintStatusBar>(paTest_, "sbShotInstr");

    mInstruction_->setReadOnly(true);
    mInstruction_->setAcceptRichText(false);
    mInstruction_->setTabChangesFocus(false);
    mInstruction_->setLineWrapMode(QTextEdit::NoWrap);
    mInstruction_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto* bars = new ScaledBarStyle();
    bars->setParent(mInstruction_);
    mInstruction_->verticalScrollBar()->setStyle(bars);
    mInstruction_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The hard-broken lines are as wide as the box allows; keep the inner margin thin.
    mInstruction_->document()->setDocumentMargin(1);
    mInstruction_->setTextInteractionFlags(Qt::TextSelectableByKeyboard |
                                           Qt::TextSelectableByMouse);
    mInstruction_->setFocusPolicy(Qt::StrongFocus);
    QPalette white = mInstruction_->palette();
    white.setColor(QPalette::Base, Qt::white);
    mInstruction_->setPalette(white);
    mInstruction_->setPlainText(instructionLines().join(QLatin1Char('\n')));
    instructionLines_ = int(instructionLines().size());
    mInstruction_->setAccessibleName(QStringLiteral("Инструкция"));

    scale_->setAccessibleName(QStringLiteral("Шкала оценок 2 1 0 1 2"));
    scale_->setOnPress([this] { controller_.sbAnswerSelectClick(); });
    for (QPlainTextEdit* me : {meLeft_, meRight_}) {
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
    for (QWidget* box : {static_cast<QWidget*>(mInstruction_), static_cast<QWidget*>(meLeft_),
                         static_cast<QWidget*>(meRight_)}) {
        FocusMark::attach(box);
    }
    meLeft_->setAccessibleName(QStringLiteral("Высказывание 1"));
    meRight_->setAccessibleName(QStringLiteral("Высказывание 2"));

    bbFinish_->setEnabled(false);
    for (QPushButton* b : {bbFinish_, bbStart_}) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }
    bbFinish_->setAccessibleName(QStringLiteral("Продолжение"));
    bbStart_->setAccessibleName(QStringLiteral("Старт"));
    connect(bbFinish_, &QPushButton::clicked, this, [this] { controller_.bbFinishClick(); });
    connect(bbStart_, &QPushButton::clicked, this, [this] { controller_.bbStartClick(); });

    sbShotInstr_->setAccessibleName(QStringLiteral("Строка подсказки"));
    for (int i = 0; i < 2; ++i) {
        statusPanels_[i] = sbShotInstr_->panel(i);
        statusPanels_[i]->setObjectName(QStringLiteral("sbShotInstrPanel%1").arg(i));
    }
    statusPanels_[0]->setAccessibleName(QStringLiteral("Ход работы"));
    statusPanels_[1]->setAccessibleName(QStringLiteral("Подсказка"));
}

void MainWindow::applySpecs() {
    auto apply = [this](const ControlSpec& spec) {
        QWidget* w = findChild<QWidget*>(QString::fromLatin1(spec.name));
        if (w == nullptr) {
            return;
        }
        setDesignGeometry(w, spec.geometry);
        setDesignFont(w, designFont(spec.face, spec.pixelSize, spec.bold), spec.pixelSize);
        setCaptionColour(w, spec.maroon ? kMaroon : QColor(Qt::black));
        // An empty text in the tables is no design text: the control keeps what it was built
        // with (the instruction).
        if (spec.text[0] != '\0') {
            setControlText(w, QString::fromUtf8(spec.text));
        }
    };
    for (const auto& spec : kPasswordScreen) {
        apply(spec);
    }
    for (const auto& spec : kTestScreen) {
        apply(spec);
    }
    // The group box of a field names it for assistive technology.
    cbSex_->setAccessibleDescription(gbSex_->title());
    // Entry 0 is selected during creation.
    cbSex_->setCurrentIndex(0);
    btnEnter_->setIconSize(QSize(16, 16));
    btnExit_->setIconSize(QSize(16, 16));
}

void MainWindow::applyTabOrder() {
    std::vector<const ControlSpec*> specs;
    for (const auto& spec : kPasswordScreen) {
        specs.push_back(&spec);
    }
    for (const auto& spec : kTestScreen) {
        specs.push_back(&spec);
    }
    // Depth first through each parent's children in their designed tab order.
    std::vector<QWidget*> chain;
    auto walk = [&](auto&& self, const char* parent) -> void {
        std::vector<const ControlSpec*> children;
        std::copy_if(specs.begin(), specs.end(), std::back_inserter(children),
                     [parent](const ControlSpec* s) { return qstrcmp(s->parent, parent) == 0; });
        std::stable_sort(children.begin(), children.end(),
                         [](auto* a, auto* b) { return a->tabOrder < b->tabOrder; });
        for (const ControlSpec* s : children) {
            QWidget* w = findChild<QWidget*>(QString::fromLatin1(s->name));
            if (w != nullptr && (w->focusPolicy() & Qt::TabFocus)) {
                chain.push_back(w);
            }
            self(self, s->name);
        }
    };
    walk(walk, "PaPassword");
    passwordChain_ = chain;
    chain.clear();
    walk(walk, "paTest");
    testChain_ = chain;
    // Each screen's chain on its own; focusNextPrevChild keeps Tab within the screen in front.
    for (const auto* screen : {&passwordChain_, &testChain_}) {
        for (std::size_t i = 1; i < screen->size(); ++i) {
            QWidget::setTabOrder((*screen)[i - 1], (*screen)[i]);
        }
    }
}

const std::vector<QWidget*>& MainWindow::frontTabChain() const {
    return passwordInFront_ ? passwordChain_ : testChain_;
}

bool MainWindow::focusNextPrevChild(bool next) {
    const std::vector<QWidget*>& chain = frontTabChain();
    QWidget* focus = QApplication::focusWidget();
    auto holds = [focus](const QWidget* w) {
        return focus != nullptr && (w == focus || w->isAncestorOf(focus));
    };
    const auto at = std::find_if(chain.begin(), chain.end(), holds);
    // The instruction box takes the Tab key itself: the focus stays in it.
    if (at != chain.end() && *at == mInstruction_) {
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
    if (sbShotInstr_ != nullptr) {
        sbShotInstr_->setGeometry(scale.statusBar(size()));
    }
}

} // namespace velmora
