#include "main_window.h"

#include "about_box.h"
#include "answer_scale.h"
#include "app_identity.h"
#include "caption_frame.h"
#include "date_edit.h"
#include "design_font.h"
#include "error_box.h"
#include "glyph_button.h"
#include "glyphs.h"
#include "hint_status_bar.h"
#include "instruction_text.h"
#include "key_preview.h"
#include "main_window_layout.h"
#include "password_star_style.h"
#include "system_menu.h"

#ifdef _WIN32
#include "win32_system_menu.h"
#endif

#include <QAbstractItemView>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <iterator>
#include <vector>

namespace velmora {

namespace {

QString fromUtf8(std::string_view text) {
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

void setCaptionColour(QWidget* w, const QColor& colour) {
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, colour);
    w->setPalette(p);
}

// A group box's caption or a control's whole text, always as plain text.
void setControlText(QWidget* w, const QString& text) {
    if (auto* box = qobject_cast<QGroupBox*>(w)) {
        box->setTitle(text);
        // The field inside a group box is announced by the box's caption.
        for (auto* edit : box->findChildren<QLineEdit*>(QString(), Qt::FindDirectChildrenOnly)) {
            edit->setAccessibleName(text);
        }
    } else if (auto* button = qobject_cast<QPushButton*>(w)) {
        button->setText(text);
    } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
        combo->setEditText(text);
    } else if (auto* date = qobject_cast<DateEdit*>(w)) {
        date->setDesignText(text);
    } else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
        edit->setText(text);
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(w)) {
        plain->setPlainText(text);
    } else if (auto* rich = qobject_cast<QTextEdit*>(w)) {
        rich->setPlainText(text);
    }
}

// The screens are plain panels in the window's colour.
QWidget* makeScreen(const char* name, QWidget* parent) {
    auto* screen = new QWidget(parent);
    screen->setObjectName(QString::fromLatin1(name));
    screen->setAutoFillBackground(true);
    return screen;
}

// Size steps larger than any screen: a window manager that keeps to the size hints then has
// no size other than the base size to give the restored window, while a maximised window,
// for which steps do not count, still fills the screen. The minimum size is the base size:
// a minimum that is not the base plus whole steps is rounded up to the next step by some
// window managers, which then apply it to the maximised window too.
constexpr int kNoResizeStep = 0x4000;
// Glyph-to-text gaps of the two buttons of the sign-in screen.
constexpr int kEnterGlyphSpacing = 12;
constexpr int kExitGlyphSpacing = 8;

} // namespace

MainWindow::MainWindow(Workstation& workstation, const OperatorCredentials& credentials,
                       const Clock& clock, QWidget* parent)
    : QWidget(parent), workstation_(workstation), controller_(*this, credentials, clock) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QString::fromUtf8(kMainWindowTitle));
    setWindowIcon(QIcon(QStringLiteral(":/icons/velmora-256.png")));
    setFont(designFont("MS Sans Serif", 11));
    QPalette p = palette();
    p.setColor(QPalette::Window, p.color(QPalette::Button));
    setPalette(p);
    setAutoFillBackground(true);
    // The designed client area; maximised, the window covers the screen's available area,
    // whatever its size. Restored, the border does not resize it (see fitToScreen).
    setMinimumSize(kClientWidth, kClientHeight);
    setBaseSize(kClientWidth, kClientHeight);
    setSizeIncrement(kNoResizeStep, kNoResizeStep);
    resize(kClientWidth, kClientHeight);

    paTest_ = makeScreen("paTest", this);
    paPassword_ = makeScreen("PaPassword", this);
    paPassword_->raise();
}

void MainWindow::completeCreation() {
    if (created_) {
        return;
    }
    created_ = true;
    buildPasswordScreen();
    buildTestScreen();
    applySpecs();
    applyTabOrder();
    layoutScreens();
    // The test screen's controls are visible (behind the sign-in screen); made after the
    // screen itself was shown, they need telling.
    for (QWidget* w : {static_cast<QWidget*>(gbInstr_), static_cast<QWidget*>(gbQuestions_),
                       static_cast<QWidget*>(bbFinish_), static_cast<QWidget*>(bbStart_),
                       static_cast<QWidget*>(sbShotInstr_)}) {
        w->show();
    }

    qApp->installEventFilter(this);
    FormCreate();
    emit created();
}

void MainWindow::completeCreationAfterFirstPaint() {
    // The screen in front covers the whole window, so its paint is the window's first frame.
    paPassword_->installEventFilter(this);
}

MainWindow::~MainWindow() {
    qApp->removeEventFilter(this);
}

void MainWindow::FormCreate() {
    workstation_.playSound("ID_start");
    workstation_.activateKeyboardLayout("00000409");
    controller_.Initialise();
#ifdef _WIN32
    // The real system menu; its command arrives in nativeEvent.
    win::appendAboutEntry(winId(), kCommandAbout);
#else
    // X11 has no system menu of the window's own: a context menu stands in.
    systemMenu_ = new SystemMenu(this);
    systemMenu_->addAboutEntry();
    connect(systemMenu_, &SystemMenu::commandChosen, this, &MainWindow::WMSysCommand);
#endif
    workstation_.hideTaskbar();
}

void MainWindow::buildPasswordScreen() {
    gbSex_ = new CaptionFrame(paPassword_);
    cbSex_ = new QComboBox(gbSex_);
    cbSex_->setEditable(true);
    cbSex_->setInsertPolicy(QComboBox::NoInsert);
    cbSex_->addItems({QStringLiteral("Мужской"), QStringLiteral("Женский")});
    ceDateBurn_ = new DateEdit(gbSex_);
    groupBoxUser_ = new CaptionFrame(paPassword_);
    editUser_ = new QLineEdit(groupBoxUser_);
    groupBoxPasswrd_ = new CaptionFrame(paPassword_);
    editPassword_ = new QLineEdit(groupBoxPasswrd_);
    auto* star = new PasswordStarStyle();
    star->setParent(editPassword_);
    editPassword_->setStyle(star);
    editPassword_->setEchoMode(QLineEdit::Password);

    btnEnter_ = new GlyphButton(kEnterGlyphSpacing, paPassword_);
    btnEnter_->setIcon(twoStateGlyph(QStringLiteral("enter")));
    btnExit_ = new GlyphButton(kExitGlyphSpacing, paPassword_);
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
    gbInstr_ = new CaptionFrame(paTest_);
    mInstruction_ = new QTextEdit(gbInstr_);
    mInstruction_->setReadOnly(true);
    mInstruction_->setAcceptRichText(false);
    mInstruction_->setTabChangesFocus(false);
    mInstruction_->setLineWrapMode(QTextEdit::NoWrap);
    mInstruction_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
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

    gbQuestions_ = new CaptionFrame(paTest_);
    scale_ = new AnswerScale(gbQuestions_);
    scale_->setAccessibleName(QStringLiteral("Шкала оценок 2 1 0 1 2"));
    scale_->setOnPress([this] { controller_.sbAnswerSelectClick(); });
    meLeft_ = new QPlainTextEdit(gbQuestions_);
    meRight_ = new QPlainTextEdit(gbQuestions_);
    for (QPlainTextEdit* me : {meLeft_, meRight_}) {
        me->setLineWrapMode(QPlainTextEdit::WidgetWidth);
        me->setWordWrapMode(QTextOption::WordWrap);
        me->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        me->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        me->setTabChangesFocus(true);
    }
    meLeft_->setAccessibleName(QStringLiteral("Высказывание 1"));
    meRight_->setAccessibleName(QStringLiteral("Высказывание 2"));

    bbFinish_ = new QPushButton(paTest_);
    bbFinish_->setEnabled(false);
    bbStart_ = new QPushButton(paTest_);
    for (QPushButton* b : {bbFinish_, bbStart_}) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }
    bbFinish_->setAccessibleName(QStringLiteral("Продолжение"));
    bbStart_->setAccessibleName(QStringLiteral("Старт"));
    connect(bbFinish_, &QPushButton::clicked, this, [this] { controller_.bbFinishClick(); });
    connect(bbStart_, &QPushButton::clicked, this, [this] { controller_.bbStartClick(); });

    sbShotInstr_ = new HintStatusBar(kProgressPanelWidth, paTest_);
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
        w->setGeometry(spec.geometry);
        w->setFont(designFont(spec.face, spec.pixelSize, spec.bold));
        setCaptionColour(w, spec.maroon ? kMaroon : QColor(Qt::black));
        // An empty text in the tables is no design text: the control keeps what it was built
        // with (the instruction).
        if (spec.text[0] != '\0') {
            setControlText(w, QString::fromUtf8(spec.text));
        }
    };
    // Name the widgets first, so that the tables find them.
    const std::pair<QWidget*, const char*> names[] = {
        {gbSex_, "gbSex"},
        {cbSex_, "cbSex"},
        {ceDateBurn_, "ceDateBurn"},
        {groupBoxUser_, "GroupBoxUser"},
        {editUser_, "EditUser"},
        {groupBoxPasswrd_, "GroupBoxPasswrd"},
        {editPassword_, "EditPassword"},
        {btnEnter_, "BtnEnter"},
        {btnExit_, "BtnExit"},
        {gbInstr_, "gbInstr"},
        {mInstruction_, "mInstruction"},
        {gbQuestions_, "gbQuestions"},
        {scale_, "paScale"},
        {meLeft_, "meLeft"},
        {meRight_, "meRight"},
        {bbFinish_, "bbFinish"},
        {bbStart_, "bbStart"},
        {sbShotInstr_, "sbShotInstr"},
    };
    for (const auto& [w, name] : names) {
        w->setObjectName(QString::fromLatin1(name));
    }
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

bool MainWindow::dateAllowsEnter() {
    // In subject entry the Enter action may begin the test, which covers the date field: its
    // text is checked first, as leaving the field would check it.
    if (!controller_.state().SubjectEntry || controller_.state().Stage != 1) {
        return true;
    }
    return ceDateBurn_->acceptText();
}

void MainWindow::runEnterAction() {
    if (dateAllowsEnter()) {
        controller_.BtnEnterClick();
    }
}

void MainWindow::setAboutBox(AboutBox* aboutBox) {
    aboutBox_ = aboutBox;
}

void MainWindow::WMSysCommand(int command) {
    if (command == kCommandAbout && aboutBox_ != nullptr) {
        aboutBox_->showFromMenu();
    }
    // The window's default handling.
    switch (command) {
    case kCommandMinimize:
        showMinimized();
        break;
    case kCommandMaximize:
        showMaximized();
        break;
    case kCommandRestore:
        showNormal();
        break;
    case kCommandClose:
        close();
        break;
    default:
        break;
    }
}

void MainWindow::showSystemMenu(const QPoint& globalPos) {
    if (systemMenu_ == nullptr) {
        return;
    }
    systemMenu_->updateFor(windowState());
    systemMenu_->popup(globalPos);
}

bool MainWindow::nativeEvent(const QByteArray& eventType, void* message, qintptr* result) {
#ifdef _WIN32
    // The About entry; the system's default handling follows for every command.
    if (win::systemCommandOf(message) == kCommandAbout) {
        WMSysCommand(kCommandAbout);
    }
#endif
    return QWidget::nativeEvent(eventType, message, result);
}

void MainWindow::contextMenuEvent(QContextMenuEvent* event) {
    if (systemMenu_ != nullptr) {
        showSystemMenu(event->globalPos());
    }
    event->accept();
}

bool MainWindow::ownsKeyReceiver(QWidget* receiver) const {
    // The sex list, dropped down, is part of its combo box: its keys reach the list first.
    QWidget* list = cbSex_->view();
    if (receiver->window() == list->window()) {
        return receiver == list;
    }
    // A key the focused control ignores travels on to its parents; only its first receiver
    // counts, so the handler sees each press once.
    QWidget* focus = QApplication::focusWidget();
    if (receiver != (focus != nullptr ? focus : this)) {
        return false;
    }
    return receiver->window() == this;
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == paPassword_ && event->type() == QEvent::Paint && !created_) {
        paPassword_->removeEventFilter(this);
        // Right after this frame reaches the screen; the controls it adds are all hidden.
        QTimer::singleShot(0, this, &MainWindow::completeCreation);
        return false;
    }
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType()) {
        return false;
    }
    auto* receiver = static_cast<QWidget*>(watched);
    if (!ownsKeyReceiver(receiver)) {
        return false;
    }
    auto* key = static_cast<QKeyEvent*>(event);
    // A covered control may keep the focus, but its keys reach only the window's handler.
    const bool covered = isCovered(receiver);
    KeyRoute route = classifyKey(*key, receiver);
    if (covered && route == KeyRoute::PressFocusedButton) {
        route = KeyRoute::Preview;
    }
    switch (route) {
    case KeyRoute::WindowMenu:
        // Where the window menu sits: the top-left corner of the client area.
        showSystemMenu(mapToGlobal(QPoint(0, 0)));
        return true;
    case KeyRoute::PressFocusedButton:
        static_cast<QPushButton*>(receiver)->click();
        return true;
    case KeyRoute::Navigation:
        return false;
    case KeyRoute::Preview:
        break;
    }
    const int virtualKey = virtualKeyOf(*key);
    const TestState& state = controller_.state();
    if (virtualKey == kKeyEnter && (state.Stage == 0 || state.Stage == 1) && !dateAllowsEnter()) {
        return true;
    }
    const int stage = state.Stage;
    const int item = state.ItemNo;
    controller_.FormKeyDown(virtualKey);
    // The Enter that showed the next pair is not typed into it as well.
    const bool advanced = stage == 3 && (state.ItemNo != item || state.Stage != stage);
    return covered || advanced; // otherwise the control still gets the key, unchanged
}

void MainWindow::closeEvent(QCloseEvent* event) {
    if (!closing_) {
        closing_ = true;
        workstation_.showTaskbar();
        if (aboutBox_ != nullptr) {
            aboutBox_->hide();
        }
    }
    event->accept();
    emit closed();
}

void MainWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (QScreen* s = screen()) {
        connect(s, &QScreen::availableGeometryChanged, this, &MainWindow::fitToScreen,
                Qt::UniqueConnection);
    }
    fitToScreen();
    refitWhileReframed();
}

void MainWindow::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange) {
        fitToScreen();
        refitWhileReframed();
    }
}

void MainWindow::refitWhileReframed() {
    constexpr int kRefits = 20;
    constexpr int kRefitIntervalMs = 50;
    if (refit_ == nullptr) {
        refit_ = new QTimer(this);
        refit_->setInterval(kRefitIntervalMs);
        connect(refit_, &QTimer::timeout, this, [this] {
            fitToScreen();
            if (--refitsLeft_ <= 0) {
                refit_->stop();
            }
        });
    }
    refitsLeft_ = kRefits;
    refit_->start();
}

void MainWindow::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    // A frame that changes (restored, the window manager adds its border) moves the client
    // area: the room left inside the frame may have changed.
    fitToScreen();
}

void MainWindow::fitToScreen() {
    const QScreen* s = screen();
    if (s == nullptr) {
        return;
    }
    // Restored, the window keeps its designed size, but never more than the screen's
    // available area leaves for the client area inside the frame.
    const QMargins frame = windowHandle() != nullptr ? windowHandle()->frameMargins() : QMargins();
    const QSize room = s->availableGeometry().size() -
                       QSize(frame.left() + frame.right(), frame.top() + frame.bottom());
    const QSize restored = QSize(kClientWidth, kClientHeight).boundedTo(room);
    if (baseSize() != restored) {
        setBaseSize(restored);
    }
    if (minimumSize() != restored) {
        setMinimumSize(restored);
    }
    // The widget hands its base size and steps to its native window only when they change,
    // so the ones given before that window existed are set on it here.
    if (QWindow* native = windowHandle()) {
        const QSize step(kNoResizeStep, kNoResizeStep);
        if (native->baseSize() != restored) {
            native->setBaseSize(restored);
        }
        if (native->minimumSize() != restored) {
            native->setMinimumSize(restored);
        }
        if (native->sizeIncrement() != step) {
            native->setSizeIncrement(step);
        }
    }
    if (windowState() == Qt::WindowNoState && size() != restored) {
        resize(restored);
    }
}

void MainWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutScreens();
}

void MainWindow::layoutScreens() {
    paPassword_->setGeometry(rect());
    paTest_->setGeometry(rect());
    if (sbShotInstr_ != nullptr) {
        sbShotInstr_->setGeometry(0, height() - kStatusBarHeight, width(), kStatusBarHeight);
    }
}

QWidget* MainWindow::widgetOf(Element element) const {
    switch (element) {
    case Element::PaPassword:
        return paPassword_;
    case Element::GroupBoxUser:
        return groupBoxUser_;
    case Element::EditUser:
        return editUser_;
    case Element::GroupBoxPasswrd:
        return groupBoxPasswrd_;
    case Element::EditPassword:
        return editPassword_;
    case Element::BtnEnter:
        return btnEnter_;
    case Element::BtnExit:
        return btnExit_;
    case Element::gbSex:
        return gbSex_;
    case Element::cbSex:
        return cbSex_;
    case Element::paTest:
        return paTest_;
    case Element::sbShotInstr:
        return sbShotInstr_;
    case Element::bbFinish:
        return bbFinish_;
    case Element::gbQuestions:
        return gbQuestions_;
    case Element::meLeft:
        return meLeft_;
    case Element::meRight:
        return meRight_;
    case Element::bbStart:
        return bbStart_;
    case Element::mInstruction:
        return mInstruction_;
    }
    return nullptr;
}

void MainWindow::releaseFocusFrom(QWidget* widget) {
    QWidget* focus = QApplication::focusWidget();
    if (focus != nullptr && (focus == widget || widget->isAncestorOf(focus))) {
        QWidget::setFocus(Qt::OtherFocusReason);
    }
}

void MainWindow::setVisible(Element element, bool visible) {
    QWidget* w = widgetOf(element);
    if (!visible) {
        releaseFocusFrom(w);
    }
    w->setVisible(visible);
}

void MainWindow::setText(Element element, std::string_view text) {
    setControlText(widgetOf(element), fromUtf8(text));
}

std::string MainWindow::text(Element element) const {
    const QWidget* w = widgetOf(element);
    QString value;
    if (auto* edit = qobject_cast<const QLineEdit*>(w)) {
        value = edit->text();
    } else if (auto* plain = qobject_cast<const QPlainTextEdit*>(w)) {
        value = plain->toPlainText();
    } else if (auto* rich = qobject_cast<const QTextEdit*>(w)) {
        value = rich->toPlainText();
    } else if (auto* box = qobject_cast<const QGroupBox*>(w)) {
        value = box->title();
    }
    return value.toStdString();
}

void MainWindow::clearText(Element element) {
    QWidget* w = widgetOf(element);
    if (auto* edit = qobject_cast<QLineEdit*>(w)) {
        edit->clear();
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(w)) {
        plain->clear();
    } else if (auto* rich = qobject_cast<QTextEdit*>(w)) {
        rich->clear();
    }
}

void MainWindow::disablePasswordMask() {
    editPassword_->setEchoMode(QLineEdit::Normal);
}

void MainWindow::setFocus(Element element) {
    QWidget* w = widgetOf(element);
    if (!w->isVisible() || !w->isEnabled()) {
        showFrameworkError(this, QStringLiteral("Cannot focus a disabled or invisible window"));
        return;
    }
    w->setFocus(Qt::OtherFocusReason);
}

void MainWindow::setFinishEnabled(bool enabled) {
    if (!enabled) {
        releaseFocusFrom(bbFinish_);
    }
    bbFinish_->setEnabled(enabled);
}

bool MainWindow::finishEnabled() const {
    return bbFinish_->isEnabled();
}

void MainWindow::bringPasswordScreenToFront() {
    paPassword_->raise();
    passwordInFront_ = true;
}

void MainWindow::sendPasswordScreenToBack() {
    paPassword_->lower();
    passwordInFront_ = false;
}

void MainWindow::setStatusText(StatusPanel panel, std::string_view text) {
    statusPanels_[static_cast<int>(panel)]->setText(fromUtf8(text));
}

int MainWindow::sexIndex() const {
    // With an editable text part, the entry chosen is the one the text names exactly.
    return cbSex_->findText(cbSex_->currentText(), Qt::MatchExactly | Qt::MatchCaseSensitive);
}

void MainWindow::setSexIndex(int index) {
    cbSex_->setCurrentIndex(index);
}

void MainWindow::closeWindow() {
    close();
}

void MainWindow::clearInstruction() {
    mInstruction_->clear();
    instructionCentred_ = false;
    instructionLines_ = 0;
}

void MainWindow::setInstructionFont(int pixelSize, bool bold, Rgb colour) {
    // The face stays; size, weight and colour change.
    QFont font = mInstruction_->font();
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    font.setItalic(false);
    font.setUnderline(false);
    font.setStrikeOut(false);
    mInstruction_->setFont(font);
    mInstruction_->document()->setDefaultFont(font);
    QPalette p = mInstruction_->palette();
    p.setColor(QPalette::Text, QColor(colour.r, colour.g, colour.b));
    mInstruction_->setPalette(p);
}

void MainWindow::centreInstruction() {
    instructionCentred_ = true;
    QTextOption option = mInstruction_->document()->defaultTextOption();
    option.setAlignment(Qt::AlignHCenter);
    mInstruction_->document()->setDefaultTextOption(option);
    mInstruction_->setLineWrapMode(QTextEdit::WidgetWidth);
}

void MainWindow::appendInstructionLine(std::string_view line) {
    // As a list of lines: the first line fills the empty box, each later one starts a block.
    QTextDocument* document = mInstruction_->document();
    QTextCursor cursor(document);
    cursor.movePosition(QTextCursor::End);
    if (instructionLines_ > 0) {
        cursor.insertBlock();
    }
    cursor.insertText(fromUtf8(line));
    ++instructionLines_;
    if (instructionCentred_) {
        QTextBlockFormat format = cursor.blockFormat();
        format.setAlignment(Qt::AlignHCenter);
        cursor.setBlockFormat(format);
    }
}

void MainWindow::createScaleButtons() {
    scale_->createButtons();
}

void MainWindow::clearScale() {
    scale_->clear();
}

bool MainWindow::scaleButtonDown(int n) const {
    return scale_->isDown(n);
}

void MainWindow::setScaleCaptionColour(int n, Rgb colour) {
    scale_->setCaptionColour(n, colour);
}

void MainWindow::switchToRussianLayout() {
    workstation_.activateKeyboardLayout("00000419");
}

void MainWindow::playFinishSound() {
    workstation_.playSound("ID_Finish");
}

void MainWindow::moveMouse(std::uint16_t x, std::uint16_t y) {
    workstation_.moveMouse(x, y);
}

} // namespace velmora
