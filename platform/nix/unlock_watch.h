#pragma once

#include <QDBusConnection>
#include <QObject>

#include <functional>

namespace velmora {

// Calls back whenever a lock screen on the session bus says it has gone (its ActiveChanged
// signal with false): Cinnamon's, GNOME's, MATE's, Xfce's and the freedesktop one, from any
// sender and object path. A lock screen may switch the keyboard layout for its password and
// not always switch it back; what the program set is set again from here. A stray signal
// costs no more than setting the same layout once more.
class UnlockWatch final : public QObject {
    Q_OBJECT
public:
    UnlockWatch(const QDBusConnection& bus, std::function<void()> unlocked);
    ~UnlockWatch() override;
    UnlockWatch(const UnlockWatch&) = delete;
    UnlockWatch& operator=(const UnlockWatch&) = delete;

private slots:
    void activeChanged(bool active);

private:
    QDBusConnection bus_;
    std::function<void()> unlocked_;
};

} // namespace velmora
