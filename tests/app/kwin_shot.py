#!/usr/bin/python3
"""A screenshot of KWin's whole workspace through org.kde.KWin.ScreenShot2
(allowed with KWIN_SCREENSHOT_NO_PERMISSION_CHECKS=1), written as a PNG.

  kwin_shot.py OUT.png
Uses the session bus of DBUS_SESSION_BUS_ADDRESS.
"""
import os
import subprocess
import sys
import threading

import dbus


def main():
    out = sys.argv[1]
    bus = dbus.SessionBus()
    shots = dbus.Interface(bus.get_object("org.kde.KWin", "/org/kde/KWin/ScreenShot2"), "org.kde.KWin.ScreenShot2")
    read_end, write_end = os.pipe()
    data = bytearray()

    def drain():
        with os.fdopen(read_end, "rb") as pipe:
            while chunk := pipe.read(1 << 20):
                data.extend(chunk)

    reader = threading.Thread(target=drain)
    reader.start()
    results = shots.CaptureWorkspace({"native-resolution": True}, dbus.types.UnixFd(write_end), timeout=20)
    os.close(write_end)
    reader.join()
    width, height, stride = int(results["width"]), int(results["height"]), int(results["stride"])
    # QImage::Format_ARGB32(_Premultiplied) or RGB32: B, G, R, A in memory.
    rows = b"".join(bytes(data[r * stride:r * stride + width * 4]) for r in range(height))
    subprocess.run(["convert", "-size", f"{width}x{height}", "-depth", "8", "bgra:-", "-alpha", "off", out],
                   input=rows, check=True)


if __name__ == "__main__":
    main()
