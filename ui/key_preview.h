#pragma once

#include <QKeyEvent>
#include <QWidget>

namespace velmora {

// What the main window does with a key press before the focused control gets it.
enum class KeyRoute {
    Preview,            // the window's key handler sees it, then the control
    PressFocusedButton, // Enter on a focused push button presses the button instead
    Navigation,         // Tab and arrows the control does not take: dialog navigation only
    WindowMenu,         // the Menu key or Shift+F10 opens the window menu
};

KeyRoute classifyKey(const QKeyEvent& event, const QWidget* receiver);

// The key's Windows virtual-key code (Enter 13, Esc 27); modifiers are not part of it.
int virtualKeyOf(const QKeyEvent& event);

} // namespace velmora
