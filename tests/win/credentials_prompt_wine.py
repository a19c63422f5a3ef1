#!/usr/bin/env python3
"""velmora-credentials.exe asked on a console under wine, typed at through a terminal: the user
name in Cyrillic comes back as typed, the password is never shown, and the setting is written.
(Under wine a terminal's Ctrl+C and Ctrl+Z reach wine as POSIX signals, not console events, so
those keys are not tried here.) Usage: credentials_prompt_wine.py TOOL.EXE
"""
import os
import pty
import select
import signal
import sys
import tempfile
import termios
import time

TOOL = sys.argv[1]
NAME = "оператор".encode()
PASSWORD = b"Pw#7-tajna"


def read_until(fd, marker, out, seconds=30):
    end = time.monotonic() + seconds
    while marker not in out:
        left = end - time.monotonic()
        if left <= 0:
            raise AssertionError(f"no {marker!r} in {bytes(out)!r}")
        ready, _, _ = select.select([fd], [], [], left)
        if ready:
            try:
                data = os.read(fd, 4096)
            except OSError:
                data = b""
            if not data:
                raise AssertionError(f"ended before {marker!r}: {bytes(out)!r}")
            out.extend(data)


def wait_for_console(fd, seconds=30):
    """Wine's console takes the terminal over (no line editing of its own) only once the program
    reads; what is typed before would be taken by the terminal itself."""
    end = time.monotonic() + seconds
    while termios.tcgetattr(fd)[3] & termios.ICANON:
        if time.monotonic() > end:
            raise AssertionError("the console never took the terminal over")
        time.sleep(0.05)


with tempfile.TemporaryDirectory() as work:
    app_data = "Z:" + work.replace("/", "\\")
    tool = "Z:" + os.path.abspath(TOOL).replace("/", "\\")
    # cmd sets %APPDATA% for the tool: wine sets its own over one from the environment.
    command = f"set APPDATA={app_data}&& {tool} set & {tool} check"
    pid, fd = pty.fork()
    if pid == 0:
        os.execvp("wine", ["wine", "cmd", "/c", command])
    out = bytearray()
    problems = []
    try:
        for prompt, typed in [(b"Operator user name:", NAME), (b"Password:", PASSWORD),
                              (b"Password again:", PASSWORD)]:
            read_until(fd, prompt, out)
            wait_for_console(fd)
            os.write(fd, typed + b"\r")
        # check's answer, which the console wraps at its width.
        read_until(fd, b'for the user name "' + NAME + b'"', out)
    except AssertionError as error:
        problems.append(str(error))
        os.kill(pid, signal.SIGKILL)
    os.waitpid(pid, 0)
    said = bytes(out)
    if PASSWORD in said:
        problems.append("the password was shown")
    if b'for the user name "' + NAME + b'"' not in said:
        problems.append("the user name did not come back as typed")
    if not os.path.isfile(os.path.join(work, "Velmora", "velmora.conf")):
        problems.append("no setting written")
print("\n".join(problems) or "asked on the console: name as typed, password never shown")
sys.exit(1 if problems else 0)
