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

Paths under the folders that the set-up and the builds write themselves
(a compiler cache, npm's cache; tools/setup.sh and the builds of
tools/test.sh run as the developer runs them) are left out. compare and
overlay exit 1 when they name anything, 0 when the folder is as it was.
"""

import hashlib
import json
import os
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
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
