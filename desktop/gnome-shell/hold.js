// The workstation layer of the Velmora program on GNOME Shell, on X11 and on Wayland: the one
// source of the hold, built into the extension each shell release loads. The release's own
// wrapper puts Gio, GLib, Meta, Main and KeyboardManager in scope and passes what differs
// between releases (how a keymap is set, where the input seat is) as `platform`.
//
// The program calls Hold over the session bus when its window opens. While it holds, nothing
// of the shell is reachable: the top bar, the overview and banners stay off the screen, the
// shell's and the window manager's key bindings (but Alt+F4, the program's own end) do nothing,
// the window menu does not open, and the program's window is kept shown, maximised, focused,
// on every workspace and on its monitor. SetLayout and MovePointer act inside the shell. The
// hold survives the lock screen: it steps aside while the screen is locked and is taken again
// at unlocking, the layout the program last set included. Everything is undone when the
// program calls Release, when its bus connection goes (a killed program included), when its
// last window goes, and when the extension is disabled. Nothing is written to the settings.

const BUS_NAME = 'org.velmora.Workstation';
const OBJECT_PATH = '/org/velmora/Workstation';
const INTERFACE = `<node>
  <interface name="org.velmora.Workstation1">
    <method name="Capabilities"><arg type="as" name="effects" direction="out"/></method>
    <method name="Hold"/>
    <method name="Release"/>
    <method name="SetLayout"><arg type="s" name="layout" direction="in"/></method>
    <method name="MovePointer">
      <arg type="i" name="x" direction="in"/><arg type="i" name="y" direction="in"/>
    </method>
    <method name="State">
      <arg type="b" name="held" direction="out"/>
      <arg type="b" name="panelShown" direction="out"/>
      <arg type="s" name="layout" direction="out"/>
      <arg type="i" name="x" direction="out"/><arg type="i" name="y" direction="out"/>
    </method>
  </interface>
</node>`;
// The layouts the program switches between, in group order.
const LAYOUTS = ['us', 'ru'];
// The X11 class, and the Wayland app_id a native Qt window takes from the desktop entry.
const WM_CLASSES = ['velmora', 'org.velmora.Velmora'];
// The one key binding left to the subject while held: closing the window is the program's end.
const KEYBINDINGS_KEPT = ['close'];

// Methods of the shell's own objects replaced while held, each put back exactly: an own property
// is restored, an inherited one is deleted again.
class Patches {
    constructor() {
        this._saved = [];
    }

    replace(object, name, method) {
        const own = Object.prototype.hasOwnProperty.call(object, name);
        this._saved.push([object, name, own, object[name]]);
        object[name] = method;
    }

    restore() {
        for (const [object, name, own, method] of this._saved.reverse()) {
            if (own)
                object[name] = method;
            else
                delete object[name];
        }
        this._saved = [];
    }
}

class Lockdown {
    constructor(platform) {
        this._platform = platform;
        this._holder = null;
        this._watch = 0;
        this._applied = false;
        this._patches = new Patches();
        this._keymapSet = false;
        this._group = -1;
        this._windows = new Set();
        this._sawWindow = false;
        this._stuck = new Set();
        this._monitors = new Map();
        this._signals = [];
        this._sources = new Set();
        this._pointer = null;
    }

    get held() {
        return this._holder !== null;
    }

    get holder() {
        return this._holder;
    }

    hold(sender) {
        if (this._holder === sender)
            return;
        this.release();
        this._holder = sender;
        this._watch = Gio.bus_watch_name_on_connection(Gio.DBus.session, sender,
            Gio.BusNameWatcherFlags.NONE, null, () => this.release());
        this._connect(global.display, 'window-created', (_d, w) => this._track(w));
        global.get_window_actors().forEach(a => this._track(a.meta_window));
        // Returning true stops a key binding of the shell or of the window manager.
        this._connect(global.window_manager, 'filter-keybinding',
            (_wm, binding) => this._applied && !KEYBINDINGS_KEPT.includes(binding.get_name()));
        this._connect(global.display, 'notify::focus-window',
            () => this._later(() => this._keepFocus()));
        this._connect(Main.sessionMode, 'updated', () => this._sessionChanged());
        this._sessionChanged();
    }

    release() {
        if (this._holder === null)
            return;
        this._holder = null;
        if (this._watch) {
            Gio.bus_unwatch_name(this._watch);
            this._watch = 0;
        }
        for (const [object, id] of this._signals)
            object.disconnect(id);
        this._signals = [];
        for (const id of this._sources)
            GLib.source_remove(id);
        this._sources.clear();
        this._unapply();
        for (const window of this._stuck)
            window.unstick();
        this._stuck.clear();
        this._monitors.clear();
        this._windows.clear();
        this._sawWindow = false;
        this._group = -1;
        if (this._keymapSet) {
            // The shell's keyboard manager skips a keymap it believes it has set already.
            const manager = KeyboardManager.getKeyboardManager();
            manager._currentKeymap = null;
            manager.reapply();
            this._keymapSet = false;
        }
    }

    setLayout(name) {
        const group = LAYOUTS.indexOf(name);
        if (!this.held || group < 0)
            return;
        this._group = group;
        if (this._applied)
            this._applyLayout(false);
    }

    movePointer(x, y) {
        if (!this.held)
            return;
        if (this._pointer === null) {
            this._pointer = this._platform.seat().create_virtual_device(
                Clutter.InputDeviceType.POINTER_DEVICE);
        }
        this._pointer.notify_absolute_motion(GLib.get_monotonic_time(), x, y);
    }

    state() {
        const [x, y] = global.get_pointer();
        let layout = '';
        if (this._keymapSet) {
            layout = LAYOUTS[this._group] ?? '';
        } else {
            const current = KeyboardManager.getKeyboardManager()._current;
            layout = current ? current.layout : '';
        }
        return [this.held, Main.layoutManager.panelBox.visible, layout, x, y];
    }

    destroy() {
        this.release();
        this._pointer = null;
    }

    _connect(object, signal, callback) {
        this._signals.push([object, object.connect(signal, callback)]);
    }

    // Runs once the shell is idle again, so that a change is made after the shell's own
    // handlers of the same event; dropped at release.
    _later(callback) {
        const id = GLib.idle_add(GLib.PRIORITY_DEFAULT_IDLE, () => {
            this._sources.delete(id);
            if (this.held)
                callback();
            return GLib.SOURCE_REMOVE;
        });
        this._sources.add(id);
    }

    // The lock screen is the shell's own: the hold steps aside while it shows and is taken again
    // when the session is unlocked (the lock screen sets the user's own layout meanwhile).
    _sessionChanged() {
        if (Main.sessionMode.isLocked) {
            this._unapply();
        } else if (!this._applied) {
            this._apply();
            this._later(() => this._applyLayout(true));
            this._later(() => this._keepWindows());
        }
    }

    _apply() {
        this._applied = true;
        const nothing = () => {};
        for (const name of ['show', 'toggle', 'showApps'])
            this._patches.replace(Main.overview, name, nothing);
        if (Main.overview.visible)
            Main.overview.hide();
        this._patches.replace(Main.wm._windowMenuManager, 'showWindowMenuForWindow', nothing);
        const panel = Main.layoutManager.panelBox;
        Main.layoutManager.untrackChrome(panel);
        panel.hide();
        Main.messageTray.bannerBlocked = true;
    }

    _unapply() {
        if (!this._applied)
            return;
        this._applied = false;
        this._patches.restore();
        const panel = Main.layoutManager.panelBox;
        Main.layoutManager.trackChrome(panel, { affectsStruts: true, trackFullscreen: true });
        panel.show();
        Main.messageTray.bannerBlocked = false;
    }

    // The keymap is set again whenever asked to, since the lock screen may have set the user's.
    _applyLayout(again) {
        if (this._group < 0)
            return;
        if (!this._keymapSet || again) {
            const manager = KeyboardManager.getKeyboardManager();
            this._platform.setKeymap(LAYOUTS.join(','), LAYOUTS.map(() => '').join(','),
                manager._buildOptionsString());
            this._keymapSet = true;
        }
        global.backend.lock_layout_group(this._group);
    }

    // The program's main window, as against its dialogs.
    _isMain(window) {
        return window.get_window_type() === Meta.WindowType.NORMAL &&
            window.get_transient_for() === null;
    }

    // The test stays shown, maximised and on the monitor it opened on, whatever a binding, a
    // title-bar button or a drag did to it.
    _keepWindow(window) {
        if (!this._applied || !this._windows.has(window) || window.is_override_redirect())
            return;
        if (window.minimized) {
            window.unminimize();
            window.activate(global.get_current_time());
        }
        if (!this._isMain(window))
            return;
        const monitor = this._monitors.get(window);
        if (monitor !== undefined && window.get_monitor() !== monitor)
            window.move_to_monitor(monitor);
        if (window.get_maximized() !== Meta.MaximizeFlags.BOTH)
            window.maximize(Meta.MaximizeFlags.BOTH);
    }

    _keepWindows() {
        for (const window of this._windows)
            this._keepWindow(window);
        this._keepFocus();
    }

    // Whatever else takes the focus while held, it goes back to the program's top window.
    _keepFocus() {
        if (!this._applied || this._windows.size === 0)
            return;
        const focus = global.display.get_focus_window();
        if (focus !== null && this._windows.has(focus))
            return;
        // Menus and tooltips are the program's too, but are not given the focus.
        const ours = global.display.sort_windows_by_stacking(
            [...this._windows].filter(w => !w.is_override_redirect()));
        const top = ours[ours.length - 1];
        if (top === undefined)
            return;
        if (top.minimized)
            top.unminimize();
        top.activate(global.get_current_time());
    }

    // The program's windows: when the last one goes, so does the lockdown. A Wayland app_id
    // arrives after the window does.
    _track(window) {
        if (this._windows.has(window))
            return;
        const check = () => {
            if (!WM_CLASSES.includes(window.get_wm_class()) || this._windows.has(window))
                return;
            this._windows.add(window);
            this._sawWindow = true;
            this._connect(window, 'unmanaged', () => {
                this._windows.delete(window);
                this._stuck.delete(window);
                this._monitors.delete(window);
                if (this._sawWindow && this._windows.size === 0)
                    this.release();
            });
            const keep = () => this._later(() => this._keepWindow(window));
            for (const signal of ['notify::minimized', 'notify::maximized-horizontally',
                'notify::maximized-vertically', 'workspace-changed', 'position-changed'])
                this._connect(window, signal, keep);
            if (this._isMain(window)) {
                this._monitors.set(window, window.get_monitor());
                if (!window.is_on_all_workspaces()) {
                    window.stick();
                    this._stuck.add(window);
                }
            }
            keep();
        };
        this._connect(window, 'notify::wm-class', check);
        check();
    }
}

// The program's side on the session bus: the name and the object, and the lockdown behind them.
class WorkstationService {
    constructor(platform) {
        this._lockdown = new Lockdown(platform);
        const lockdown = this._lockdown;
        const fromHolder = invocation => invocation.get_sender() === lockdown.holder;
        this._object = Gio.DBusExportedObject.wrapJSObject(INTERFACE, {
            Capabilities() {
                return ['panel', 'layout', 'pointer'];
            },
            HoldAsync(_params, invocation) {
                lockdown.hold(invocation.get_sender());
                invocation.return_value(null);
            },
            ReleaseAsync(_params, invocation) {
                if (fromHolder(invocation))
                    lockdown.release();
                invocation.return_value(null);
            },
            SetLayoutAsync([layout], invocation) {
                if (fromHolder(invocation))
                    lockdown.setLayout(layout);
                invocation.return_value(null);
            },
            MovePointerAsync([x, y], invocation) {
                if (fromHolder(invocation))
                    lockdown.movePointer(x, y);
                invocation.return_value(null);
            },
            State() {
                return lockdown.state();
            },
        });
        this._object.export(Gio.DBus.session, OBJECT_PATH);
        this._name = Gio.bus_own_name_on_connection(Gio.DBus.session, BUS_NAME,
            Gio.BusNameOwnerFlags.NONE, null, null);
    }

    destroy() {
        Gio.bus_unown_name(this._name);
        this._object.unexport();
        this._object = null;
        this._lockdown.destroy();
        this._lockdown = null;
    }
}
