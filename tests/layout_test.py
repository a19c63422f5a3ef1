"""Dependencies between the libraries run one way: each folder's C++ files include only from
the folders below it, core includes no Qt, and every project include names its folder."""

import os
import re
import sys

# folder: the project folders its files may include from.
MAY_INCLUDE = {
    "core": {"core"},
    "settings": {"settings", "core"},
    "platform": {"platform", "core"},
    "ui": {"ui", "platform", "core"},
    "app": {"app", "ui", "settings", "platform", "core"},
    "tools": {"tools", "settings", "core"},
}
PROJECT_INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
QT_INCLUDE = re.compile(r'^\s*#\s*include\s+<(Q[A-Za-z]*|qt[^>]*)[>/]', re.M)


def problems(root):
    found = []
    folders = set(MAY_INCLUDE) | {"tests", "bench"}
    for top, allowed in sorted(MAY_INCLUDE.items()):
        for dirpath, _, names in os.walk(os.path.join(root, top)):
            for name in sorted(names):
                if not name.endswith((".cpp", ".h")):
                    continue
                path = os.path.join(dirpath, name)
                where = os.path.relpath(path, root)
                with open(path, encoding="utf-8") as f:
                    text = f.read()
                for included in PROJECT_INCLUDE.findall(text):
                    if included.endswith(".moc"):
                        continue
                    folder = included.split("/")[0]
                    if "/" not in included or folder not in folders:
                        found.append(f"{where}: {included} is not named from the project's root")
                    elif folder not in allowed:
                        found.append(f"{where}: includes {included}, from {folder}/")
                if top == "core":
                    for qt in QT_INCLUDE.findall(text):
                        found.append(f"{where}: includes Qt ({qt})")
    return found


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..")
    found = problems(os.path.abspath(root))
    for line in found:
        print(line)
    print(f"{len(found)} wrong include(s)" if found else "every include goes one way")
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
