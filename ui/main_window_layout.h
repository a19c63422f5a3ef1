#pragma once

#include <QRect>

namespace velmora {

// The designed client area of the main window.
inline constexpr int kClientWidth = 1024;
inline constexpr int kClientHeight = 765;
inline constexpr int kStatusBarHeight = 22;

// One control of the main window as designed: where it sits in its parent, its caption or
// text, its font (face and pixel height at 96 dpi) and its place in its parent's tab order.
struct ControlSpec {
    const char* name;
    const char* parent;
    QRect geometry;
    const char* text;
    const char* face;
    int pixelSize;
    bool bold;
    bool maroon; // caption colour; black otherwise
    int tabOrder;
};

// The sign-in and subject-entry screen.
inline constexpr ControlSpec kPasswordScreen[] = {
    {"gbSex",
     "PaPassword",
     {303, 120, 338, 73},
     "Укажите пол и дату рожд. обследуемого",
     "MS Sans Serif",
     16,
     false,
     true,
     4},
    {"cbSex", "gbSex", {26, 30, 137, 28}, "Выбрать пол", "MS Sans Serif", 16, false, false, 0},
    {"ceDateBurn", "gbSex", {179, 30, 137, 28}, "11.11.1951", "MS Sans Serif", 16, false, false, 1},
    {"GroupBoxUser",
     "PaPassword",
     {303, 208, 338, 73},
     "Введите имя пользователя",
     "MS Sans Serif",
     16,
     false,
     true,
     0},
    {"EditUser", "GroupBoxUser", {16, 28, 305, 28}, "", "MS Sans Serif", 16, false, false, 0},
    {"GroupBoxPasswrd",
     "PaPassword",
     {303, 296, 338, 73},
     "Введите пароль",
     "MS Sans Serif",
     16,
     false,
     true,
     1},
    {"EditPassword",
     "GroupBoxPasswrd",
     {16, 28, 305, 28},
     "",
     "MS Sans Serif",
     16,
     false,
     false,
     0},
    {"BtnEnter",
     "PaPassword",
     {272, 408, 145, 33},
     "Enter - Ввод",
     "MS Sans Serif",
     16,
     false,
     false,
     2},
    {"BtnExit",
     "PaPassword",
     {528, 408, 145, 33},
     "Esc - Выход",
     "MS Sans Serif",
     16,
     false,
     false,
     3},
};

// The test screen. The status bar keeps to the bottom edge of the window.
inline constexpr ControlSpec kTestScreen[] = {
    {"gbInstr", "paTest", {8, 8, 1008, 457}, " Инструкция ", "Arial", 19, false, true, 4},
    {"mInstruction", "gbInstr", {8, 24, 990, 425}, "", "Courier New", 19, false, false, 0},
    {"gbQuestions", "paTest", {10, 504, 1008, 161}, "", "Times New Roman", 19, false, false, 2},
    {"paScale", "gbQuestions", {368, 72, 273, 73}, "", "Times New Roman", 19, false, false, 0},
    {"meLeft", "gbQuestions", {24, 28, 329, 114}, "", "Courier New", 24, false, false, 1},
    {"meRight", "gbQuestions", {656, 28, 329, 114}, "", "Courier New", 24, false, false, 2},
    {"bbFinish", "paTest", {398, 682, 222, 32}, "Продолжение", "MS Sans Serif", 16, true, false, 1},
    {"bbStart", "paTest", {896, 682, 108, 32}, "Старт", "MS Sans Serif", 16, true, false, 3},
    {"sbShotInstr", "paTest", {0, 743, 1024, 22}, "", "Times New Roman", 17, false, false, 5},
};

inline constexpr int kProgressPanelWidth = 80;

} // namespace velmora
