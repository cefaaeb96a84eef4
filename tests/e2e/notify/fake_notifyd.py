#!/usr/bin/python3
"""A notification server of our own for tests: owns org.freedesktop.Notifications on the
session bus, records every Notify call as one JSON line in LOG, then activates the
notification's default action (or closes it), and runs COMMAND meanwhile.

usage: fake_notifyd.py LOG activate|close -- COMMAND...
Exits with COMMAND's exit code."""
import json
import subprocess
import sys

import dbus
import dbus.service
import dbus.mainloop.glib
from gi.repository import GLib

IFACE = "org.freedesktop.Notifications"
PATH = "/org/freedesktop/Notifications"


class Server(dbus.service.Object):
    def __init__(self, bus, log, mode):
        super().__init__(bus, PATH)
        self.log = log
        self.mode = mode
        self.next_id = 41

    @dbus.service.method(IFACE, in_signature="", out_signature="as")
    def GetCapabilities(self):
        return ["actions", "body"]

    @dbus.service.method(IFACE, in_signature="", out_signature="ssss")
    def GetServerInformation(self):
        return ("fake", "twinline-tests", "1", "1.2")

    @dbus.service.method(IFACE, in_signature="susssasa{sv}i", out_signature="u")
    def Notify(self, app_name, replaces_id, app_icon, summary, body, actions, hints, expire_timeout):
        self.next_id += 1
        nid = self.next_id
        with open(self.log, "a", encoding="utf-8") as f:
            f.write(json.dumps({"app_name": str(app_name), "app_icon": str(app_icon), "summary": str(summary),
                                "body": str(body), "actions": [str(a) for a in actions],
                                "hints": {str(k): str(v) for k, v in hints.items()},
                                "expire_timeout": int(expire_timeout), "id": nid}) + "\n")
        if self.mode == "activate":
            GLib.timeout_add(100, lambda: (self.ActionInvoked(dbus.UInt32(nid), "default"), False)[1])
        else:
            GLib.timeout_add(100, lambda: (self.NotificationClosed(dbus.UInt32(nid), dbus.UInt32(2)), False)[1])
        return dbus.UInt32(nid)

    @dbus.service.method(IFACE, in_signature="u", out_signature="")
    def CloseNotification(self, nid):
        self.NotificationClosed(nid, dbus.UInt32(3))

    @dbus.service.signal(IFACE, signature="us")
    def ActionInvoked(self, nid, action):
        pass

    @dbus.service.signal(IFACE, signature="uu")
    def NotificationClosed(self, nid, reason):
        pass


def main():
    log, mode = sys.argv[1], sys.argv[2]
    command = sys.argv[sys.argv.index("--") + 1:]
    dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    name = dbus.service.BusName(IFACE, bus, do_not_queue=True)
    server = Server(bus, log, mode)
    loop = GLib.MainLoop()
    child = subprocess.Popen(command)
    result = {}

    def poll():
        code = child.poll()
        if code is None:
            return True
        result["code"] = code
        loop.quit()
        return False

    GLib.timeout_add(50, poll)
    GLib.timeout_add_seconds(60, loop.quit)
    loop.run()
    del name, server
    if "code" not in result:
        child.kill()
        sys.exit(124)
    sys.exit(result["code"])


if __name__ == "__main__":
    main()
