#pragma once

#include <QRect>

namespace velmora {

// The designed client area of the main window.
inline constexpr int kClientWidth = 1024;
inline constexpr int kClientHeight = 765;
inline constexpr int kStatusBarHeight = 22;

// What a control is: the window makes each of a kind the same way, then gives it its part.
enum class ControlKind {
    Frame,       // a box with a caption
    SexList,     // the editable list of the two sexes
    DateField,   // the date field with its calendar button
    LineEdit,    // a one-line field
    GlyphButton, // a button with a glyph left of its text
    Instruction, // the read-only instruction box
    Scale,       // the answer scale
    Statement,   // a statement's word-wrapped box
    Button,      // a plain push button
    StatusBar,   // the hint bar with its two panels
};

// One control of the main window as designed: its name and kind, where it sits in its parent,
// its caption or text, its font (face and pixel height at 96 dpi), its place in its parent's
// tab order, and for a glyph button the gap between glyph and text. The window makes its
// controls from these tables, in their order.
struct ControlSpec {
    const char* name;
    ControlKind kind;
    const char* parent;
    QRect geometry;
    const char* text;
    const char* face;
    int pixelSize;
    bool bold;
    bool maroon; // caption colour; black otherwise
    int tabOrder;
    int glyphSpacing;
};

// The sign-in and subject-entry screen.
// One control a row.
// clang-format off
inline constexpr ControlSpec kPasswordScreen[] = {
    {"gbSex",           ControlKind::Frame,       "PaPassword",      {303, 120, 338, 73}, "Укажите пол и дату рожд. обследуемого", "MS Sans Serif", 16, false, true,  4, 0},
    {"cbSex",           ControlKind::SexList,     "gbSex",           {26, 30, 137, 28},   "Выбрать пол",                           "MS Sans Serif", 16, false, false, 0, 0},
    {"ceDateBurn",      ControlKind::DateField,   "gbSex",           {179, 30, 137, 28},  "11.11.1951",                            "MS Sans Serif", 16, false, false, 1, 0},
    {"GroupBoxUser",    ControlKind::Frame,       "PaPassword",      {303, 208, 338, 73}, "Введите имя пользователя",              "MS Sans Serif", 16, false, true,  0, 0},
    {"EditUser",        ControlKind::LineEdit,    "GroupBoxUser",    {16, 28, 305, 28},   "",                                      "MS Sans Serif", 16, false, false, 0, 0},
    {"GroupBoxPasswrd", ControlKind::Frame,       "PaPassword",      {303, 296, 338, 73}, "Введите пароль",                        "MS Sans Serif", 16, false, true,  1, 0},
    {"EditPassword",    ControlKind::LineEdit,    "GroupBoxPasswrd", {16, 28, 305, 28},   "",                                      "MS Sans Serif", 16, false, false, 0, 0},
    {"BtnEnter",        ControlKind::GlyphButton, "PaPassword",      {272, 408, 145, 33}, "Enter - Ввод",                          "MS Sans Serif", 16, false, false, 2, 12},
    {"BtnExit",         ControlKind::GlyphButton, "PaPassword",      {528, 408, 145, 33}, "Esc - Выход",                           "MS Sans Serif", 16, false, false, 3, 8},
};
// clang-format on

// The test screen. The status bar keeps to the bottom edge of the window.
// One control a row.
// clang-format off
inline constexpr ControlSpec kTestScreen[] = {
    {"gbInstr",      ControlKind::Frame,       "paTest",      {8, 8, 1008, 457},    " Инструкция ", "Arial",           19, false, true,  4, 0},
    {"mInstruction", ControlKind::Instruction, "gbInstr",     {8, 24, 990, 425},    "",             "Courier New",     19, false, false, 0, 0},
    {"gbQuestions",  ControlKind::Frame,       "paTest",      {10, 504, 1008, 161}, "",             "Times New Roman", 19, false, false, 2, 0},
    {"paScale",      ControlKind::Scale,       "gbQuestions", {368, 72, 273, 73},   "",             "Times New Roman", 19, false, false, 0, 0},
    {"meLeft",       ControlKind::Statement,   "gbQuestions", {24, 28, 329, 114},   "",             "Courier New",     24, false, false, 1, 0},
    {"meRight",      ControlKind::Statement,   "gbQuestions", {656, 28, 329, 114},  "",             "Courier New",     24, false, false, 2, 0},
    {"bbFinish",     ControlKind::Button,      "paTest",      {398, 682, 222, 32},  "Продолжение",  "MS Sans Serif",   16, true,  false, 1, 0},
    {"bbStart",      ControlKind::Button,      "paTest",      {896, 682, 108, 32},  "Старт",        "MS Sans Serif",   16, true,  false, 3, 0},
    {"sbShotInstr",  ControlKind::StatusBar,   "paTest",      {0, 743, 1024, 22},   "",             "Times New Roman", 17, false, false, 5, 0},
};
// clang-format on

inline constexpr int kProgressPanelWidth = 80;

} // namespace velmora
