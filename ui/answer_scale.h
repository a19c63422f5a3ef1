#pragma once

#include "core/test_view.h"

#include <QButtonGroup>
#include <QToolButton>
#include <QWidget>

#include <array>
#include <functional>

namespace velmora {

// One button of the scale: checkable, never takes the keyboard focus, raised frame, sunken
// while down.
class ScaleButton : public QToolButton {
    Q_OBJECT
public:
    ScaleButton(int n, QWidget* parent);
    void setCaptionColour(const QColor& colour);
};

// The panel paScale: the scale's tick lines, and the five buttons once they are created.
class AnswerScale : public QWidget {
    Q_OBJECT
public:
    static constexpr int kButtonCount = 5;

    explicit AnswerScale(QWidget* parent = nullptr);

    // Called after every counted press, with the pressed button already the only one down.
    void setOnPress(std::function<void()> onPress) { onPress_ = std::move(onPress); }

    // Creates a set of five buttons, all up, and makes it the current set.
    void createButtons();
    // Releases all five buttons and blackens their captions.
    void clear();
    bool isDown(int n) const;
    void setCaptionColour(int n, Rgb colour);
    // Buttons 1..5 of the current set; null before the first set is created.
    ScaleButton* button(int n) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::array<ScaleButton*, kButtonCount> buttons_{};
    QButtonGroup* group_ = nullptr;
    std::function<void()> onPress_;
};

} // namespace velmora
