#pragma once

#include <QObject>

class QWidget;

namespace velmora {

// Where no window manager runs (a bare X session, such as the station session), nobody acts on
// what the program's windows ask of one: this does it for them, watching every window of the
// application. A maximised window is made to cover its screen; a restored main window is
// centred on it, and a dialog, outlined, over the window it belongs to; a window that is shown
// takes the keyboard focus, and when a dialog goes its window takes it back; Alt+F4 closes the
// window it is pressed in. While a window manager runs it changes nothing.
class WindowManagerStandIn : public QObject {
public:
    explicit WindowManagerStandIn(QObject* parent = nullptr);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    static void place(QWidget* window);
    static void activateMainWindow(const QWidget* gone);
};

} // namespace velmora
