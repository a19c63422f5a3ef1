"""What the end-to-end harnesses share: a check that prints its verdict and keeps failures,
and waiting until a condition holds."""

import time

failures = []


def check(condition, what):
    print(("ok    " if condition else "FAIL  ") + what, flush=True)
    if not condition:
        failures.append(what)


def wait_until(predicate, seconds=10.0, step=0.05):
    """The predicate's first true value within the time, else None."""
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        value = predicate()
        if value:
            return value
        time.sleep(step)
    return None
