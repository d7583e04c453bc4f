#!/usr/bin/python3
"""A small desktop portal with the GlobalShortcuts interface, for tests.

It owns org.freedesktop.portal.Desktop on the session bus (run it under
dbus-run-session) and answers CreateSession and BindShortcuts the way a
portal does, through Request objects. Tests steer and inspect it through
the interface org.velto.FakePortal on the portal's own object:

  Press(s trigger)               the user presses `trigger`: every open
                                 session with a shortcut bound to it gets
                                 Activated for that shortcut
  EmitActivated(o session, s id) Activated for any session, open or not
  SetMode(s mode)                "normal"; "absent" (no GlobalShortcuts);
                                 "refuse-session"; "refuse-bind" (an error);
                                 "cancel-bind" (the user cancels the dialog);
                                 "garbled-handle" (a session handle that is
                                 no object path); "kde-5.27" (below);
                                 "bind-nothing" (BindShortcuts answers
                                 success with no shortcuts)
  Forget()                       the desktop loses every remembered shortcut
  State() -> s                   JSON: the sessions, each with its path,
                                 whether it is closed and its shortcuts; the
                                 number of dialogs BindShortcuts opened

Like a desktop's shortcut settings, it remembers each program's shortcuts by
the session token (the name the settings show) across sessions: a new
session starts with the keys the last one had, and a BindShortcuts that
brings an id it has not seen opens a dialog. In "kde-5.27" it behaves as
Plasma 5.27's portal does: shortcuts come only from CreateSession's
"shortcuts" option (remembered keys win over the preferred trigger) and its
answer lists them; BindShortcuts ignores its list, opens the system settings
every time and answers with the session's shortcuts, none when CreateSession
brought none.

  fake_portal.py [--mode MODE] [-- COMMAND...]
With a command, runs it once the name is owned and exits with its status;
without, serves until killed and prints "ready" when the name is owned.
"""
import json
import os
import subprocess
import sys

import dbus
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

PORTAL = "org.freedesktop.portal.Desktop"
PORTAL_PATH = "/org/freedesktop/portal/desktop"
SHORTCUTS = "org.freedesktop.portal.GlobalShortcuts"
REQUEST = "org.freedesktop.portal.Request"
SESSION = "org.freedesktop.portal.Session"
CONTROL = "org.velto.FakePortal"
UNKNOWN_INTERFACE = "org.freedesktop.DBus.Error.UnknownInterface"
UNKNOWN_METHOD = "org.freedesktop.DBus.Error.UnknownMethod"


def sender_element(sender):
    return sender.lstrip(":").replace(".", "_")


class Request(dbus.service.Object):
    @dbus.service.signal(REQUEST, signature="ua{sv}")
    def Response(self, response, results):
        pass


class Session(dbus.service.Object):
    def __init__(self, bus, path, sender):
        super().__init__(bus, path)
        self.path = path
        self.sender = sender
        self.closed = False
        self.shortcuts = []

    @dbus.service.method(SESSION, in_signature="", out_signature="", sender_keyword="sender")
    def Close(self, sender=None):
        if sender != self.sender:
            raise dbus.exceptions.DBusException("not your session", name="org.freedesktop.DBus.Error.AccessDenied")
        self.closed = True
        self.remove_from_connection()


class Portal(dbus.service.Object):
    def __init__(self, bus, mode):
        super().__init__(bus, PORTAL_PATH)
        self.bus = bus
        self.mode = mode
        self.sessions = []
        self.remembered = {}  # session token -> {id: shortcut}
        self.dialogs = 0

    def answer_later(self, sender, token, response, results):
        path = f"{PORTAL_PATH}/request/{sender_element(sender)}/{token}"

        def send():
            request = Request(self.bus, path)
            request.Response(dbus.UInt32(response), dbus.Dictionary(results, signature="sv"))
            request.remove_from_connection()
            return False

        GLib.idle_add(send)
        return dbus.ObjectPath(path)

    def require_interface(self):
        if self.mode == "absent":
            raise dbus.exceptions.DBusException("no GlobalShortcuts here", name=UNKNOWN_METHOD)

    @dbus.service.method("org.freedesktop.DBus.Properties", in_signature="ss", out_signature="v")
    def Get(self, interface, name):
        if interface != SHORTCUTS or self.mode == "absent":
            raise dbus.exceptions.DBusException(f"no interface {interface}", name=UNKNOWN_INTERFACE)
        if name != "version":
            raise dbus.exceptions.DBusException(f"no property {name}", name="org.freedesktop.DBus.Error.UnknownProperty")
        return dbus.UInt32(1, variant_level=1)

    @dbus.service.method(SHORTCUTS, in_signature="a{sv}", out_signature="o", sender_keyword="sender")
    def CreateSession(self, options, sender=None):
        self.require_interface()
        token = str(options.get("handle_token", "t"))
        session_token = str(options.get("session_handle_token", "s"))
        session_path = f"{PORTAL_PATH}/session/{sender_element(sender)}/{session_token}"
        if self.mode == "refuse-session":
            return self.answer_later(sender, token, 2, {})
        session = Session(self.bus, session_path, sender)
        session.token = session_token
        self.sessions.append(session)
        # A portal ends the sessions of a program that leaves the bus.
        self.bus.watch_name_owner(sender, lambda owner: owner or session.closed or session.Close(sender))
        remembered = self.remembered.setdefault(session_token, {})
        results = {}
        if self.mode == "kde-5.27":
            for shortcut_id, properties in options.get("shortcuts", []):
                shortcut = {"id": str(shortcut_id), **{str(k): str(v) for k, v in properties.items()}}
                if str(shortcut_id) in remembered:
                    shortcut["preferred_trigger"] = remembered[str(shortcut_id)]["preferred_trigger"]
                remembered[shortcut["id"]] = shortcut
                session.shortcuts.append(shortcut)
            results["shortcuts"] = self.described(session)
        else:
            session.shortcuts = [dict(s) for s in remembered.values()]
        handle = "not a path" if self.mode == "garbled-handle" else session_path
        return self.answer_later(sender, token, 0, {"session_handle": dbus.String(handle), **results})

    def described(self, session):
        return dbus.Array([(s["id"], {"description": s.get("description", ""),
                                      "trigger_description": s.get("preferred_trigger", "")})
                           for s in session.shortcuts], signature="(sa{sv})")

    def own_session(self, session_handle, sender):
        session = next((s for s in self.sessions if s.path == session_handle and not s.closed), None)
        if session is None or session.sender != sender:
            raise dbus.exceptions.DBusException("no such session", name="org.freedesktop.DBus.Error.InvalidArgs")
        return session

    @dbus.service.method(SHORTCUTS, in_signature="oa{sv}", out_signature="o", sender_keyword="sender")
    def ListShortcuts(self, session_handle, options, sender=None):
        self.require_interface()
        session = self.own_session(session_handle, sender)
        return self.answer_later(sender, str(options.get("handle_token", "t")), 0,
                                 {"shortcuts": self.described(session)})

    @dbus.service.method(SHORTCUTS, in_signature="oa(sa{sv})sa{sv}", out_signature="o", sender_keyword="sender")
    def BindShortcuts(self, session_handle, shortcuts, parent_window, options, sender=None):
        self.require_interface()
        session = self.own_session(session_handle, sender)
        if self.mode == "refuse-bind":
            raise dbus.exceptions.DBusException("binding refused", name="org.freedesktop.DBus.Error.AccessDenied")
        token = str(options.get("handle_token", "t"))
        if self.mode == "kde-5.27":
            self.dialogs += 1
            return self.answer_later(sender, token, 0, {"shortcuts": self.described(session)})
        if self.mode == "cancel-bind":
            return self.answer_later(sender, token, 1, {})
        if self.mode == "bind-nothing":
            return self.answer_later(sender, token, 0, {"shortcuts": dbus.Array([], signature="(sa{sv})")})
        wanted = [{"id": str(i), **{str(k): str(v) for k, v in p.items()}} for i, p in shortcuts]
        remembered = self.remembered.setdefault(session.token, {})
        if any(s["id"] not in remembered for s in wanted):
            self.dialogs += 1  # the user confirms the new ones
        for shortcut in wanted:
            remembered[shortcut["id"]] = shortcut
        session.shortcuts = [dict(s) for s in wanted]
        return self.answer_later(sender, token, 0, {"shortcuts": self.described(session)})

    @dbus.service.signal(SHORTCUTS, signature="osta{sv}")
    def Activated(self, session_handle, shortcut_id, timestamp, options):
        pass

    # ---- the tests' side ----

    @dbus.service.method(CONTROL, in_signature="s", out_signature="u")
    def Press(self, trigger):
        fired = 0
        for session in self.sessions:
            for shortcut in session.shortcuts:
                if not session.closed and shortcut.get("preferred_trigger") == trigger:
                    self.Activated(dbus.ObjectPath(session.path), shortcut["id"], dbus.UInt64(0), {})
                    fired += 1
        return dbus.UInt32(fired)

    @dbus.service.method(CONTROL, in_signature="os", out_signature="")
    def EmitActivated(self, session_handle, shortcut_id):
        self.Activated(session_handle, shortcut_id, dbus.UInt64(0), {})

    @dbus.service.method(CONTROL, in_signature="s", out_signature="")
    def SetMode(self, mode):
        self.mode = str(mode)

    @dbus.service.method(CONTROL, in_signature="", out_signature="")
    def Forget(self):
        self.remembered.clear()
        for session in self.sessions:
            session.shortcuts = []

    @dbus.service.method(CONTROL, in_signature="", out_signature="s")
    def State(self):
        return json.dumps({"sessions": [{"path": s.path, "closed": s.closed, "shortcuts": s.shortcuts}
                                        for s in self.sessions], "dialogs": self.dialogs})


def main():
    args = sys.argv[1:]
    command = []
    if "--" in args:
        command = args[args.index("--") + 1:]
        args = args[:args.index("--")]
    mode = "normal"
    if args[:1] == ["--mode"]:
        mode = args[1]

    DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    Portal(bus, mode)
    name = dbus.service.BusName(PORTAL, bus, do_not_queue=True)
    loop = GLib.MainLoop()
    status = 0
    if command:
        child = subprocess.Popen(command)

        def reap(pid, wait_status):
            nonlocal status
            status = os.waitstatus_to_exitcode(wait_status)
            status = status if status >= 0 else 128 - status
            loop.quit()

        GLib.child_watch_add(GLib.PRIORITY_DEFAULT, child.pid, reap)
    else:
        print("ready", flush=True)
    loop.run()
    del name
    sys.exit(status)


if __name__ == "__main__":
    main()
