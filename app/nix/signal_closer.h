#pragma once

#include <QObject>

class QSocketNotifier;
class QWidget;

namespace velmora {

// Turns SIGTERM, SIGINT, SIGHUP and SIGQUIT into a normal close of the window, so that everything
// the close handler restores (the panel) comes back. The handler only writes a byte to a pipe; the
// window is closed from the event loop.
class SignalCloser : public QObject {
    Q_OBJECT
public:
    explicit SignalCloser(QWidget* window);
    ~SignalCloser() override;

private:
    QWidget* window_;
    QSocketNotifier* notifier_ = nullptr;
};

} // namespace velmora
