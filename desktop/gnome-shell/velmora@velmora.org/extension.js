// The workstation layer of the Velmora program on GNOME Shell, on X11 and on Wayland.
//
// The program calls Hold over the session bus when its window opens; while it holds, the top
// bar, the overview and banners are kept off the screen, and SetLayout and MovePointer act
// inside the shell. Everything is undone when the program calls Release, when its bus
// connection goes (a killed program included), when its last window goes, and when the
// extension is disabled. Nothing is written to the user's settings.
'use strict';

const { Clutter, Gio, GLib, Meta } = imports.gi;
const Main = imports.ui.main;
const KeyboardManager = imports.misc.keyboardManager;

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

class Lockdown {
    constructor() {
        this._holder = null;
        this._watch = 0;
        this._panelHidden = false;
        this._keymapSet = false;
        this._group = 0;
        this._windows = new Set();
        this._sawWindow = false;
        this._signals = [];
        this._pointer = null;
    }

    get held() {
        return this._holder !== null;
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
        this._connect(Main.overview, 'showing', () => Main.overview.hide());
        Main.overview.hide();
        const panel = Main.layoutManager.panelBox;
        Main.layoutManager.untrackChrome(panel);
        panel.hide();
        this._panelHidden = true;
        Main.messageTray.bannerBlocked = true;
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
        this._windows.clear();
        this._sawWindow = false;
        if (this._panelHidden) {
            const panel = Main.layoutManager.panelBox;
            Main.layoutManager.trackChrome(panel, { affectsStruts: true, trackFullscreen: true });
            panel.show();
            this._panelHidden = false;
        }
        Main.messageTray.bannerBlocked = false;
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
        if (!this._keymapSet) {
            const manager = KeyboardManager.getKeyboardManager();
            global.backend.set_keymap(LAYOUTS.join(','), LAYOUTS.map(() => '').join(','),
                manager._buildOptionsString());
            this._keymapSet = true;
        }
        global.backend.lock_layout_group(group);
        this._group = group;
    }

    movePointer(x, y) {
        if (!this.held)
            return;
        if (this._pointer === null) {
            const seat = Clutter.get_default_backend().get_default_seat();
            this._pointer = seat.create_virtual_device(Clutter.InputDeviceType.POINTER_DEVICE);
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
                if (this._sawWindow && this._windows.size === 0)
                    this.release();
            });
        };
        this._connect(window, 'notify::wm-class', check);
        check();
    }
}

class Extension {
    enable() {
        this._lockdown = new Lockdown();
        const lockdown = this._lockdown;
        this._object = Gio.DBusExportedObject.wrapJSObject(INTERFACE, {
            Capabilities() {
                return ['panel', 'layout', 'pointer'];
            },
            HoldAsync(_params, invocation) {
                lockdown.hold(invocation.get_sender());
                invocation.return_value(null);
            },
            ReleaseAsync(_params, invocation) {
                if (invocation.get_sender() === lockdown._holder)
                    lockdown.release();
                invocation.return_value(null);
            },
            SetLayoutAsync([layout], invocation) {
                if (invocation.get_sender() === lockdown._holder)
                    lockdown.setLayout(layout);
                invocation.return_value(null);
            },
            MovePointerAsync([x, y], invocation) {
                if (invocation.get_sender() === lockdown._holder)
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

    disable() {
        Gio.bus_unown_name(this._name);
        this._object.unexport();
        this._object = null;
        this._lockdown.destroy();
        this._lockdown = null;
    }
}

function init() {
    return new Extension();
}
