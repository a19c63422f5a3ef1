// The workstation layer of the Velmora program on Cinnamon.
//
// The program calls Hold over the session bus when its window opens; while it holds, every
// panel is disabled and leaves the work area to the program's window, and stays so when Expo
// or Scale would turn it back on; every key binding of the shell and the window manager is off
// (run dialog, menu, Expo, Scale, workspaces, window menu, log-out dialog, screenshot, Looking
// Glass, show desktop, minimise), so the keys reach the program's window instead; notification
// banners wait until the hold ends. The keyboard layout and the pointer are the X server's
// here, which the program sets itself (again after the lock screen, which may leave a layout of
// its own), so this extension does not offer them. Everything is undone when the program calls
// Release, when its bus connection goes (a killed program included), when its last window goes,
// and when the extension is disabled. Nothing is written to the user's settings.
const { Gio } = imports.gi;
const Main = imports.ui.main;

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
// The X11 class, and the Wayland app_id a native Qt window takes from the desktop entry.
const WM_CLASSES = ['velmora', 'org.velmora.Velmora'];

let lockdown = null;
let exported = null;
let nameId = 0;

function panels() {
    return Main.panelManager.panels.filter(p => p);
}

class Lockdown {
    constructor() {
        this.holder = null;
        this._watch = 0;
        this._hidden = false;
        this._windows = new Set();
        this._signals = [];
    }

    hold(sender) {
        if (this.holder === sender)
            return;
        this.release();
        this.holder = sender;
        this._watch = Gio.bus_watch_name_on_connection(Gio.DBus.session, sender,
            Gio.BusNameWatcherFlags.NONE, null, () => this.release());
        this._connect(global.display, 'window-created', (_d, w) => this._track(w));
        global.get_window_actors().forEach(a => this._track(a.meta_window));
        for (const panel of panels()) {
            panel.disable();
            Main.layoutManager._chrome.modifyActorParams(panel.actor, { affectsStruts: false });
        }
        this._hidden = true;
        // Expo and Scale turn the panels back on as they close.
        Main.panelManager.enablePanels = () => {};
        // A true answer filters a binding out: the key goes on to the focused window.
        this._connect(Main.wm._cinnamonwm, 'filter-keybinding', () => true);
        // Banners are held back, urgent ones too, and shown once the hold ends.
        Main.messageTray._showNotification = () => {};
    }

    release() {
        if (this.holder === null)
            return;
        this.holder = null;
        if (this._watch) {
            Gio.bus_unwatch_name(this._watch);
            this._watch = 0;
        }
        for (const [object, id] of this._signals) {
            try {
                object.disconnect(id);
            } catch (e) {
                // the window is gone already
            }
        }
        this._signals = [];
        this._windows.clear();
        // The shell's own methods back, from the prototypes.
        delete Main.panelManager.enablePanels;
        delete Main.messageTray._showNotification;
        Main.messageTray._updateState();
        if (this._hidden) {
            for (const panel of panels()) {
                // As the panel itself sets it: an auto-hiding panel takes no room.
                const struts = panel._autohideSettings === undefined ||
                    panel._autohideSettings == 'false';
                Main.layoutManager._chrome.modifyActorParams(panel.actor,
                    { affectsStruts: struts });
                panel.enable();
            }
            this._hidden = false;
        }
    }

    state() {
        const [x, y] = global.get_pointer();
        const shown = panels().some(p => p.actor.visible && !p._disabled);
        return [this.holder !== null, shown, '', x, y];
    }

    _connect(object, signal, callback) {
        this._signals.push([object, object.connect(signal, callback)]);
    }

    // The program's windows: when the last one goes, so does the lockdown.
    _track(window) {
        if (!WM_CLASSES.includes(window.get_wm_class()) || this._windows.has(window))
            return;
        this._windows.add(window);
        this._connect(window, 'unmanaged', () => {
            this._windows.delete(window);
            if (this._windows.size === 0)
                this.release();
        });
    }
}

function init(_metadata) {
}

function enable() {
    lockdown = new Lockdown();
    exported = Gio.DBusExportedObject.wrapJSObject(INTERFACE, {
        Capabilities() {
            return ['panel'];
        },
        HoldAsync(_params, invocation) {
            lockdown.hold(invocation.get_sender());
            invocation.return_value(null);
        },
        ReleaseAsync(_params, invocation) {
            if (invocation.get_sender() === lockdown.holder)
                lockdown.release();
            invocation.return_value(null);
        },
        SetLayout(_layout) {
        },
        MovePointer(_x, _y) {
        },
        State() {
            return lockdown.state();
        },
    });
    exported.export(Gio.DBus.session, OBJECT_PATH);
    nameId = Gio.bus_own_name_on_connection(Gio.DBus.session, BUS_NAME,
        Gio.BusNameOwnerFlags.NONE, null, null);
}

function disable() {
    Gio.bus_unown_name(nameId);
    exported.unexport();
    exported = null;
    lockdown.release();
    lockdown = null;
}
