#!/usr/bin/python3
# An assistive client on the accessibility bus, as a screen reader is: the end-to-end tests
# ask it, one JSON line on standard input each, what the program looks like through AT-SPI,
# and it answers one JSON line on standard output. It listens for focus and text events from
# its start, so that the program, started after it, sends them.
import json
import sys

import pyatspi
from gi.repository import Atspi, Gio, GLib

# What a screen reader does when it starts: tell the desktop that one runs, which turns on the
# accessibility bridges of programs started from then on (and of running ones that listen).
Gio.bus_get_sync(Gio.BusType.SESSION, None).call_sync(
    "org.a11y.Bus", "/org/a11y/bus", "org.freedesktop.DBus.Properties", "Set",
    GLib.Variant("(ssv)", ("org.a11y.Status", "ScreenReaderEnabled", GLib.Variant("b", True))),
    None, Gio.DBusCallFlags.NONE, 10000, None)

events = []


def on_event(event):
    try:
        source = describe(event.source, children=False)
    except GLib.Error:
        source = None
    # An event about another object (the active descendant) carries that object.
    try:
        other = describe(event.any_data, children=False) if isinstance(event.any_data, Atspi.Accessible) else None
    except GLib.Error:
        other = None
    events.append({"type": event.type, "detail1": event.detail1, "source": source,
                   "text": event.any_data if isinstance(event.any_data, str) else None, "object": other})


pyatspi.Registry.registerEventListener(on_event, "object:state-changed:focused", "object:text-changed", "window:activate",
                                       "object:active-descendant-changed", "object:property-change:accessible-description")


def application(name):
    desktop = pyatspi.Registry.getDesktop(0)
    for app in desktop:
        if app is not None and app.name == name:
            # Ask the program every time: what it shows changes under the client.
            app.set_cache_mask(Atspi.Cache.NONE)
            app.clear_cache()
            return app
    return None


def states(accessible):
    return sorted(pyatspi.stateToString(state) for state in accessible.getState().getStates())


def describe(accessible, children=True, depth=0):
    node = {
        "role": accessible.getRoleName(),
        "name": accessible.name or "",
        "description": accessible.description or "",
        "states": states(accessible),
        "rect": [],
        "actions": [],
    }
    interfaces = pyatspi.listInterfaces(accessible)
    if "Component" in interfaces:
        extents = accessible.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        node["rect"] = [extents.x, extents.y, extents.width, extents.height]
    if "Action" in interfaces:
        action = accessible.queryAction()
        node["actions"] = [action.getName(i) for i in range(action.nActions)]
    if "Text" in interfaces:
        text = accessible.queryText()
        node["text"] = text.getText(0, -1)
        node["caret"] = text.caretOffset
    if "Value" in interfaces:
        value = accessible.queryValue()
        node["value"] = [value.minimumValue, value.currentValue, value.maximumValue]
    if children and depth < 40:
        node["children"] = [describe(child, True, depth + 1) for child in accessible if child is not None]
    return node


def find(accessible, role, name, depth=0):
    if accessible.getRoleName() == role and (accessible.name or "") == name:
        return accessible
    if depth > 40:
        return None
    for child in accessible:
        if child is not None:
            found = find(child, role, name, depth + 1)
            if found is not None:
                return found
    return None


def answer(request):
    op = request.get("op")
    if op == "events":
        return {"events": events}
    if op == "applications":
        return {"applications": [app.name for app in pyatspi.Registry.getDesktop(0) if app is not None]}
    app = application(request.get("application", "Vintrel"))
    if app is None:
        return {"error": "no application"}
    if op == "tree":
        return {"tree": describe(app)}
    if op == "action":
        target = find(app, request["role"], request["name"])
        if target is None:
            return {"error": "not found"}
        if "Action" not in pyatspi.listInterfaces(target) or target.queryAction().nActions == 0:
            return {"error": "no action"}
        action = target.queryAction()
        index = int(request.get("index", 0))
        # An action asked for by its name ("ShowMenu"), else by its place (the default first).
        if "action" in request:
            names = [action.getName(i) for i in range(action.nActions)]
            if request["action"] not in names:
                return {"error": "no action named " + request["action"], "actions": names}
            index = names.index(request["action"])
        return {"done": bool(action.doAction(index))}
    if op == "setValue":
        target = find(app, request["role"], request["name"])
        if target is None or "Value" not in pyatspi.listInterfaces(target):
            return {"error": "not found"}
        target.queryValue().currentValue = float(request["value"])
        return {"done": True}
    return {"error": "unknown request"}


def on_input(channel, condition):
    line = sys.stdin.readline()
    if not line:
        loop.quit()
        return False
    try:
        reply = answer(json.loads(line))
    except Exception as error:  # an object gone under the walk: the test asks again
        reply = {"error": str(error)}
    sys.stdout.write(json.dumps(reply) + "\n")
    sys.stdout.flush()
    return True


loop = GLib.MainLoop()
GLib.io_add_watch(GLib.IOChannel.unix_new(sys.stdin.fileno()), GLib.PRIORITY_DEFAULT, GLib.IOCondition.IN | GLib.IOCondition.HUP, on_input)
sys.stdout.write(json.dumps({"ready": True}) + "\n")
sys.stdout.flush()
loop.run()
