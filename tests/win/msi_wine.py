#!/usr/bin/env python3
"""The MSI as an administrator deploys it, under wine: a silent install of the previous
version, the upgrade to this one (which must replace it, not sit beside it), the Start menu,
a whole run of the installed program, a downgrade refused, and the silent uninstall, which
removes the program and its menu and leaves the station's credentials setting.

Run inside x-session.sh and with-wine.sh.
"""
import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import e2e_wine  # noqa: E402
from e2e_wine import Inspector, Program, check, failures, wait_until  # noqa: E402

UNINSTALL_KEY = r"HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall"


def wine(*args, env, stdin=None):
    return subprocess.run(["wine", *args], env=env, input=stdin, text=True, capture_output=True,
                          timeout=300)


def msiexec(env, *args):
    return wine("msiexec", *args, "/qn", env=env).returncode


def installed(env):
    """(product code, DisplayVersion) of every product named Velmora in the uninstall list."""
    listed = wine("reg", "query", UNINSTALL_KEY, "/s", env=env).stdout
    products = []
    for block in re.split(r"\r?\n(?=HKEY_)", listed):
        if re.search(r"DisplayName\s+REG_SZ\s+Velmora\s*$", block, re.M):
            found = re.search(r"DisplayVersion\s+REG_SZ\s+(\S+)", block)
            products.append((block.strip().splitlines()[0].split("\\")[-1].strip(),
                             found.group(1) if found else "?"))
    return products


def installed_versions(env):
    return sorted(version for _, version in installed(env))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--msi", required=True)
    parser.add_argument("--version", required=True)
    parser.add_argument("--make-msi", required=True, help="make-msi.sh, for the previous MSI")
    parser.add_argument("--build", required=True, help="the Windows build folder")
    parser.add_argument("--inspector", required=True)
    parser.add_argument("--dll-dirs", default="")
    args = parser.parse_args()
    if not os.path.exists(args.msi):
        print(f"FAIL  no MSI at {args.msi}: build the msi target first", flush=True)
        return 1

    env = dict(os.environ)
    env.pop("WINEPATH", None)
    drive = os.path.join(env["WINEPREFIX"], "drive_c")
    home = os.path.join(drive, "Program Files", "Velmora")
    # The machine's Start menu; wine 8 puts a per-machine package's entries in the installing
    # user's, so either will do here.
    menus = [os.path.join(drive, *base, "Microsoft", "Windows", "Start Menu", "Programs", "Velmora")
             for base in (("ProgramData",), ("users", os.environ.get("USER", "root"), "AppData",
                                              "Roaming"))]
    station = os.path.join(drive, "ProgramData", "Velmora")
    work = tempfile.mkdtemp(prefix="velmora-msi-")
    inspector = None
    try:
        # What a failed earlier run may have left in the prefix goes first.
        for code, _ in installed(env):
            msiexec(env, "/x", code)
        shutil.rmtree(station, ignore_errors=True)
        # The previous release, as far as Windows Installer can tell: a lower version.
        previous = os.path.join(work, "previous.msi")
        subprocess.run(["bash", args.make_msi, args.build, "2.0", previous], check=True,
                       timeout=300)

        check(msiexec(env, "/i", previous) == 0, "the previous MSI installs silently")
        check(installed_versions(env) == ["2.0"], f"2.0 installed ({installed_versions(env)})")
        check(msiexec(env, "/i", args.msi) == 0, "this MSI installs silently over it")
        versions = installed_versions(env)
        check(versions == [args.version], f"the upgrade replaced the previous version {versions}")
        check(os.path.exists(os.path.join(home, "velmora.exe")) and
              os.path.exists(os.path.join(home, "velmora-guard.exe")) and
              os.path.exists(os.path.join(home, "platforms", "qwindows.dll")),
              "the program is in Program Files\\Velmora")
        check(os.path.isdir(station) and not os.listdir(station),
              "the installer made the station's settings folder, empty")
        shortcuts = sorted(f for m in menus if os.path.isdir(m) for f in os.listdir(m))
        check(shortcuts == ["Velmora operator credentials.lnk", "Velmora.lnk"],
              f"the Start menu has the program and the credentials tool {shortcuts}")
        check(msiexec(env, "/i", os.path.join(work, "previous.msi")) != 0 and
              installed_versions(env) == [args.version], "the previous MSI does not downgrade it")

        # A whole run of the installed program.
        wine_path = ";".join("Z:" + d for d in args.dll_dirs.split(":") if d)
        inspector = Inspector(args.inspector, dict(env, WINEPATH=wine_path))
        check(bool(wait_until(lambda: inspector.has(taskbar="shown"), 30)),
              "the desktop has a taskbar")
        program = Program(os.path.join(home, "velmora.exe"), env, inspector)
        check(bool(wait_until(lambda: inspector.has(main="maximised", taskbar="hidden"), 60)),
              "the installed program starts, maximised, with the taskbar hidden")
        program.about_by_keys_and_ok()
        program.rate_all()
        check(bool(wait_until(lambda: inspector.has(pointer="0,0"), 20)),
              "the installed program runs a whole test to the finish")
        inspector.ask("activate Velmora")
        e2e_wine.key("alt+F4")
        check(program.wait_exit() == 0, "it ends with exit code 0")

        # The station's setting, made by the installed tool, outlives the program.
        tool = os.path.join(home, "velmora-credentials.exe")
        made = wine(tool, "set", "--system", "--user", "operator", "--password-stdin",
                    env=env, stdin="secret\n").returncode
        check(made == 0, "the installed tool sets the station's credentials")
        check(msiexec(env, "/x", args.msi) == 0, "the MSI uninstalls silently")
        check(installed_versions(env) == [], "nothing of Velmora is left in the uninstall list")
        check(not os.path.exists(home), "Program Files\\Velmora is gone")
        check(not any(os.path.exists(m) for m in menus), "the Start menu folder is gone")
        check(os.path.exists(os.path.join(station, "velmora.conf")),
              "the station's credentials setting is left")
        return 1 if failures else 0
    finally:
        if inspector is not None:
            inspector.close()
        shutil.rmtree(station, ignore_errors=True)  # the next test's sign-in must pass
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    code = main()
    if failures:
        print("failed:", "; ".join(failures), flush=True)
    sys.exit(code)
