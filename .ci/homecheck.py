#!/usr/bin/env python3
"""What a command did to a home: the snapshots and comparisons of .ci/homecheck.sh.

  homecheck.py snapshot <folder> <file> [--no-hashes]
      Writes every path under the folder with its type, mode, size,
      modification time and (unless told not to) the SHA-256 of a regular
      file's bytes.
  homecheck.py compare <folder> <before> [--no-hashes]
      Snapshots the folder again and names each path made, changed or
      removed since <before>.
  homecheck.py overlay <lower> <upper>
      Names each path an overlay mount's upper folder holds that differs
      from the lower one: what was written to the folder overlaid.
  homecheck.py left <folder>
      Names each path under the folder: what a command that had it for its
      own left there.
  homecheck.py entries <folder> <file>
      Writes the names in a system's temporary folder, and in the X
      servers' socket folder in it.
  homecheck.py gained <folder> <before>
      Names each file an X server left in the temporary folder since
      <before> (its display's lock, its socket, its compiled keymap) when
      the server has ended (no socket of the display takes connections and
      no running process holds its lock): the files of the system's
      temporary folder that a command's programs make there whatever
      TMPDIR says. Other names gained there are not counted: they cannot
      be told from those of the other programs of the machine.

Paths under the folders that the set-up and the builds write themselves
(a compiler cache, npm's cache; tools/setup.sh and the builds of
tools/test.sh run as the developer runs them) are left out of a home.
compare, overlay, left and gained exit 1 when they name anything, 0 when
the folder is as it was.
"""

import hashlib
import json
import os
import re
import stat
import sys

# The compiler cache (ccache's folders where CCACHE_DIR names none) and
# npm's cache (tools/setup.sh installs the end-to-end tests' packages).
LEFT_OUT = (".ccache", ".cache/ccache", ".config/ccache", ".npm")
SHOWN = 60


def left_out(relative):
    return any(relative == folder or relative.startswith(folder + "/") for folder in LEFT_OUT)


def digest(path):
    sha = hashlib.sha256()
    with open(path, "rb") as stream:
        for block in iter(lambda: stream.read(1 << 20), b""):
            sha.update(block)
    return sha.hexdigest()


def describe(path, hashes):
    info = os.lstat(path)
    entry = {"mode": stat.S_IMODE(info.st_mode), "mtime": info.st_mtime_ns}
    if stat.S_ISDIR(info.st_mode):
        entry["type"] = "folder"
    elif stat.S_ISLNK(info.st_mode):
        entry["type"] = "link"
        entry["target"] = os.readlink(path)
    elif stat.S_ISREG(info.st_mode):
        entry["type"] = "file"
        entry["size"] = info.st_size
        if hashes:
            try:
                entry["sha256"] = digest(path)
            except OSError as error:
                entry["sha256"] = "unreadable: " + error.strerror
    else:
        entry["type"] = "other"
        entry["rdev"] = info.st_rdev
    return entry


def snapshot(folder, hashes):
    entries = {}
    for top, folders, files in os.walk(folder, onerror=lambda error: None):
        relative_top = os.path.relpath(top, folder)
        kept = []
        for name in folders:
            relative = os.path.normpath(os.path.join(relative_top, name))
            if not left_out(relative):
                kept.append(name)
        folders[:] = kept
        for name in folders + files:
            relative = os.path.normpath(os.path.join(relative_top, name))
            if left_out(relative):
                continue
            try:
                entries[relative] = describe(os.path.join(top, name), hashes)
            except OSError:
                pass
    try:
        entries["."] = describe(folder, False)
    except OSError:
        pass
    return entries


def difference(old, new):
    """What differs between two descriptions of a path, in words."""
    if old["type"] != new["type"]:
        return "a %s, now a %s" % (old["type"], new["type"])
    what = []
    if old.get("sha256") != new.get("sha256") or old.get("size") != new.get("size"):
        what.append("its bytes")
    if old.get("target") != new.get("target"):
        what.append("its target")
    if old["mode"] != new["mode"]:
        what.append("its mode %o, now %o" % (old["mode"], new["mode"]))
    if old["mtime"] != new["mtime"]:
        what.append("entries made or removed in it" if old["type"] == "folder" and not what
                    else "its modification time")
    return ", ".join(what)


def report(lines):
    # A folder whose modification time alone changed is left unnamed when
    # what was made or removed in it is named.
    named = {line.split(" ", 1)[1].split(":", 1)[0].rstrip("/") for line in lines}
    parents = {os.path.dirname(path) for path in named}
    lines = [line for line in lines
             if not (line.endswith(": entries made or removed in it")
                     and line.split(" ", 1)[1].rsplit(":", 1)[0] in parents)]
    for line in lines[:SHOWN]:
        print(line)
    if len(lines) > SHOWN:
        print("... and %d more" % (len(lines) - SHOWN))
    return 1 if lines else 0


def compare(folder, before_file, hashes):
    with open(before_file, encoding="utf-8") as stream:
        before = json.load(stream)
    after = snapshot(folder, hashes)
    lines = []
    for relative in sorted(set(before) | set(after)):
        shown = os.path.join(folder, relative) if relative != "." else folder
        if relative not in after:
            lines.append("removed " + shown)
        elif relative not in before:
            lines.append("made " + shown + ("/" if after[relative]["type"] == "folder" else ""))
        else:
            what = difference(before[relative], after[relative])
            if what:
                lines.append("changed %s: %s" % (shown, what))
    return report(lines)


def overlay(lower, upper):
    lines = []
    for top, folders, files in os.walk(upper):
        relative_top = os.path.relpath(top, upper)
        for name in sorted(folders + files):
            relative = os.path.normpath(os.path.join(relative_top, name))
            if left_out(relative):
                continue
            written = os.path.join(top, name)
            original = os.path.join(lower, relative)
            info = os.lstat(written)
            # A removed path is a character device 0:0 in the upper folder.
            if stat.S_ISCHR(info.st_mode) and info.st_rdev == 0:
                lines.append("removed " + original)
                continue
            if not os.path.lexists(original):
                lines.append("made " + original + ("/" if stat.S_ISDIR(info.st_mode) else ""))
                continue
            if stat.S_ISDIR(info.st_mode):
                # Copied up for what is written in it, which is named itself.
                continue
            what = difference(describe(original, True), describe(written, True))
            if what:
                lines.append("changed %s: %s" % (original, what))
        folders[:] = [name for name in folders
                      if not left_out(os.path.normpath(os.path.join(relative_top, name)))]
    return report(lines)


def left(folder):
    lines = []
    for top, folders, files in os.walk(folder, onerror=lambda error: None):
        folders.sort()
        for name in sorted(folders + files):
            path = os.path.join(top, name)
            lines.append("left " + path + ("/" if name in folders else ""))
    return report(lines)


# The X servers' socket folder, which every server of the machine shares
# and none removes.
X_SOCKETS = ".X11-unix"
# The files an X server makes in the system's temporary folder whatever
# TMPDIR says, each with the display it is of: the display's lock (and the
# lock's first, temporary name), its socket, and the keymap it compiles
# where it may not write the system's keymap folder. The server removes
# them when it ends as a server ends (a signal it handles); a server killed
# or crashed leaves them.
X_FILES = re.compile(r"^(?:\.t?X(\d+)-lock|" + re.escape(X_SOCKETS) + r"/X(\d+)"
                     r"|server-(\d+)\.xkm)$")


def entries(folder):
    names = set()
    for where in (folder, os.path.join(folder, X_SOCKETS)):
        try:
            listed = os.listdir(where)
        except OSError:
            continue
        prefix = os.path.relpath(where, folder)
        names.update(name if prefix == "." else prefix + "/" + name for name in listed)
    return names


def listening():
    """The paths of the Unix sockets that take connections (Linux's list of
    them; abstract ones with their leading "@")."""
    paths = set()
    try:
        with open("/proc/net/unix", encoding="utf-8", errors="replace") as stream:
            next(stream, None)
            for line in stream:
                fields = line.split()
                # Num RefCount Protocol Flags Type St Inode [Path]; the
                # flags of a listening socket have __SO_ACCEPTCON.
                if len(fields) >= 8 and int(fields[3], 16) & 0x10000:
                    paths.add(fields[7])
    except (OSError, ValueError):
        pass
    return paths


def held(folder, display, sockets):
    """Whether a running server holds the display: its socket takes
    connections (a server started with -displayfd makes no lock), or its
    lock names a process that is there (a server makes its lock before its
    socket)."""
    socket = os.path.join(folder, X_SOCKETS, "X" + display)
    if socket in sockets or "@" + socket in sockets:
        return True
    try:
        with open(os.path.join(folder, ".X%s-lock" % display), encoding="ascii") as stream:
            pid = int(stream.read().strip())
    except (OSError, ValueError):
        return False
    try:
        os.kill(pid, 0)
    except ProcessLookupError:
        return False
    except PermissionError:
        pass
    return True


def gained(folder, before_file):
    with open(before_file, encoding="utf-8") as stream:
        before = set(json.load(stream))
    lines = []
    sockets = listening()
    for name in sorted(entries(folder) - before):
        match = X_FILES.match(name)
        if match is None:
            continue
        display = next(number for number in match.groups() if number is not None)
        if held(folder, display, sockets):
            continue
        # Looked at after the server: one that was ending as the folder was
        # listed has removed its files by now.
        path = os.path.join(folder, name)
        try:
            owner = os.lstat(path).st_uid
        except OSError:
            continue
        if owner == os.getuid():
            lines.append("left %s: the X server of display :%s has ended" % (path, display))
    return report(lines)


def main(arguments):
    hashes = "--no-hashes" not in arguments
    arguments = [argument for argument in arguments if argument != "--no-hashes"]
    if len(arguments) == 3 and arguments[0] == "snapshot":
        with open(arguments[2], "w", encoding="utf-8") as stream:
            json.dump(snapshot(arguments[1], hashes), stream)
        return 0
    if len(arguments) == 3 and arguments[0] == "compare":
        return compare(arguments[1], arguments[2], hashes)
    if len(arguments) == 3 and arguments[0] == "overlay":
        return overlay(arguments[1], arguments[2])
    if len(arguments) == 2 and arguments[0] == "left":
        return left(arguments[1])
    if len(arguments) == 3 and arguments[0] == "entries":
        with open(arguments[2], "w", encoding="utf-8") as stream:
            json.dump(sorted(entries(arguments[1])), stream)
        return 0
    if len(arguments) == 3 and arguments[0] == "gained":
        return gained(arguments[1], arguments[2])
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
