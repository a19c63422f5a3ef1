/*
 * Shows the five-step answer scale: painted tick lines with a row of checkable buttons above them.
 * createButtons() builds the row and its exclusive group; a click first lets the group settle
 * which button is down, then runs the onPress_ callback. isDown() and setCaptionColour() reach the
 * current set through button(), which handles numbers out of range and the time before the first
 * set exists.
 */
#include "ui/answer_scale.h"

#include "ui/design_font.h"
#include "ui/design_scale.h"

#include <QPainter>

namespace velmora {

namespace {

constexpr const char* kCaptions[] = {"2", "1", "0", "1", "2"};
constexpr const char* kAccessibleNames[] = {
    "2: высказывание 1 подходит полностью", "1: высказывание 1 подходит скорее",
    "0: затрудняюсь ответить", "1: высказывание 2 подходит скорее",
    "2: высказывание 2 подходит полностью"};
constexpr int kButtonWidth = 40;
constexpr int kButtonHeight = 36;
constexpr int kButtonTop = 12;
constexpr int kButtonPitch = 55;
// Button n starts at 5 + 55 * (n - 1): the third at 115, so its middle, 135, lies over the tick at
// 134.
constexpr int kFirstButtonLeft = 5;

// The scale drawn under the buttons: one horizontal line and a tick under each button.
constexpr QRect kScaleLines[] = {
    {24, 68, 224, 1}, {24, 47, 1, 22},  {79, 47, 1, 22},
    {134, 47, 1, 22}, {192, 47, 1, 22}, {247, 47, 1, 22},
};

} // namespace

// n must be 1 to 5, since it indexes both caption tables unchecked.
ScaleButton::ScaleButton(int n, QWidget* parent) : QToolButton(parent) {
    setObjectName(QStringLiteral("ScaleButton%1").arg(n));
    setText(QString::fromLatin1(kCaptions[n - 1]));
    setAccessibleName(QString::fromUtf8(kAccessibleNames[n - 1]));
    setCheckable(true);
    setAutoRaise(false);
    setFocusPolicy(Qt::NoFocus);
    setDesignFont(this, designFont("System", 32, true), 32);
    setDesignGeometry(this, QRect(kFirstButtonLeft + kButtonPitch * (n - 1), kButtonTop,
                                  kButtonWidth, kButtonHeight));
    setCaptionColour(Qt::black);
}

void ScaleButton::setCaptionColour(const QColor& colour) {
    QPalette p = palette();
    p.setColor(QPalette::ButtonText, colour);
    setPalette(p);
}

AnswerScale::AnswerScale(QWidget* parent) : QWidget(parent) {}

void AnswerScale::createButtons() {
    // A further set is laid over any earlier one, which stays where it is.
    group_ = new QButtonGroup(this);
    group_->setExclusive(true);
    for (int n = 1; n <= kButtonCount; ++n) {
        auto* b = new ScaleButton(n, this);
        group_->addButton(b, n);
        // A child added to a parent that is already visible stays hidden until it is shown.
        b->show();
        buttons_[std::size_t(n - 1)] = b;
    }
    connect(group_, &QButtonGroup::buttonClicked, this, [this](QAbstractButton*) {
        if (onPress_) {
            onPress_();
        }
    });
}

void AnswerScale::clear() {
    if (group_ == nullptr) {
        return;
    }
    // An exclusive group will not release the button that is down.
    group_->setExclusive(false);
    // setChecked() emits no clicked signal, so clearing does not run onPress_. Only the current
    // set is released.
    for (auto* b : buttons_) {
        b->setCaptionColour(Qt::black);
        b->setChecked(false);
    }
    group_->setExclusive(true);
}

bool AnswerScale::isDown(int n) const {
    const auto* b = button(n);
    return b != nullptr && b->isChecked();
}

void AnswerScale::setCaptionColour(int n, Rgb colour) {
    if (auto* b = button(n)) {
        b->setCaptionColour(QColor(colour.r, colour.g, colour.b));
    }
}

ScaleButton* AnswerScale::button(int n) const {
    // The array starts out filled with nulls, so a valid number also gives null before
    // createButtons().
    if (n < 1 || n > kButtonCount) {
        return nullptr;
    }
    return buttons_[std::size_t(n - 1)];
}

void AnswerScale::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Placed at the window's scale; a line stays a line, thickened only at twice the size.
    const DesignScale scale = DesignScale::of(this);
    for (const QRect& designed : kScaleLines) {
        QRect r = scale.rect(designed);
        if (designed.width() == 1) {
            r.setWidth(scale.line());
        }
        if (designed.height() == 1) {
            r.setHeight(scale.line());
        }
        painter.fillRect(r, Qt::black);
    }
}

} // namespace velmora
