#!/usr/bin/python3
"""Lists every control of every window of the program, as a screen reader meets it over AT-SPI,
with its role and name, and fails when a control has no name.

    list_controls.py BIN-DIR [SHOTS-DIR]

Run inside a D-Bus session (check-accessibility.sh makes one). It starts an Xvfb server and the
program on fresh tables, logs in through AT-SPI, opens the About window and every window of the
"Tools" menu that needs no file dialog, and lists each window. Controls that carry nothing to read
(an empty label, the panels and fillers that only group others, the cells and headers of a table
or list, whose own name covers them) are listed but not counted as unnamed. A label whose fixed
name hides the text it shows counts as a fault too.
"""
import os
import subprocess
import sys
import tempfile
import time

import pyatspi

CONTAINERS = {"filler", "panel", "scroll pane", "viewport", "section", "layered pane", "root pane",
              "split pane", "unknown", "redundant object", "separator", "tool bar", "status bar",
              "page tab list", "grouping"}
CELLS = {"table cell", "list item", "tree item", "column header", "row header", "table column header",
         "table row header"}
WINDOWS = ["Card register...", "Find user...", "Export...", "Rights overview...", "About program"]


def wait_for(what, timeout=20.0):
    end = time.time() + timeout
    while time.time() < end:
        found = what()
        if found:
            return found
        time.sleep(0.2)
    return None


def find(root, predicate, depth=0):
    if root is None or depth > 40:
        return None
    try:
        if predicate(root):
            return root
        for child in root:
            hit = find(child, predicate, depth + 1)
            if hit:
                return hit
    except Exception:
        return None
    return None


def program():
    desktop = pyatspi.Registry.getDesktop(0)
    for app in desktop:
        if app is not None and app.name in ("dorvane", "Dorvane"):
            return app
    return None


def role(node):
    return node.getRoleName()


def listing(node, lines, unnamed, path, depth=1):
    name = node.name or ""
    r = role(node)
    text_shown = ""
    if r == "label":
        try:
            text_shown = node.queryText().getText(0, -1)
        except NotImplementedError:
            text_shown = ""
    lines.append("  " * depth + f"{r}: {name!r}")
    skip = r in CONTAINERS or r in CELLS or (r == "label" and not text_shown)
    if not name and not skip:
        unnamed.append(f"{path} > {r}")
    if r == "label" and text_shown and name and name != text_shown:
        # A fixed name that hides what the label shows.
        unnamed.append(f"{path} > label {name!r} hides its text {text_shown!r}")
    for child in node:
        if child is not None:
            listing(child, lines, unnamed, path + " > " + (name or r), depth + 1)


def main():
    bin_dir = os.path.abspath(sys.argv[1])
    shots = sys.argv[2] if len(sys.argv) > 2 else None
    work = tempfile.mkdtemp(prefix="dorvane-a11y-")
    subprocess.run([os.path.join(bin_dir, "dorvane-tables"), "create", work], check=True,
                   stdout=subprocess.DEVNULL)
    number = next(n for n in range(40, 200) if not os.path.exists(f"/tmp/.X11-unix/X{n}")
                  and not os.path.exists(f"/tmp/.X{n}-lock"))
    display = f":{number}"
    xvfb = subprocess.Popen(["Xvfb", display, "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
                            stderr=subprocess.DEVNULL)
    if not wait_for(lambda: os.path.exists(f"/tmp/.X11-unix/X{number}"), 20):
        print("FAIL: Xvfb did not start")
        return 1
    env = dict(os.environ, DISPLAY=display, QT_QPA_PLATFORM="xcb", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1",
               QT_ACCESSIBILITY="1", XDG_CONFIG_HOME=os.path.join(work, ".config"),
               XDG_DATA_HOME=os.path.join(work, ".local"))
    env.pop("QT_QPA_PLATFORMTHEME", None)
    app_process = subprocess.Popen([os.path.join(bin_dir, "dorvane")], cwd=work, env=env)
    try:
        app = wait_for(program, 30)
        if not app:
            print("FAIL: the program did not appear on the accessibility bus")
            return 1
        password = wait_for(lambda: find(app, lambda n: role(n) == "password text"))
        password.queryEditableText().setTextContents("A")
        confirm = find(app, lambda n: role(n) == "push button" and n.name == "Confirm")
        confirm.queryAction().doAction(0)
        if not wait_for(lambda: find(app, lambda n: role(n) == "page tab" and n.name == "Users")):
            print("FAIL: the login did not open the full window")
            return 1
        for item in WINDOWS:
            menu_item = find(app, lambda n: role(n) == "menu item" and n.name == item)
            if not menu_item:
                print(f"FAIL: no menu item {item!r}")
                return 1
            menu_item.queryAction().doAction(0)
            time.sleep(1.0)
        time.sleep(1.0)
        if shots:
            subprocess.run(["import", "-display", display, "-window", "root", os.path.join(shots, "a11y.png")],
                           check=False)
        lines, unnamed = [], []
        windows = 0
        for window in app:
            if window is None:
                continue
            states = window.getState()
            if not states.contains(pyatspi.STATE_SHOWING):
                continue
            windows += 1
            lines.append(f"{role(window)}: {window.name!r}")
            if not window.name:
                unnamed.append(f"a {role(window)} without a title")
            for child in window:
                if child is not None:
                    listing(child, lines, unnamed, window.name or role(window))
        print("\n".join(lines))
        print(f"{windows} windows listed")
        expected = 1 + len(WINDOWS)
        if windows < expected:
            print(f"FAIL: {windows} windows showing, {expected} expected")
            return 1
        for problem in unnamed:
            print("FAIL: unnamed:", problem)
        return 1 if unnamed else 0
    finally:
        app_process.kill()
        app_process.wait()
        xvfb.kill()
        xvfb.wait()


if __name__ == "__main__":
    sys.exit(main())
