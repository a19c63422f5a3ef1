#!/usr/bin/env python3
"""velmora-credentials at its prompts, on a terminal of its own (a pseudo-terminal).

Each case starts `set`, waits for a prompt, then types, presses a key or sends a signal, and
checks from outside: how the tool ended, what it said, whether the setting was written, and
that the terminal echoes again afterwards. Usage: prompt_test.py TOOL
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
WAIT = 30  # seconds; only a hung tool ever waits this long


def read_until(fd, wanted, out):
    deadline = time.monotonic() + WAIT
    while wanted not in out:
        left = deadline - time.monotonic()
        if left <= 0 or not select.select([fd], [], [], left)[0]:
            raise AssertionError(f"no {wanted!r} within {WAIT} s; got {bytes(out)!r}")
        try:
            chunk = os.read(fd, 4096)
        except OSError:  # the terminal closed
            chunk = b""
        if not chunk:
            raise AssertionError(f"ended before {wanted!r}; got {bytes(out)!r}")
        out += chunk


def drain(fd, out):
    while True:
        try:
            if not select.select([fd], [], [], 5)[0]:
                return
            chunk = os.read(fd, 4096)
        except OSError:
            return
        if not chunk:
            return
        out += chunk


def wait_for(pid):
    deadline = time.monotonic() + WAIT
    while time.monotonic() < deadline:
        done, status = os.waitpid(pid, os.WNOHANG)
        if done:
            return status
        time.sleep(0.05)
    raise AssertionError(f"still running after {WAIT} s")


def echo_on(fd):
    return bool(termios.tcgetattr(fd)[3] & termios.ECHO)


# Ctrl-Z at a prompt, then what a shell's fg does: the terminal left as the shell keeps it
# (echo on), the tool continued.
SUSPEND = "suspend"


def job_control_shell(env, args):
    """In the terminal's session leader: runs the tool as a job in a process group of its own
    in the foreground, as a shell does (a session leader's own group is orphaned, and the
    system never stops an orphaned group on Ctrl-Z), and ends as the tool ended."""
    tool = os.fork()
    if tool == 0:
        os.setpgid(0, 0)
        signal.signal(signal.SIGTTOU, signal.SIG_IGN)
        os.tcsetpgrp(0, os.getpid())
        signal.signal(signal.SIGTTOU, signal.SIG_DFL)
        os.execve(TOOL, [TOOL, "set", *args], env)
    _, status = os.waitpid(tool, 0)
    if os.WIFSIGNALED(status):
        signal.signal(os.WTERMSIG(status), signal.SIG_DFL)
        os.kill(os.getpid(), os.WTERMSIG(status))
    os._exit(os.WEXITSTATUS(status))


def job_of(shell):
    with open(f"/proc/{shell}/task/{shell}/children") as f:
        return int(f.read().split()[0])


def stopped(pid):
    with open(f"/proc/{pid}/stat") as f:
        return f.read().rsplit(")", 1)[1].split()[0] == "T"


def suspend_and_continue(shell, fd, prompt, out, problems):
    asked = out.count(prompt)
    pid = job_of(shell)
    os.write(fd, b"\x1a")
    deadline = time.monotonic() + WAIT
    while not stopped(pid) and time.monotonic() < deadline:
        time.sleep(0.02)
    if not stopped(pid):
        problems.append("Ctrl-Z did not stop the tool")
        return
    if not echo_on(fd):
        problems.append("echo left off while stopped")
    attributes = termios.tcgetattr(fd)
    attributes[3] |= termios.ECHO
    termios.tcsetattr(fd, termios.TCSANOW, attributes)
    os.kill(pid, signal.SIGCONT)
    deadline = time.monotonic() + WAIT
    while out.count(prompt) <= asked and time.monotonic() < deadline:
        if select.select([fd], [], [], 1)[0]:
            out += os.read(fd, 4096)
    if out.count(prompt) <= asked:
        problems.append(f"{prompt!r} not asked again after fg")


# name, arguments, steps, expected end ("exit N" or "signal NAME"), said, written
# A step is (prompt to wait for, action): bytes to type, or a signal to send. Short passwords
# hold a character that a temporary folder's name never does, so that finding one in what the
# tool said (which names the file, in such a folder) means it was echoed.
CASES = [
    ("entered twice", ["--user", "op"],
     [(b"Password: ", b"s3cret\n"), (b"Password again: ", b"s3cret\n")],
     "exit 0", b"Operator credentials set in", True),
    ("name and password asked", [],
     [(b"Operator user name: ", b"op\n"), (b"Password: ", b"Pw#7\n"),
      (b"Password again: ", b"Pw#7\n")],
     "exit 0", b"Operator credentials set in", True),
    ("passwords differ", ["--user", "op"],
     [(b"Password: ", b"first-pw\n"), (b"Password again: ", b"second-pw\n")],
     "exit 4", b"the two passwords differ", False),
    ("Ctrl-D at the password", ["--user", "op"], [(b"Password: ", b"\x04")],
     "exit 2", b"no input for the password", False),
    ("Ctrl-D after a partial password", ["--user", "op"], [(b"Password: ", b"Ab#c\x04\x04")],
     "exit 2", b"no input for the password", False),
    ("Ctrl-D at the second password", ["--user", "op"],
     [(b"Password: ", b"Pw#7\n"), (b"Password again: ", b"\x04")],
     "exit 2", b"no input for the password", False),
    ("Ctrl-D at the user name", [], [(b"Operator user name: ", b"\x04")],
     "exit 2", b"no input for the user name", False),
    ("Ctrl-C at the password", ["--user", "op"], [(b"Password: ", b"\x03")],
     "signal SIGINT", b"", False),
    ("Ctrl-C at the second password", ["--user", "op"],
     [(b"Password: ", b"Pw#7\n"), (b"Password again: ", b"\x03")],
     "signal SIGINT", b"", False),
    ("Ctrl-\\ at the password", ["--user", "op"], [(b"Password: ", b"\x1c")],
     "signal SIGQUIT", b"", False),
    ("Ctrl-Z and fg at both passwords", ["--user", "op"],
     [(b"Password: ", SUSPEND), (b"Password: ", b"Pw#7\n"), (b"Password again: ", SUSPEND),
      (b"Password again: ", b"Pw#7\n")],
     "exit 0", b"Operator credentials set in", True),
    ("SIGTERM at the password", ["--user", "op"], [(b"Password: ", signal.SIGTERM)],
     "signal SIGTERM", b"", False),
    ("SIGHUP at the password", ["--user", "op"], [(b"Password: ", signal.SIGHUP)],
     "signal SIGHUP", b"", False),
]


def run(case, workdir):
    name, args, steps, end, said, written = case
    config = os.path.join(workdir, name.replace(" ", "_").replace("\\", "_"))
    env = dict(os.environ, XDG_CONFIG_HOME=os.path.join(config, "home"),
               XDG_CONFIG_DIRS=os.path.join(config, "xdg"),
               VELMORA_TEST_STATION_DIR=os.path.join(config, "xdg"))
    pid, fd = pty.fork()
    if pid == 0:
        # No core file from SIGQUIT.
        import resource
        resource.setrlimit(resource.RLIMIT_CORE, (0, 0))
        if any(action == SUSPEND for _, action in steps):
            job_control_shell(env, args)
        os.execve(TOOL, [TOOL, "set", *args], env)
    out = bytearray()
    problems = []
    try:
        for prompt, action in steps:
            read_until(fd, prompt, out)
            if prompt.startswith(b"Password") and echo_on(fd):
                problems.append(f"echo on at {prompt!r}")
            if isinstance(action, bytes):
                os.write(fd, action)
            elif action == SUSPEND:
                suspend_and_continue(pid, fd, prompt, out, problems)
            else:
                os.kill(pid, action)
        drain(fd, out)
        status = wait_for(pid)
        if os.WIFEXITED(status):
            got = f"exit {os.WEXITSTATUS(status)}"
        else:
            got = f"signal {signal.Signals(os.WTERMSIG(status)).name}"
        if got != end:
            problems.append(f"ended with {got}, not {end}")
        if not echo_on(fd):
            problems.append("echo left off")
        if said not in out:
            problems.append(f"did not say {said!r}")
        for step in steps:
            typed = step[1]
            if isinstance(typed, bytes) and step[0].startswith(b"Password"):
                secret = typed.strip(b"\n\x03\x04\x1c")
                if secret and secret in out:
                    problems.append("the password was echoed")
        stored = os.path.join(config, "home", "Velmora", "velmora.conf")
        if os.path.exists(stored) != written:
            problems.append("setting written" if not written else "setting not written")
    except AssertionError as error:
        problems.append(str(error))
        try:
            os.kill(pid, signal.SIGKILL)
            os.waitpid(pid, 0)
        except OSError:
            pass
    finally:
        os.close(fd)
    return problems


def main():
    failed = 0
    with tempfile.TemporaryDirectory() as workdir:
        for case in CASES:
            problems = run(case, workdir)
            print(f"{'FAIL' if problems else 'ok  '}  {case[0]}" +
                  "".join(f"\n      {p}" for p in problems))
            failed += bool(problems)
    print(f"{len(CASES) - failed} of {len(CASES)} prompt cases hold")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
