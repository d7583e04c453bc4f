#!/usr/bin/python3
"""A plain window that writes each click it receives, as "x y" in root
coordinates, one line each, to the file named first; the rest of the
arguments are its geometry: X Y WIDTH HEIGHT. For the click-through test."""
import sys

import gi

gi.require_version("Gtk", "3.0")
from gi.repository import Gtk  # noqa: E402

out, x, y, width, height = sys.argv[1], *map(int, sys.argv[2:6])


def on_press(_widget, event):
    with open(out, "a") as f:
        f.write(f"{int(event.x_root)} {int(event.y_root)}\n")
    return True


window = Gtk.Window(title="click-catcher")
window.set_decorated(False)
window.set_default_size(width, height)
window.move(x, y)
window.add_events(0x100)  # GDK_BUTTON_PRESS_MASK
window.connect("button-press-event", on_press)
window.connect("destroy", Gtk.main_quit)
window.show_all()
Gtk.main()
