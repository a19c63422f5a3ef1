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

class MainWindow;

// The application's key presses, seen before the focused control gets them: those meant for
// the main window's controls go to its key handler, the rest pass on untouched.
class KeyRouter : public QObject {
public:
    explicit KeyRouter(MainWindow& window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool ownsKeyReceiver(QWidget* receiver) const;

    MainWindow& window_;
};

} // namespace velmora
