#pragma once

#include <QDBusConnection>
#include <QString>

namespace velmora {

// Plasma's panels kept off the screen, and the program's main window over all of it, by a
// script run inside KWin (its /Scripting interface on the session bus). The script lets go by
// itself when the program's last window goes, however the program ends: the panels back, the
// user's keyboard layout back (when the program switches layouts), and the script unloaded;
// it holds nothing once the program's bus connection is gone; release() lets go at once. The
// scripts' text is handed to KWin through a memory file of this process, so no file of ours is left
// on disk.
class KwinPanelHold {
public:
    static constexpr const char* kService = "org.kde.KWin";
    static constexpr const char* kPath = "/Scripting";
    static constexpr const char* kInterface = "org.kde.kwin.Scripting";

    // Whether KWin's scripting answers on the bus.
    static bool answers(const QDBusConnection& bus);

    // layoutBefore: KWin's number of the user's layout, put back at the end; -1 for none.
    KwinPanelHold(const QDBusConnection& bus, qint64 pid, int layoutBefore);
    ~KwinPanelHold();
    KwinPanelHold(const KwinPanelHold&) = delete;
    KwinPanelHold& operator=(const KwinPanelHold&) = delete;

    // Once; a later call does nothing, also after release().
    void hold();
    void release();

    QString holdName() const;
    QString releaseName() const;

private:
    // Loads the text as the script of that name and runs it; the memory file holding it, or
    // -1 when KWin did not take it.
    int run(const QString& name, const QString& text);

    QDBusConnection bus_;
    qint64 pid_;
    int layoutBefore_;
    int holdFile_ = -1;
    bool held_ = false;
    bool released_ = false;
};

// The scripts' text, for the program of that process id and unique bus name.
QString kwinHoldScript(qint64 pid, const QString& name, int layoutBefore, const QString& bus);
QString kwinReleaseScript(qint64 pid, const QString& name, int layoutBefore, const QString& bus);

} // namespace velmora
