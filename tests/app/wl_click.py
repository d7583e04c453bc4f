#!/usr/bin/python3
"""Clicks at a point of a wlroots compositor's first output through the
virtual-pointer protocol, speaking the Wayland wire format itself (Debian has
no ready tool for it).

  wl_click.py X Y WIDTH HEIGHT [BUTTON]   BUTTON: left (default) or right
Uses XDG_RUNTIME_DIR and WAYLAND_DISPLAY.
"""
import os
import socket
import struct
import sys
import time

BUTTONS = {"left": 0x110, "right": 0x111}


class Connection:
    def __init__(self):
        path = os.path.join(os.environ["XDG_RUNTIME_DIR"], os.environ["WAYLAND_DISPLAY"])
        self.sock = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.sock.connect(path)
        self.next_id = 2
        self.buffer = b""

    def new_id(self):
        self.next_id += 1
        return self.next_id - 1

    def send(self, obj, opcode, *args):
        body = b""
        for arg in args:
            if isinstance(arg, str):
                data = arg.encode() + b"\0"
                body += struct.pack("<I", len(data)) + data + b"\0" * (-len(data) % 4)
            else:
                body += struct.pack("<I", arg & 0xFFFFFFFF)
        self.sock.sendall(struct.pack("<II", obj, (8 + len(body)) << 16 | opcode) + body)

    def events(self):
        while True:
            while len(self.buffer) >= 8:
                obj, word = struct.unpack_from("<II", self.buffer)
                size = word >> 16
                if len(self.buffer) < size:
                    break
                yield obj, word & 0xFFFF, self.buffer[8:size]
                self.buffer = self.buffer[size:]
            chunk = self.sock.recv(65536)
            if not chunk:
                raise SystemExit("the compositor closed the connection")
            self.buffer += chunk

    def roundtrip(self, on_event=lambda obj, opcode, body: None):
        callback = self.new_id()
        self.send(1, 0, callback)  # wl_display.sync
        for obj, opcode, body in self.events():
            if obj == callback:
                return
            if obj == 1 and opcode == 0:  # wl_display.error
                raise SystemExit(f"protocol error: {body!r}")
            on_event(obj, opcode, body)


def main():
    x, y, width, height = (int(v) for v in sys.argv[1:5])
    button = BUTTONS[sys.argv[5] if len(sys.argv) > 5 else "left"]
    wl = Connection()
    registry = wl.new_id()
    wl.send(1, 1, registry)  # wl_display.get_registry
    manager_name = None

    def on_global(obj, opcode, body):
        nonlocal manager_name
        if obj == registry and opcode == 0:
            name, length = struct.unpack_from("<II", body)
            interface = body[8:8 + length - 1].decode()
            if interface == "zwlr_virtual_pointer_manager_v1":
                manager_name = name

    wl.roundtrip(on_global)
    if manager_name is None:
        raise SystemExit("the compositor has no virtual pointer")
    manager = wl.new_id()
    wl.send(registry, 0, manager_name, "zwlr_virtual_pointer_manager_v1", 1, manager)
    pointer = wl.new_id()
    wl.send(manager, 0, 0, pointer)  # create_virtual_pointer(seat: default)

    def stamp():
        return int(time.monotonic() * 1000)

    def move():
        wl.send(pointer, 1, stamp(), x, y, width, height)  # motion_absolute
        wl.send(pointer, 4)  # frame

    # The new pointer device reaches the clients first; then move, and click.
    move()
    wl.roundtrip()
    time.sleep(0.3)
    move()
    wl.send(pointer, 2, stamp(), button, 1)  # button pressed
    wl.send(pointer, 4)
    wl.send(pointer, 2, stamp(), button, 0)  # released
    wl.send(pointer, 4)
    wl.roundtrip()
    time.sleep(0.2)
    wl.send(pointer, 8)  # destroy


if __name__ == "__main__":
    main()
