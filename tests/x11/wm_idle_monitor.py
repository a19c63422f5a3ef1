#!/usr/bin/python3
"""A stand-in for the window manager's idle monitor on the session bus, for a session manager
run without a window manager of its desktop: Cinnamon's asks its window manager for the idle
time from 6.0 on (before, it read the X server's idle time itself). The X server's idle time,
an idle watch fired once per idle period and an active watch fired at the next input, as the
window manager has them. Prints "ready" once the name is owned; runs until killed.
"""
import ctypes
import itertools

from gi.repository import Gio, GLib

NAME, ROOT = "org.cinnamon.Muffin.IdleMonitor", "/org/cinnamon/Muffin/IdleMonitor"
CORE = ROOT + "/Core"
NODE = Gio.DBusNodeInfo.new_for_xml("""<node>
<interface name="org.freedesktop.DBus.ObjectManager">
  <method name="GetManagedObjects"><arg type="a{oa{sa{sv}}}" direction="out"/></method>
</interface>
<interface name="org.cinnamon.Muffin.IdleMonitor">
  <method name="GetIdletime"><arg type="t" direction="out"/></method>
  <method name="AddIdleWatch"><arg type="t" direction="in"/><arg type="u" direction="out"/></method>
  <method name="AddUserActiveWatch"><arg type="u" direction="out"/></method>
  <method name="RemoveWatch"><arg type="u" direction="in"/></method>
  <signal name="WatchFired"><arg type="u"/></signal>
</interface></node>""")
# How often the X server's idle time is read, in milliseconds: a tenth of a second late at
# worst against idle delays of seconds.
POLL_MS = 100


class Info(ctypes.Structure):
    _fields_ = [("window", ctypes.c_ulong), ("state", ctypes.c_int), ("kind", ctypes.c_int),
                ("til_or_since", ctypes.c_ulong), ("idle", ctypes.c_ulong),
                ("event_mask", ctypes.c_ulong)]


class IdleMonitor:
    def __init__(self):
        x11, self.xss = ctypes.CDLL("libX11.so.6"), ctypes.CDLL("libXss.so.1")
        x11.XOpenDisplay.restype = ctypes.c_void_p
        x11.XDefaultRootWindow.restype = ctypes.c_ulong
        x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        self.xss.XScreenSaverQueryInfo.argtypes = [ctypes.c_void_p, ctypes.c_ulong,
                                                   ctypes.POINTER(Info)]
        self.display = x11.XOpenDisplay(None)
        if not self.display:
            raise SystemExit("wm_idle_monitor: no X display")
        self.root, self.info = x11.XDefaultRootWindow(self.display), Info()
        self.ids = itertools.count(1)
        self.watches = {}  # id: [interval in ms, or None for an active watch; fired]
        self.last = self.idletime()
        self.bus = Gio.bus_get_sync(Gio.BusType.SESSION)

    def idletime(self):
        self.xss.XScreenSaverQueryInfo(self.display, self.root, self.info)
        return self.info.idle

    def fire(self, watch):
        self.bus.emit_signal(None, CORE, NAME, "WatchFired", GLib.Variant("(u)", (watch,)))

    def poll(self):
        now = self.idletime()
        for watch, (interval, fired) in list(self.watches.items()):
            if interval is None:
                if now < self.last:  # input since the last reading
                    del self.watches[watch]
                    self.fire(watch)
            elif now >= interval and not fired:
                self.watches[watch][1] = True
                self.fire(watch)
            elif now < interval:
                self.watches[watch][1] = False
        self.last = now
        return True

    def call(self, connection, sender, path, interface, method, args, invocation):
        if method == "GetManagedObjects":
            reply = GLib.Variant("(a{oa{sa{sv}}})", ({CORE: {NAME: {}}},))
        elif method == "GetIdletime":
            reply = GLib.Variant("(t)", (self.idletime(),))
        elif method in ("AddIdleWatch", "AddUserActiveWatch"):
            watch = next(self.ids)
            self.watches[watch] = [args.unpack()[0] if args.n_children() else None, False]
            reply = GLib.Variant("(u)", (watch,))
        else:  # RemoveWatch
            self.watches.pop(args.unpack()[0], None)
            reply = None
        invocation.return_value(reply)

    def serve(self):
        self.bus.register_object(ROOT, NODE.interfaces[0], self.call, None, None)
        self.bus.register_object(CORE, NODE.interfaces[1], self.call, None, None)
        GLib.timeout_add(POLL_MS, self.poll)
        Gio.bus_own_name_on_connection(self.bus, NAME, 0,
                                       lambda *args: print("ready", flush=True), None)
        GLib.MainLoop().run()


if __name__ == "__main__":
    IdleMonitor().serve()
