#!/usr/bin/env python3
"""Fails when the product declares a Qt signal that no product code outside the tests connects to.

A key whose signal nothing hears does nothing. Run from the project's root (CTest does). A signal counts as heard
when some source outside tests/ connects to it (as the signal of a connect, or SIGNAL(name(...))); a connect that
forwards another signal to it emits it and does not count. It reads text, not the compiler's view.
"""
import os, re, sys

# Signals no product code needs, each with its reason; a line here that is heard again fails too.
KEPT = {
    "LtcReader::timecode": "each decoded frame, for whoever reads the input; the control window asks for the current timecode instead",
    "NewsroomWindow::storyStepRequested": "a hand-over the shortcut tests watch; the window takes the story itself",
    "EffectControls::trackingFinished": "a hand-over the tracking tests watch; the end is shown by the commit or the warning",
    "DonationsWindow::donationAdded": "a hand-over the scripted-command tests watch; the queue shows the donation",
    "DonationsWindow::linkAdded": "a hand-over the scripted-command tests watch; the list shows the link",
}

roots = ["studio", "editor", "common", "marketplace", "platform"]
src = {}
for r in roots:
    for d, _, fs in os.walk(r):
        for f in fs:
            if f.endswith((".h", ".hpp", ".cpp")):
                p = os.path.join(d, f)
                src[p] = open(p, encoding="utf-8", errors="replace").read()
access = re.compile(r"^\s*(public|private|protected)\b.*:\s*$|^\s*(Q_SLOTS|slots)\s*:|^\s*\};")
# A class's own line, not that of a struct nested in it.
classline = re.compile(r"^(?:class|struct)\s+(?:[A-Z_]+_EXPORT\s+)?(\w+)\b[^;]*$")
decl = re.compile(r"^\s*(?:virtual\s+)?void\s+(\w+)\s*\(")
found = []
for p, t in src.items():
    if not p.endswith((".h", ".hpp")):
        continue
    cls, insig = None, False
    for line in t.splitlines():
        m = classline.match(line)
        if m:
            cls, insig = m.group(1), False
            continue
        if re.match(r"^\s*(Q_SIGNALS|signals)\s*:", line):
            insig = True
            continue
        if insig and access.match(line):
            insig = False
        if insig:
            d = decl.match(line)
            if d and cls:
                found.append((p, cls, d.group(1)))
alltext = "\n".join(src.values())
listened = set(re.findall(
    r"\bconnect\(\s*[^,;()]*(?:\([^()]*\))?[^,;()]*,\s*(?:qOverload<[^>]*>\()?&\s*(?:\w+::)*(\w+)\b", alltext))
unheard = []
for p, cls, name in found:
    if not (name in listened or re.search(r"SIGNAL\(\s*%s\s*\(" % name, alltext)):
        unheard.append((p, "%s::%s" % (cls, name)))
bad = 0
for p, what in sorted(unheard):
    if what not in KEPT:
        print("%s: %s is heard by nothing" % (p, what))
        bad += 1
names = {w for _, w in unheard}
for what in sorted(KEPT):
    if what not in names:
        print("%s is kept as unheard but is heard now, or gone: take it off the list" % what)
        bad += 1
print("%d of %d signals declared are heard by no product code, %d of them on purpose"
      % (len(unheard), len(found), len(names & set(KEPT))))
sys.exit(1 if bad else 0)
