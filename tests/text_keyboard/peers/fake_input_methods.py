#!/usr/bin/python3
# Fake desktop input-method frameworks on a private bus: "ibus" owns org.freedesktop.IBus with
# its Engines and GlobalEngine properties and SetGlobalEngine; "fcitx5" owns org.fcitx.Fcitx5
# with the Controller1 calls the keyboard makes. Every switching call is printed as one line.
# "ibus-hung" is IBus that takes 5 s over every look, as a daemon stuck in its own work.
import sys
import time

import dbus
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

KIND = sys.argv[1]


def engine_desc(name, longname):
    # IBusEngineDesc as IBus serialises it: type name, attachments, then its strings and rank.
    fields = [dbus.String("IBusEngineDesc"), dbus.Dictionary({}, signature="sv"),
              dbus.String(name), dbus.String(longname)]
    fields += [dbus.String("") for _ in range(5)] + [dbus.UInt32(0)]
    fields += [dbus.String("") for _ in range(7)]
    return dbus.Struct(fields, variant_level=1)


class IBus(dbus.service.Object):
    engines = [("xkb:us::eng", "English (US)"), ("libpinyin", "Intelligent Pinyin"), ("table:wubi-jidian86", "Wubi")]
    global_engine = "xkb:us::eng"

    @dbus.service.method("org.freedesktop.IBus", in_signature="s", out_signature="")
    def SetGlobalEngine(self, name):
        if name not in [e[0] for e in self.engines]:
            raise dbus.exceptions.DBusException("Cannot find engine %s." % name, name="org.freedesktop.DBus.Error.Failed")
        IBus.global_engine = name
        print("SetGlobalEngine %s" % name, flush=True)

    @dbus.service.method("org.freedesktop.DBus.Properties", in_signature="ss", out_signature="v")
    def Get(self, interface, prop):
        if KIND == "ibus-hung":
            time.sleep(5)
        if prop == "Engines":
            return dbus.Array([engine_desc(*e) for e in self.engines], signature="v", variant_level=1)
        if prop == "GlobalEngine":
            longname = dict(self.engines)[IBus.global_engine]
            return engine_desc(IBus.global_engine, longname)
        raise dbus.exceptions.DBusException("No property " + prop, name="org.freedesktop.DBus.Error.UnknownProperty")


class Fcitx(dbus.service.Object):
    current = "keyboard-us"

    @dbus.service.method("org.fcitx.Fcitx.Controller1", in_signature="", out_signature="a(ssssssb)")
    def AvailableInputMethods(self):
        return [("keyboard-us", "English (US)", "", "", "En", "en", False),
                ("pinyin", "Pinyin", "拼音", "", "拼", "zh_CN", True)]

    @dbus.service.method("org.fcitx.Fcitx.Controller1", in_signature="", out_signature="s")
    def CurrentInputMethod(self):
        return Fcitx.current

    @dbus.service.method("org.fcitx.Fcitx.Controller1", in_signature="s", out_signature="")
    def SetCurrentIM(self, name):
        Fcitx.current = name
        print("SetCurrentIM %s" % name, flush=True)

    @dbus.service.method("org.fcitx.Fcitx.Controller1", in_signature="", out_signature="")
    def Activate(self):
        print("Activate", flush=True)

    @dbus.service.method("org.fcitx.Fcitx.Controller1", in_signature="", out_signature="")
    def Deactivate(self):
        print("Deactivate", flush=True)


DBusGMainLoop(set_as_default=True)
bus = dbus.SessionBus()
if KIND.startswith("ibus"):
    name = dbus.service.BusName("org.freedesktop.IBus", bus)
    service = IBus(bus, "/org/freedesktop/IBus")
else:
    name = dbus.service.BusName("org.fcitx.Fcitx5", bus)
    service = Fcitx(bus, "/controller")
print("ready", flush=True)
GLib.MainLoop().run()
