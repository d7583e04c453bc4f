#!/usr/bin/python3
"""Pointer and keys on KWin through its fake-input protocol, speaking the
Wayland wire format itself as wl_click.py does. KWin allows it when started
with KWIN_WAYLAND_NO_PERMISSION_CHECKS=1.

  kwin_input.py move X Y                  pointer to (X, Y) of the desktop
  kwin_input.py click X Y [left|right]    move there and click
  kwin_input.py keys KEY...               press the keys in order, release them
                                          in reverse (a chord: leftmeta leftalt
                                          leftshift n); names as in
                                          linux/input-event-codes.h, lower case
Uses XDG_RUNTIME_DIR and WAYLAND_DISPLAY.
"""
import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from wl_click import Connection  # noqa: E402

BUTTONS = {"left": 0x110, "right": 0x111}
KEYS = {"esc": 1, "enter": 28, "leftctrl": 29, "leftshift": 42, "leftalt": 56, "leftmeta": 125, "space": 57,
        "tab": 15, "backspace": 14, "f11": 87, "f12": 88}
KEYS.update({c: code for c, code in zip("qwertyuiop", range(16, 26))})
KEYS.update({c: code for c, code in zip("asdfghjkl", range(30, 39))})
KEYS.update({c: code for c, code in zip("zxcvbnm", range(44, 51))})


def fixed(v):
    return int(v * 256)


def main():
    action, args = sys.argv[1], sys.argv[2:]
    wl = Connection()
    registry = wl.new_id()
    wl.send(1, 1, registry)  # wl_display.get_registry
    found = None

    def on_global(obj, opcode, body):
        nonlocal found
        if obj == registry and opcode == 0:
            name, length = __import__("struct").unpack_from("<II", body)
            if body[8:8 + length - 1].decode() == "org_kde_kwin_fake_input":
                found = name

    wl.roundtrip(on_global)
    if found is None:
        raise SystemExit("the compositor has no fake input")
    fake = wl.new_id()
    wl.send(registry, 0, found, "org_kde_kwin_fake_input", 4, fake)
    wl.send(fake, 0, "velto tests", "drive the banner")  # authenticate
    wl.roundtrip()
    if action in ("move", "click"):
        wl.send(fake, 9, fixed(int(args[0])), fixed(int(args[1])))  # pointer_motion_absolute
        wl.roundtrip()
        time.sleep(0.2)
        if action == "click":
            button = BUTTONS[args[2] if len(args) > 2 else "left"]
            wl.send(fake, 2, button, 1)
            wl.send(fake, 2, button, 0)
    elif action == "keys":
        codes = [KEYS[k] for k in args]
        for code in codes:
            wl.send(fake, 10, code, 1)
        for code in reversed(codes):
            wl.send(fake, 10, code, 0)
    else:
        raise SystemExit(f"unknown action {action}")
    wl.roundtrip()
    time.sleep(0.1)


if __name__ == "__main__":
    main()
