#!/usr/bin/env python3
"""Every text of velmora-credentials has a Russian translation, and the .ts holds no text the
tool no longer says. Usage: translations_test.py LUPDATE TS SOURCE...
"""
import os
import shutil
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

lupdate, ts, sources = sys.argv[1], sys.argv[2], sys.argv[3:]
with tempfile.TemporaryDirectory() as work:
    copy = os.path.join(work, os.path.basename(ts))
    shutil.copy(ts, copy)
    subprocess.run([lupdate, "-silent", "-locations", "none", *sources, "-ts", copy], check=True)
    problems = []
    for message in ET.parse(copy).getroot().iter("message"):
        kind = message.find("translation").get("type")
        if kind in ("unfinished", "vanished", "obsolete"):
            problems.append(f"{kind}: {message.find('source').text[:70]!r}")
print("\n".join(problems) or "every text translated")
sys.exit(1 if problems else 0)
