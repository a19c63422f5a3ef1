#!/usr/bin/env python3
"""velmora-station setup and undo on a test root: the files each display manager reads for its
automatic login, checked after setup, and every byte as it was after undo; the account names
it refuses, touching nothing.

    station_setup_test.py VELMORA_STATION
"""
import os
import pwd
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from harness import check, failures  # noqa: E402

TOOL = sys.argv[1]

DEBIAN_DAEMON_CONF = """\
# GDM configuration storage
#
# See /usr/share/gdm/gdm.schemas for a list of available options.

[daemon]
# Uncomment the line below to force the login screen to use Xorg
#WaylandEnable=false

# Enabling automatic login
#  AutomaticLoginEnable = true
#  AutomaticLogin = user1

[security]

[xdmcp]

[chooser]

[debug]
# Uncomment the line below to turn on debugging
#Enable=true
"""
# Another account's automatic login, already set: set aside by setup, back after undo.
SET_DAEMON_CONF = "[daemon]\nAutomaticLoginEnable = true\nAutomaticLogin=alice\n\n[security]\n"
NO_DAEMON_SECTION = "[security]\nDisallowTCP=true\n"
ACCOUNT_FILE = "[User]\nLanguage=ru_RU.UTF-8\nXSession=gnome\nSystemAccount=false\n"


def tool(root, *args):
    return subprocess.run([TOOL, *args, "--root", root], capture_output=True, text=True)


def snapshot(root):
    """Every file under the root with its bytes and mode."""
    files = {}
    for folder, _, names in os.walk(root):
        for name in names:
            path = os.path.join(folder, name)
            with open(path, "rb") as f:
                files[os.path.relpath(path, root)] = (f.read(), os.stat(path).st_mode)
    return files


def key_file(path):
    """Section -> {key: value} of the lines in force (not commented out)."""
    sections, current = {}, None
    with open(path) as f:
        for line in f:
            line = line.strip()
            if line.startswith("[") and line.endswith("]"):
                current = sections.setdefault(line[1:-1], {})
            elif line and not line.startswith("#") and "=" in line and current is not None:
                k, v = line.split("=", 1)
                current[k.strip()] = v.strip()
    return sections


def make_root(daemon_conf=None, account=None, lightdm=True):
    root = tempfile.mkdtemp(prefix="velmora-station-root-")
    os.makedirs(os.path.join(root, "etc"))
    # The accounts of this machine's own files, so that useradd has what it reads.
    for name in ["passwd", "group", "shadow", "gshadow", "login.defs"]:
        if os.path.exists(f"/etc/{name}"):
            shutil.copy2(f"/etc/{name}", os.path.join(root, "etc", name))
    if lightdm:
        os.makedirs(os.path.join(root, "etc/lightdm"))
    if daemon_conf is not None:
        os.makedirs(os.path.join(root, "etc/gdm3"))
        with open(os.path.join(root, "etc/gdm3/daemon.conf"), "w") as f:
            f.write(daemon_conf)
    if account is not None:
        users = os.path.join(root, "var/lib/AccountsService/users")
        os.makedirs(users)
        with open(os.path.join(users, "station"), "w") as f:
            f.write(account)
    return root


def round_trip(name, dm, daemon_conf=None, account=None):
    root = make_root(daemon_conf, account)
    before = snapshot(root)
    result = tool(root, "setup", "--user", "station", "--dm", dm)
    check(result.returncode == 0, f"{name}: setup succeeds ({result.stderr.strip()})")
    lightdm = os.path.join(root, "etc/lightdm/lightdm.conf.d/50-velmora-station.conf")
    if dm == "lightdm":
        seat = key_file(lightdm).get("Seat:*", {})
        check(seat.get("autologin-user") == "station" and
              seat.get("autologin-session") == "velmora-station" and
              seat.get("autologin-user-timeout") == "0",
              f"{name}: LightDM logs station in to the station session ({seat})")
    else:
        check(not os.path.exists(lightdm), f"{name}: nothing of LightDM's is written")
        daemon = key_file(os.path.join(root, "etc/gdm3/daemon.conf")).get("daemon", {})
        check(daemon == {"AutomaticLoginEnable": "true", "AutomaticLogin": "station"},
              f"{name}: GDM3 logs station in ({daemon})")
        user = key_file(os.path.join(root, "var/lib/AccountsService/users/station"))["User"]
        check(user.get("XSession") == "velmora-station" and
              user.get("Session") == "velmora-station",
              f"{name}: the account's session is the station ({user})")
        if account is not None:
            check(user.get("Language") == "ru_RU.UTF-8", f"{name}: the account keeps the rest")
    with open(os.path.join(root, "etc/passwd")) as f:
        entry = [line for line in f if line.startswith("station:")]
    check(len(entry) == 1, f"{name}: the account station is there once")

    again = tool(root, "setup", "--user", "station", "--dm", dm)
    check(again.returncode == 0 and "there already" in again.stderr,
          f"{name}: a second setup keeps the account")
    after_twice = snapshot(root)
    undone = tool(root, "undo")
    check(undone.returncode == 0, f"{name}: undo succeeds ({undone.stderr.strip()})")
    after = snapshot(root)
    # The account and its home stay; everything else is as it was.
    for path in [p for p in after if p.startswith(("etc/passwd", "etc/group", "etc/shadow",
                                                    "etc/gshadow", "etc/subuid", "etc/subgid",
                                                    "home/"))]:
        after.pop(path)
        before.pop(path, None)
    check(after == before, f"{name}: undo leaves every other file as it was "
          f"(differs: {sorted(set(after.items()) ^ set(before.items()))[:3]})")
    check(after_twice != after, f"{name}: setup had changed something")
    shutil.rmtree(root)


def refusals():
    # Names that are no portable account name, or that a display manager will not log in.
    for name in ["", "root", "-x", "a b", "a;b", "Station", "1station", "a/b", "$(id)",
                 "x" * 33, "caf\u00e9"]:
        root = make_root(SET_DAEMON_CONF)
        before = snapshot(root)
        result = tool(root, "setup", "--user", name, "--dm", "gdm3")
        check(result.returncode == 2 and snapshot(root) == before,
              f"setup refuses the account name {name!r} and changes nothing")
        shutil.rmtree(root)
    # The display manager named is not installed, or none is named or known.
    for args, what in [(["--dm", "gdm3"], "GDM3 is not installed"),
                       (["--dm", "xdm"], "unknown display manager"),
                       ([], "no display manager named")]:
        root = make_root(lightdm=False)
        before = snapshot(root)
        result = tool(root, "setup", "--user", "station", *args)
        check(result.returncode == 2 and what in result.stderr and snapshot(root) == before,
              f"setup {' '.join(args) or 'without --dm'}: {what}, nothing changed")
        shutil.rmtree(root)


def default_display_manager():
    root = make_root(DEBIAN_DAEMON_CONF)
    os.makedirs(os.path.join(root, "etc/X11"))
    with open(os.path.join(root, "etc/X11/default-display-manager"), "w") as f:
        f.write("/usr/sbin/gdm3\n")
    result = tool(root, "setup", "--user", "station")
    daemon = key_file(os.path.join(root, "etc/gdm3/daemon.conf")).get("daemon", {})
    check(result.returncode == 0 and daemon.get("AutomaticLogin") == "station",
          "without --dm, setup sets the display manager the system starts")
    shutil.rmtree(root)


def main():
    if os.geteuid() != 0:
        print("station setup: SKIP: useradd needs root")
        return 77
    for name, dm, conf, account in [
            ("LightDM", "lightdm", None, None),
            ("GDM3 with Debian's daemon.conf", "gdm3", DEBIAN_DAEMON_CONF, None),
            ("GDM3 with another account's automatic login", "gdm3", SET_DAEMON_CONF, None),
            ("GDM3 without a [daemon] section", "gdm3", NO_DAEMON_SECTION, None),
            ("GDM3 with the account's own AccountsService file", "gdm3", DEBIAN_DAEMON_CONF,
             ACCOUNT_FILE)]:
        round_trip(name, dm, conf, account)
    refusals()
    default_display_manager()
    print(f"station setup: {'FAILED' if failures else 'passed'} ({len(failures)} failed checks)")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
