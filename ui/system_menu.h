#pragma once

#include <QMenu>

namespace velmora {

// System-command identifiers of the window menu.
enum SystemCommand : int {
    kCommandAbout = 1025,
    kCommandMinimize = 0xF020,
    kCommandMaximize = 0xF030,
    kCommandClose = 0xF060,
    kCommandRestore = 0xF120,
};

// The main window's window menu as this desktop offers it: the usual window commands, then a
// separator and "О программе". Each entry carries its system-command identifier as data.
class SystemMenu : public QMenu {
    Q_OBJECT
public:
    explicit SystemMenu(QWidget* parent);
    // Appends the About entry after a separator, both with the About command.
    void addAboutEntry();
    // Enables the entries that make sense for the window's current state.
    void updateFor(Qt::WindowStates states);

signals:
    void commandChosen(int command);

private:
    QAction* addCommand(const QString& text, int command);
};

} // namespace velmora
