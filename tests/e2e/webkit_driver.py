#!/usr/bin/python3
# Drives one WebKitGTK web view (Debian's WebKit2GTK 4.1, through
# python3-gi) for the browser tests: a plain window with the web view and
# nothing else, as a small browser built on the engine has it.
#
# Commands come on standard input, one JSON object a line; each answer goes
# to file descriptor 3 as one JSON object a line, {"ok": true, ...} or
# {"ok": false, "error": "..."}. The page's console lines go to standard
# output (the engine writes them there), and so does the line "the web
# process of the page ended (<reason>)" when the engine's process of the
# page crashes or is ended for its memory.
#
#   {"cmd": "open", "url": U, "width": W, "height": H, "init": JS, "left": X}
#       a new view of W by H pixels, its window X pixels from the screen's
#       left edge (0 without X), that runs JS before any script of each
#       page, then loads U; answers once the load has committed
#   {"cmd": "eval", "script": JS}      the JSON text of JS's value
#   {"cmd": "shot", "path": P}         the window's pixels as PNG at P
#   {"cmd": "resize", "width": W, "height": H}
#   {"cmd": "close"}                   the view goes
#   {"cmd": "quit"}
import json
import os
import sys

import gi

gi.require_version("Gtk", "3.0")
gi.require_version("Gdk", "3.0")
gi.require_version("WebKit2", "4.1")
from gi.repository import Gdk, GLib, Gtk, WebKit2  # noqa: E402

answers = os.fdopen(3, "w", buffering=1)
state = {"window": None, "view": None}


def answer(**fields):
    answers.write(json.dumps(fields) + "\n")


def close_view():
    if state["window"] is not None:
        state["window"].destroy()
    state["window"] = None
    state["view"] = None


def open_view(command):
    close_view()
    manager = WebKit2.UserContentManager()
    if command.get("init"):
        manager.add_script(
            WebKit2.UserScript(
                command["init"],
                WebKit2.UserContentInjectedFrames.TOP_FRAME,
                WebKit2.UserScriptInjectionTime.START,
                None,
                None,
            )
        )
    view = WebKit2.WebView.new_with_user_content_manager(manager)
    settings = view.get_settings()
    settings.set_enable_write_console_messages_to_stdout(True)
    window = Gtk.Window()
    window.set_decorated(False)
    window.set_default_size(command["width"], command["height"])
    window.move(command.get("left", 0), 0)
    window.add(view)
    window.show_all()
    state["window"] = window
    state["view"] = view
    answered = {"done": False}

    def changed(_view, event):
        if event == WebKit2.LoadEvent.COMMITTED and not answered["done"]:
            answered["done"] = True
            answer(ok=True)

    # The engine's process of the page crashed or was ended for its memory:
    # said where the page's console lines go, as a console line of its own.
    def ended(_view, reason):
        if reason != WebKit2.WebProcessTerminationReason.TERMINATED_BY_API:
            print(f"the web process of the page ended ({reason.value_nick})", flush=True)

    def failed(_view, _event, uri, error):
        if not answered["done"]:
            answered["done"] = True
            answer(ok=False, error=f"{uri}: {error.message}")
        return False

    view.connect("load-changed", changed)
    view.connect("load-failed", failed)
    view.connect("web-process-terminated", ended)
    view.load_uri(command["url"])


def evaluate(command):
    view = state["view"]
    if view is None:
        answer(ok=False, error="no page")
        return
    script = "JSON.stringify((() => { return (" + command["script"] + "); })())"

    def done(source, result):
        try:
            value = source.evaluate_javascript_finish(result)
            text = value.to_string() if value is not None else "null"
            answer(ok=True, value=json.loads(text) if text not in ("", "undefined") else None)
        except GLib.Error as e:
            answer(ok=False, error=e.message)

    view.evaluate_javascript(script, -1, None, None, None, done)


def shoot(command):
    window = state["window"]
    if window is None:
        answer(ok=False, error="no page")
        return
    # What the X server shows of the window: the page as composited, WebGL
    # canvases with it.
    gdk_window = window.get_window()
    width = gdk_window.get_width()
    height = gdk_window.get_height()
    pixbuf = Gdk.pixbuf_get_from_window(gdk_window, 0, 0, width, height)
    if pixbuf is None:
        answer(ok=False, error="the window has no pixels")
        return
    pixbuf.savev(command["path"], "png", [], [])
    answer(ok=True, width=width, height=height)


def resize(command):
    if state["window"] is not None:
        state["window"].resize(command["width"], command["height"])
    answer(ok=True)


def handle(line):
    try:
        command = json.loads(line)
    except ValueError as e:
        answer(ok=False, error=f"not a command: {e}")
        return
    name = command.get("cmd")
    if name == "open":
        open_view(command)
    elif name == "eval":
        evaluate(command)
    elif name == "shot":
        shoot(command)
    elif name == "resize":
        resize(command)
    elif name == "close":
        close_view()
        answer(ok=True)
    elif name == "quit":
        close_view()
        answer(ok=True)
        Gtk.main_quit()
    else:
        answer(ok=False, error=f"no command {name}")


def readable(channel, condition):
    if condition & (GLib.IO_HUP | GLib.IO_ERR):
        Gtk.main_quit()
        return False
    line = sys.stdin.readline()
    if not line:
        Gtk.main_quit()
        return False
    if line.strip():
        handle(line)
    return True


GLib.io_add_watch(GLib.IOChannel.unix_new(sys.stdin.fileno()), GLib.PRIORITY_DEFAULT, GLib.IO_IN | GLib.IO_HUP | GLib.IO_ERR, readable)
Gtk.main()
