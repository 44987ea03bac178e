#!/usr/bin/env python3
"""Checks the written rules of the C++ sources (docs/architecture.md).

  checkrules.py list ROOT        prints the C++ sources the checks cover
  checkrules.py format ROOT      every one is clang-format clean
  checkrules.py allocation ROOT  no `new (std::nothrow)` and no catch of
                                 std::bad_alloc outside core/kmemory.h
  checkrules.py naming ROOT      private data members end in an underscore
  checkrules.py paths ROOT       no source, test or script names an absolute
                                 path into a folder of one machine (where
                                 checkouts lie, temporary files, a home):
                                 what they read is found from the source
                                 tree, the build or the environment

Each check prints one line a breach ("<path>:<line>: <what>") and exits 1
when there is any. The sources are every file of a C++ suffix under ROOT
but the build trees, the fixtures of the checks' own tests and what
package managers install (node_modules).
"""

import os
import re
import subprocess
import sys

SUFFIXES = (".h", ".hh", ".hpp", ".hxx", ".inl", ".ipp", ".c", ".cc", ".cpp", ".cxx", ".h.in")
SKIPPED_FOLDERS = ("tests/layers/fixture", "tests/rules/fixture")


def sources(root):
    found = []
    for folder, children, files in os.walk(root):
        relative = os.path.relpath(folder, root).replace(os.sep, "/")
        if relative == ".":
            relative = ""
        kept = []
        for child in sorted(children):
            path = (relative + "/" + child).lstrip("/")
            if child.startswith(".") or child.startswith("build") or child == "node_modules":
                continue
            if path in SKIPPED_FOLDERS:
                continue
            kept.append(child)
        children[:] = kept
        for name in sorted(files):
            if name.endswith(SUFFIXES):
                found.append((relative + "/" + name).lstrip("/"))
    return found


def text_of(root, path):
    with open(os.path.join(root, path), encoding="utf-8", errors="replace") as f:
        return f.read()


def code_of(line):
    """The line without its comment and with its string literals blanked."""
    line = re.sub(r'"(?:[^"\\]|\\.)*"', '""', line)
    return line.split("//", 1)[0]


def check_format(root):
    failures = []
    files = sources(root)
    # One clang-format run for many files: it names each file that is not
    # clean ("<file>:<line>:<column>: error: code should be clang-formatted").
    for start in range(0, len(files), 200):
        batch = files[start:start + 200]
        run = subprocess.run(["clang-format", "--dry-run", "--Werror"] + batch, cwd=root,
                             stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        first_lines = {}
        for line in run.stderr.splitlines():
            where = re.match(r"^(.*?):(\d+):\d+: error:", line)
            if where and where.group(1) not in first_lines:
                first_lines[where.group(1)] = where.group(2)
        if run.returncode != 0 and not first_lines:
            failures.append(f"clang-format failed: {run.stderr.strip()}")
        for path in batch:
            if path in first_lines:
                failures.append(f"{path}:{first_lines[path]}: not clang-format clean (tools/format.sh)")
    return failures


NOTHROW = re.compile(r"\bnew\s*\(\s*std::nothrow\s*\)")
BAD_ALLOC_CATCH = re.compile(r"\bcatch\s*\(\s*(const\s+)?std::bad_alloc\b")


def check_allocation(root):
    failures = []
    for path in sources(root):
        if path == "core/kmemory.h":
            continue
        for number, line in enumerate(text_of(root, path).split("\n"), 1):
            code = code_of(line)
            if NOTHROW.search(code):
                failures.append(f"{path}:{number}: new (std::nothrow) outside core/kmemory.h "
                                "(use MakeArrayOrNull or MakeUniqueOrLog)")
            if BAD_ALLOC_CATCH.search(code):
                failures.append(f"{path}:{number}: catch of std::bad_alloc outside core/kmemory.h "
                                "(use TryAllocate, AllocateOrLog or MakeUniqueOrLog)")
    return failures


CLASS_HEAD = re.compile(r"^(\s*)(?:template\s*<.*>\s*)?(class|struct)\s+(\w+)\b[^;]*$")
ACCESS = re.compile(r"^(\s*)(public|private|protected)\s*:")
CLOSE = re.compile(r"^(\s*)\};")
NOT_A_MEMBER = ("using ", "friend ", "typedef ", "static ", "enum ", "class ", "struct ",
                "return ", "template", "constexpr ", "#", "}", "case ", "default:", "explicit ",
                "virtual ", "operator", "~")
MEMBER = re.compile(r"^[^=;{}()]*?[\s*&>](\w+)\s*(\[[^\]]*\]\s*)*(=[^;]*|\{[^;]*\})?;$")


def check_naming(root):
    """Private data members of classes and structs end in '_'.

    Constants (static, constexpr) and everything public or protected keep
    their own names. The classes are found by their layout (clang-format's:
    members two columns inside their access label's class)."""
    failures = []
    for path in sources(root):
        # (indent of the class, its kind, the access in force)
        stack = []
        for number, line in enumerate(text_of(root, path).split("\n"), 1):
            code = code_of(line).rstrip()
            head = CLASS_HEAD.match(code)
            if head and "(" not in code and not code.rstrip().endswith(","):
                indent = len(head.group(1))
                stack = [s for s in stack if s[0] < indent]
                stack.append([indent, head.group(2),
                              "private" if head.group(2) == "class" else "public"])
                continue
            access = ACCESS.match(code)
            if access and stack:
                stack[-1][2] = access.group(2)
                continue
            close = CLOSE.match(code)
            if close:
                indent = len(close.group(1))
                stack = [s for s in stack if s[0] < indent]
                continue
            if not stack or stack[-1][2] != "private":
                continue
            member_indent = stack[-1][0] + 2
            if not re.match(r"^" + " " * member_indent + r"\S", code):
                continue
            statement = code.strip()
            if statement.startswith(NOT_A_MEMBER) or statement.startswith(("const static",)):
                continue
            if re.search(r"\bstatic\b|\bconstexpr\b", statement):
                continue
            # A declaration of a function, not of a data member, unless the
            # parenthesis lies in its type (std::function<void(int)> f_;).
            before = re.split(r"[={]", statement, 1)[0]
            if "(" in before and not re.search(r"\)>\s*\w+\s*;$", statement):
                continue
            member = MEMBER.match(statement)
            if member is None:
                continue
            name = member.group(1)
            if not name.endswith("_"):
                failures.append(f"{path}:{number}: private member '{name}' does not end in '_'")
    return failures


# The scripts the paths rule reads besides the C++ sources.
SCRIPT_SUFFIXES = (".sh", ".py", ".cmake", ".mjs", ".js", ".hx", ".json")
SCRIPT_NAMES = ("CMakeLists.txt",)
# The folders of one machine: the checkouts' place, temporary files, the
# homes and the mount points. A path into one of them holds only where it
# was written.
MACHINE_FOLDER = re.compile(r"(?<![\w.$}/~-])/(work|tmp|home|root|mnt|media|srv|opt)(/|\b(?!\.))")
STRING = re.compile(r'"(?:[^"\\]|\\.)*"')


def scripts(root):
    found = []
    for folder, children, files in os.walk(root):
        relative = os.path.relpath(folder, root).replace(os.sep, "/")
        relative = "" if relative == "." else relative
        children[:] = [c for c in sorted(children)
                       if not c.startswith((".", "build")) and c != "node_modules"
                       and (relative + "/" + c).lstrip("/") not in SKIPPED_FOLDERS]
        for name in sorted(files):
            if name.endswith(SCRIPT_SUFFIXES) or name in SCRIPT_NAMES:
                found.append((relative + "/" + name).lstrip("/"))
    return found


def script_code_of(path, line):
    """The line without its comment, for the scripts' comment markers."""
    if path.endswith((".mjs", ".js", ".hx", ".json")):
        return re.sub(r"(^|\s)//.*$", "", line)
    return re.sub(r"(^|\s)#.*$", "", line)


def check_paths(root):
    failures = []
    for path in sources(root):
        for number, line in enumerate(text_of(root, path).split("\n"), 1):
            for literal in STRING.findall(line):
                if MACHINE_FOLDER.search(literal):
                    failures.append(f"{path}:{number}: absolute path to a machine folder "
                                    f"{literal}")
    for path in scripts(root):
        for number, line in enumerate(text_of(root, path).split("\n"), 1):
            if MACHINE_FOLDER.search(script_code_of(path, line)):
                failures.append(f"{path}:{number}: absolute path to a machine folder")
    return failures


def main(argv):
    if len(argv) != 3 or argv[1] not in ("list", "format", "allocation", "naming", "paths"):
        print(__doc__, file=sys.stderr)
        return 2
    what, root = argv[1], argv[2]
    if what == "list":
        print("\n".join(sources(root)))
        return 0
    failures = {"format": check_format, "allocation": check_allocation,
                "naming": check_naming, "paths": check_paths}[what](root)
    for failure in failures:
        print(failure)
    if failures:
        print(f"{len(failures)} breach(es) of the {what} rule", file=sys.stderr)
        return 1
    print(f"the {what} rule holds in {len(sources(root))} sources")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
