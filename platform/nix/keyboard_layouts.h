#pragma once

#include <string_view>

namespace velmora {

// Windows keyboard layout names and the XKB layouts that stand for them.
struct KeyboardLayout {
    std::string_view windowsName;
    std::string_view xkbLayout;
};

inline constexpr KeyboardLayout kKeyboardLayouts[] = {
    {"00000409", "us"}, // US English: sign-in
    {"00000419", "ru"}, // Russian: the subject's details
};

// The XKB layout for a Windows layout name; empty when the program does not know it.
constexpr std::string_view xkbLayoutFor(std::string_view windowsName) {
    for (const auto& layout : kKeyboardLayouts) {
        if (layout.windowsName == windowsName) {
            return layout.xkbLayout;
        }
    }
    return {};
}

} // namespace velmora
