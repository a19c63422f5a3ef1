#include "platform/nix/kwin_panel_hold.h"

#include <QByteArray>
#include <QDBusMessage>
#include <QDBusReply>
#include <QElapsedTimer>
#include <QThread>

#include <sys/mman.h>
#include <unistd.h>

namespace velmora {

namespace {

constexpr int kCallTimeoutMs = 2000;
// How long release() waits for the release script to have run (it unloads itself last); on a
// two-core station loaded with busy loops it took well under this.
constexpr int kReleaseTimeoutMs = 1000;

// What both scripts share: the program's process, and how panels are moved away and back.
// Panels are moved by a fixed distance beyond any screen, so that putting them back needs
// nothing remembered: a script that never saw them move can undo it exactly.
const char* const kCommon = R"(
"use strict";
const pid = %1;
const self = "%2";
const layoutBefore = %3; // the user's layout, by KWin's number; -1: the program switches none
const bus = "%4"; // the program's connection to the session bus, whose name is never reused
const away = 100000;
function ours(w, gone) {
    return w !== gone && w.pid === pid && w.normalWindow && !w.transient && !w.skipTaskbar;
}
function move(w, by) {
    const g = w.frameGeometry;
    w.frameGeometry = {x: g.x, y: g.y + by, width: g.width, height: g.height};
}
function off(w) { if (w.dock && w.frameGeometry.y > -away / 2) move(w, -away); }
function back(w) { if (w.dock && w.frameGeometry.y <= -away / 2) move(w, away); }
function unloadSelf() {
    callDBus("org.kde.KWin", "/Scripting", "org.kde.kwin.Scripting", "unloadScript", self);
}
// KWin's setLayout takes an unsigned number, which a script cannot pass: the layouts are
// stepped through until the user's is active again, then the rest follows.
function restoreLayout(then) {
    const keyboard = ["org.kde.keyboard", "/Layouts", "org.kde.KeyboardLayouts"];
    let steps = 0;
    function step() {
        callDBus(...keyboard, "getLayout", now => {
            if (now === layoutBefore || steps++ >= 16) { then(); return; }
            callDBus(...keyboard, "switchToNextLayout", step);
        });
    }
    if (layoutBefore < 0) then(); else step();
}
)";

// While a main window of the program is there: the panels off the screen (also ones that
// appear or move back meanwhile) and that window full screen above everything. When the last
// one goes, everything is put back and the script unloads itself.
const char* const kHold = R"(
const added = workspace.windowAdded || workspace.clientAdded;
const removed = workspace.windowRemoved || workspace.clientRemoved;
let held = false;
let done = false;
function cover(w) { if (ours(w)) { w.fullScreen = true; w.keepAbove = true; } }
function watch(w) { if (w.dock) w.frameGeometryChanged.connect(() => { if (held) off(w); }); }
// Only while the program's connection is there: a program killed before its window came up
// leaves no hold that a later process with the same id would get.
function alive(then) {
    callDBus("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
             "NameHasOwner", bus, owned => {
        if (owned) { then(); } else if (!held && !done) { done = true; unloadSelf(); }
    });
}
function take() {
    if (done || held || !workspace.stackingOrder.some(w => ours(w))) return;
    held = true;
    workspace.stackingOrder.forEach(off);
    workspace.stackingOrder.forEach(cover);
}
function update(gone) {
    if (done) return;
    const there = workspace.stackingOrder.some(w => ours(w, gone));
    if (there && !held) {
        alive(take);
    } else if (!there && held) {
        held = false;
        done = true;
        workspace.stackingOrder.forEach(back);
        restoreLayout(unloadSelf);
    } else if (!there) {
        alive(() => {});
    }
}
workspace.stackingOrder.forEach(watch);
added.connect(w => { watch(w); if (held) { off(w); cover(w); } update(); });
removed.connect(w => update(w));
update();
)";

// Everything the hold did undone, whatever it still knows, and then unloaded.
const char* const kRelease = R"(
for (const w of workspace.stackingOrder) {
    back(w);
    if (ours(w)) { w.keepAbove = false; w.fullScreen = false; }
}
restoreLayout(unloadSelf);
)";

QString script(const char* body, qint64 pid, const QString& name, int layoutBefore,
               const QString& bus) {
    return QString::fromLatin1(kCommon).arg(pid).arg(name).arg(layoutBefore).arg(bus) +
           QString::fromLatin1(body);
}

QDBusMessage scripting(const QString& method, const QVariantList& arguments) {
    QDBusMessage call = QDBusMessage::createMethodCall(
        QString::fromLatin1(KwinPanelHold::kService), QString::fromLatin1(KwinPanelHold::kPath),
        QString::fromLatin1(KwinPanelHold::kInterface), method);
    call.setArguments(arguments);
    return call;
}

bool loaded(const QDBusConnection& bus, const QString& name) {
    const QDBusReply<bool> reply =
        bus.call(scripting(QStringLiteral("isScriptLoaded"), {name}), QDBus::Block, kCallTimeoutMs);
    return reply.isValid() && reply.value();
}

} // namespace

QString kwinHoldScript(qint64 pid, const QString& name, int layoutBefore, const QString& bus) {
    return script(kHold, pid, name, layoutBefore, bus);
}

QString kwinReleaseScript(qint64 pid, const QString& name, int layoutBefore, const QString& bus) {
    return script(kRelease, pid, name, layoutBefore, bus);
}

bool KwinPanelHold::answers(const QDBusConnection& bus) {
    const QDBusMessage reply =
        bus.call(scripting(QStringLiteral("isScriptLoaded"), {QStringLiteral("velmora-probe")}),
                 QDBus::Block, kCallTimeoutMs);
    return reply.type() == QDBusMessage::ReplyMessage;
}

KwinPanelHold::KwinPanelHold(const QDBusConnection& bus, qint64 pid, int layoutBefore)
    : bus_(bus), pid_(pid), layoutBefore_(layoutBefore) {}

KwinPanelHold::~KwinPanelHold() {
    release();
    if (holdFile_ >= 0) {
        ::close(holdFile_);
    }
}

QString KwinPanelHold::holdName() const {
    return QStringLiteral("velmora-hold-%1").arg(pid_);
}

QString KwinPanelHold::releaseName() const {
    return QStringLiteral("velmora-release-%1").arg(pid_);
}

int KwinPanelHold::run(const QString& name, const QString& text) {
    const QByteArray bytes = text.toUtf8();
    const int file = ::memfd_create("velmora-kwin-script", MFD_CLOEXEC);
    if (file < 0) {
        return -1;
    }
    if (::write(file, bytes.constData(), std::size_t(bytes.size())) != ssize_t(bytes.size())) {
        ::close(file);
        return -1;
    }
    // KWin reads the file itself, through this process's descriptor, after the call.
    const QString path = QStringLiteral("/proc/%1/fd/%2").arg(::getpid()).arg(file);
    // A script of that name left by an earlier process with our id is of no use now.
    if (loaded(bus_, name)) {
        bus_.call(scripting(QStringLiteral("unloadScript"), {name}), QDBus::Block, kCallTimeoutMs);
    }
    const QDBusReply<int> id = bus_.call(scripting(QStringLiteral("loadScript"), {path, name}),
                                         QDBus::Block, kCallTimeoutMs);
    if (!id.isValid() || id.value() < 0) {
        ::close(file);
        return -1;
    }
    const QDBusMessage start = QDBusMessage::createMethodCall(
        QString::fromLatin1(kService), QStringLiteral("/Scripting/Script%1").arg(id.value()),
        QStringLiteral("org.kde.kwin.Script"), QStringLiteral("run"));
    bus_.call(start, QDBus::Block, kCallTimeoutMs);
    return file;
}

void KwinPanelHold::hold() {
    if (held_ || released_) {
        return;
    }
    held_ = true;
    holdFile_ =
        run(holdName(), kwinHoldScript(pid_, holdName(), layoutBefore_, bus_.baseService()));
}

void KwinPanelHold::release() {
    if (!held_ || released_) {
        return;
    }
    released_ = true;
    // The hold goes first, so that it does not move the panels away again.
    bus_.call(scripting(QStringLiteral("unloadScript"), {holdName()}), QDBus::Block,
              kCallTimeoutMs);
    const int file = run(releaseName(),
                         kwinReleaseScript(pid_, releaseName(), layoutBefore_, bus_.baseService()));
    if (file < 0) {
        return;
    }
    // Its file must stay readable until KWin has read and run it.
    QElapsedTimer clock;
    clock.start();
    while (loaded(bus_, releaseName()) && clock.elapsed() < kReleaseTimeoutMs) {
        QThread::msleep(5);
    }
    ::close(file);
}

} // namespace velmora
