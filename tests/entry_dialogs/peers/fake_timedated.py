#!/usr/bin/python3
# A stand-in for systemd-timedated on a private bus: SetTime answers as the argument says
# ("accept", "ntp" for a clock kept by time sync, "denied" for a polkit refusal; "slow" and
# "slowdenied" answer so 3 s later, as while polkit waits for a password) and prints every call
# as "SetTime <usec> <relative> <interactive>".
import sys
import time

import dbus
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

MODE = sys.argv[1] if len(sys.argv) > 1 else "accept"


class TimeDate(dbus.service.Object):
    @dbus.service.method("org.freedesktop.timedate1", in_signature="xbb", out_signature="")
    def SetTime(self, usec_utc, relative, interactive):
        print("SetTime %d %d %d" % (usec_utc, relative, interactive), flush=True)
        if MODE.startswith("slow"):
            time.sleep(3)
        if MODE == "ntp":
            raise dbus.exceptions.DBusException("Automatic time synchronization is enabled",
                                                name="org.freedesktop.timedate1.AutomaticTimeSyncEnabled")
        if MODE in ("denied", "slowdenied"):
            raise dbus.exceptions.DBusException("Access denied", name="org.freedesktop.DBus.Error.AccessDenied")


DBusGMainLoop(set_as_default=True)
bus = dbus.SessionBus()
name = dbus.service.BusName("org.freedesktop.timedate1", bus)
service = TimeDate(bus, "/org/freedesktop/timedate1")
print("ready", flush=True)
GLib.MainLoop().run()
