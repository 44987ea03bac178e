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
  checkrules.py memory ROOT      every sentence that tells the user that
                                 memory ran out is made from a
                                 KMemoryShortage (core/kmemoryshortage.h),
                                 which names the limit that is short with
                                 its size: no string outside that unit
                                 says memory ran out ("not enough memory",
                                 "more memory than", "out of memory"), but
                                 the log's lines and the ones listed in
                                 MEMORY_WORDS_EXCEPTIONS with their reasons,
                                 and no shortage is given a bound of the
                                 caller's own (KMemoryShortage::WithBound)
                                 outside the units that read one
  checkrules.py loglines ROOT    a log line's "<Class>::<Method>" prefix names
                                 the function that writes it: in a member
                                 function its own class and name; in a
                                 helper of the file alone (in an anonymous
                                 namespace, or static) outside any class,
                                 or a constant, a class of the file (or of
                                 its header) and a member function of it,
                                 for which it writes; a function outside
                                 any class that other files call writes
                                 under its own name, never a member's. The
                                 lines kept on another name are listed in
                                 LOG_NAME_EXCEPTIONS, each with its reason

ROOT may be left out: it is then the checkout that holds this script.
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


# ---------------------------------------------------------------------------
# Log lines name their writer

# A literal that begins a log line with a function's name.
LOG_PREFIX = re.compile(r"^([A-Z]\w*)::(~?\w+)(?=$|\s)")
# The folders whose sources write no log lines of the program.
NO_LOG_FOLDERS = ("tests/", "fuzz/", "bench/")
NOT_A_FUNCTION = ("if", "for", "while", "switch", "catch", "return", "sizeof", "decltype",
                  "alignof", "static_assert", "noexcept", "requires", "alignas")

# Lines that keep a name other than their writer's: (file, the start of the
# literal it is allowed for, reason). A start that ends at the name covers
# every line of that name in the file; one with a message covers the lines
# with that message only; one ending in "$" only the literal that is the
# name alone (a name handed to a reader that writes the messages). An entry
# of a file that no longer has such a line is named as a breach, so that
# the list stays the one of the lines kept.
DOCUMENT_NAMES = ("the document's chunk readers and writers write their lines under the scene's "
                  "open and save, KScene::Load... and KScene::Save..., whose steps they are: the "
                  "names every document line has had in the log, which its readers search for")
OPERATION_NAMES = ("a step of a larger operation writes that operation's line word for word, "
                   "under the operation's name, as the line has always read in the log")
LOG_NAME_EXCEPTIONS = [
    *[("scene/kscenedocumentreader.cpp", "KScene::" + name, DOCUMENT_NAMES) for name in (
        "Load Error during laoding header", "Load unknown file format", "Load skipping chunk",
        "Load error durring load", "LoadData", "LoadSceneParameters", "LoadViewportParameters",
        "LoadActiveViewportParameters", "LoadLightsData", "LoadLight", "LoadCamerasData",
        "LoadCamera", "LoadMaterialsData", "LoadTexturesData", "LoadTexture",
        "LoadGeometryInstanceData", "LoadGeometryInstance", "LoadGeometryGroupData",
        "LoadGeometryGroup", "LoadGeometryResourceData", "LoadGeometryResource")],
    ("scene/kscenedocumentreader.cpp", "KScene::Load$",
     DOCUMENT_NAMES + " (the name the sub-chunks of the older layout are read under)"),
    *[("scene/kscenedocumentwriter.cpp", "KScene::" + name, DOCUMENT_NAMES) for name in (
        "Save Error during saving file", "SaveData", "SaveDataBody", "SaveMaterialsData",
        "SaveLights", "SaveCamerasData", "SaveGeometryInstancesData", "SaveGeometryGroupsData",
        "SaveGeometryResourcesData", "SaveTextures", "SaveViewportData",
        "SaveActiveViewportData", "SaveActiveViewportDataBody")],
    ("core/krecordreader.cpp", "KStreamUtils::Load Memory error", OPERATION_NAMES),
    ("import/kimport3ds.cpp", "KImport3DS::Import Wrong size of chunk", OPERATION_NAMES),
    ("import/kimport3ds.cpp", "KImport3DS::ImportEdit Wrong size of chunk", OPERATION_NAMES),
    ("import/kimport3ds.cpp", "KImport3DS::ImportObject Wrong size of chunk", OPERATION_NAMES),
    ("import/kimport3ds.cpp", "KImport3DS::ImportMaterial Wrong size of chunk", OPERATION_NAMES),
    ("import/kimport3ds.cpp", "KImport3DS::ImportMap Wrong size of chunk", OPERATION_NAMES),
    ("import/kimport3ds.cpp", "KImport3DS::ImportTriMesh Wrong size of chunk", OPERATION_NAMES),
    ("import/kimport3ds.cpp", "KImport3DS::ImportFaces Wrong size of chunk", OPERATION_NAMES),
    ("import/kimport3ds.cpp", "Import3DS::ImportMaterial memory error", OPERATION_NAMES),
    ("import/kimportcollada.cpp", "KColladaImport::ImportMesh memory error", OPERATION_NAMES),
    ("import/kimportlwo.cpp", "KImportLWO::Import memory error", OPERATION_NAMES),
    ("import/kimportlwo.cpp", "KImportLWO::Import file read error", OPERATION_NAMES),
    ("import/kimportlwo.cpp", "KImportLWO::ImportUInt file read error", OPERATION_NAMES),
    ("import/kimportx.cpp", "KImportX::ImportTxtFormat error during importing", OPERATION_NAMES),
    ("import/kimportx.cpp", "KImportX::ReadMeshWithChilds error during importing material",
     OPERATION_NAMES),
    ("mesh/kfontoutline.cpp", "KFontOutline::GetFontOutline unsupported fonts", OPERATION_NAMES),
    ("mesh/kgeometryresource.cpp", "KGeometryResource::SaveGeometryDataBody Error during saving",
     OPERATION_NAMES),
    ("mesh/kgeometryresource.cpp", "KGeometryResource::LoadGeometryDataBody", OPERATION_NAMES),
    ("mesh/kgeometryresource.cpp", "KGeometryResource::LoadGeometry", OPERATION_NAMES),
    ("obfuscator/kswfobfuscator.cpp", "KSWFObfuscator::CreateClassTree Name and namespace name",
     OPERATION_NAMES),
    ("obfuscator/kswfobfuscator.cpp", "KSWFObfuscator::CreateClassTree Undefinied",
     OPERATION_NAMES),
    ("obfuscator/kswfobfuscator.cpp", "KSWFObfuscator::CreateDictionary memory error",
     OPERATION_NAMES),
    ("primitives/kgeometryresourcebasecreator.cpp",
     "KGeometryResourceBaseCreator::LoadStringFromStream", OPERATION_NAMES),
    ("primitives/kgeometryresourceextrudecreator.cpp",
     "KGeometryResourceExtrudeCreator::Create Cannot create", OPERATION_NAMES),
    ("primitives/kgeometryresourceplanecreator.cpp",
     "KGeometryResourcePlaneCreator::Create Cannot create surface", OPERATION_NAMES),
    ("primitives/kshape2.cpp", "KShape2::DeleteSelectePoints Memory error",
     "the profile's deletion keeps the name and the numbered messages its lines have always had"),
    ("scene/kscene.cpp", "KScene::CreateGeometryInstanceWithGeometryResource Memory error",
     OPERATION_NAMES),
    ("scene/ksceneediting.cpp", "KScene::Clone Memory error", OPERATION_NAMES),
    ("scene/ksceneediting.cpp", "KScene::pGeometryGroup Memory error",
     "the new group's line keeps the text it has always had in the log"),
    ("swf/kswftagdefinesprite.cpp", "KSWFTagDefineSprite::Create", OPERATION_NAMES),
]


def blank_code(text):
    """The text with its comments blanked and every literal's contents
    blanked, and the string literals found: (offset, contents)."""
    out = []
    literals = []
    i = 0
    n = len(text)
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            j = text.find("\n", i)
            j = n if j < 0 else j
            out.append(" " * (j - i))
            i = j
            continue
        if text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
            out.append(re.sub(r"[^\n]", " ", text[i:j]))
            i = j
            continue
        raw = re.match(r'R"([^(\s]*)\(', text[i:i + 20]) if c == "R" else None
        if raw and (i == 0 or not (text[i - 1].isalnum() or text[i - 1] == "_")):
            end = text.find(")" + raw.group(1) + '"', i)
            j = n if end < 0 else end + len(raw.group(1)) + 2
            out.append(re.sub(r"[^\n]", " ", text[i:j]))
            i = j
            continue
        # A quote, not the digit separator of 1'000.
        if c == '"' or (c == "'" and not (i > 0 and text[i - 1].isalnum())):
            j = i + 1
            while j < n and text[j] != c and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            j = min(j + 1, n)
            if c == '"':
                literals.append((i, text[i + 1:j - 1]))
            out.append(c + " " * max(j - i - 2, 0) + (c if j - i >= 2 else ""))
            i = j
            continue
        out.append(c)
        i += 1
    return "".join(out), literals


def declared_name(head):
    """The (qualified) name of the function whose definition's head this is,
    or None when the head defines no function."""
    head = re.sub(r"\s+", " ", head).strip()
    depth = 0
    for k, ch in enumerate(head):
        if ch == "<":
            depth += 1
        elif ch == ">":
            depth -= 1
        elif ch == "(" and depth <= 0:
            before = head[:k].rstrip()
            if "=" in re.sub(r"operator\s*\S+", "", before):
                return None
            name = re.search(r"((?:\w+(?:<[^<>]*>)?::)*(?:operator\s*[^\s(]+|~?\w+))$", before)
            if name is None or name.group(1).split("::")[-1] in NOT_A_FUNCTION:
                return None
            return re.sub(r"<[^<>]*>", "", name.group(1))
    return None


def function_bodies(code):
    """(start, end, qualified name) of each function body outside any other
    function: the class a member is declared in is put before its name."""
    found = []
    stack = []  # (kind, name)
    head_start = 0
    initialised = None  # a constructor whose member initialisers are read
    parens = 0  # the parentheses open in those initialisers
    for i, ch in enumerate(code):
        in_function = any(kind == "function" for kind, _ in stack)
        classes = [name for kind, name in stack if kind == "class"]
        if initialised is not None and ch in "()":
            parens += 1 if ch == "(" else -1
        if ch == ";":
            head_start = i + 1
        elif ch == "{":
            head = code[head_start:i]
            kind, name = "block", None
            if not in_function:
                before = code[:i].rstrip()[-1:]
                # A braced value, or a lambda's body inside an initialiser's
                # parentheses.
                if initialised is not None and (before.isalnum() or before in "_>" or parens > 0):
                    kind = "init"
                elif initialised is not None:
                    kind, name, initialised = "function", initialised, None
                elif re.search(r"\bnamespace\b|\bextern\s*\"", head):
                    kind = "namespace"
                elif re.search(r"\benum\b", head):
                    kind = "block"
                else:
                    is_class = re.match(r"^\s*(?:template\s*<.*>\s*)?(?:class|struct|union)\s+"
                                        r"(?:\w+\s+)*?(\w+)\s*(?:final\s*)?(?::[^{()]*)?$", head,
                                        re.S)
                    if is_class:
                        kind, name = "class", is_class.group(1)
                    else:
                        name = declared_name(head)
                        if name is not None:
                            kind = "function"
                            if "::" not in name and classes:
                                name = "::".join(classes) + "::" + name
            stack.append((kind, name))
            if kind == "function":
                found.append([i, None, name])
            head_start = i + 1
        elif ch == "}":
            if stack:
                kind, _ = stack.pop()
                if kind == "function" and not any(k == "function" for k, _ in stack):
                    found[-1][1] = i
            head_start = i + 1
        elif (ch == ":" and initialised is None and not in_function and
              code[i - 1:i] != ":" and code[i + 1:i + 2] != ":"):
            head = code[head_start:i]
            if head.rstrip().endswith(")"):
                name = declared_name(head)
                if name is not None:
                    initialised = name if "::" in name or not classes else (
                        "::".join(classes) + "::" + name)
                    parens = 0
    return [(start, end, name) for start, end, name in found if end is not None]


def classes_and_members(code):
    """The classes a file defines and its member functions: (class, name)
    of each function declared in a class's body or defined as
    Class::name."""
    classes = set(re.findall(r"\b(?:class|struct)\s+(?:\w+\s+)*?(\w+)\s*(?:final\s*)?"
                             r"(?::[^;{()]*)?\{", code))
    members = set(re.findall(r"(\w+)::(~?\w+)\s*\(", code))
    classes |= {owner for owner, _ in members}
    stack = []  # the class of each open brace, or None
    head_start = 0
    for i, ch in enumerate(code):
        if ch == "{":
            head = code[head_start:i]
            is_class = re.match(r"^\s*(?:template\s*<.*>\s*)?(?:class|struct|union)\s+"
                                r"(?:\w+\s+)*?(\w+)\s*(?:final\s*)?(?::[^{()]*)?$", head, re.S)
            stack.append(is_class.group(1) if is_class else None)
            if stack[-1] is None and len(stack) > 1 and stack[-2] is not None:
                # An inline member's body: its name is in its head.
                name = declared_name(head)
                if name is not None:
                    members.add((stack[-2], name.split("::")[-1]))
            head_start = i + 1
        elif ch == "}":
            if stack:
                stack.pop()
            head_start = i + 1
        elif ch == ";":
            if stack and stack[-1] is not None:
                name = declared_name(code[head_start:i])
                if name is not None:
                    members.add((stack[-1], name.split("::")[-1]))
            head_start = i + 1
        elif ch == ":" and stack and stack[-1] is not None and code[i - 1:i] != ":" and \
                code[i + 1:i + 2] != ":":
            # An access label ("public:") ends a head too.
            if re.search(r"\b(public|private|protected)\s*$", code[head_start:i]):
                head_start = i + 1
    return classes, members


def file_local_ranges(code):
    """(start, end) of each anonymous namespace's body."""
    ranges = []
    for match in re.finditer(r"\bnamespace\s*\{", code):
        depth = 0
        for j in range(match.end() - 1, len(code)):
            if code[j] == "{":
                depth += 1
            elif code[j] == "}":
                depth -= 1
                if depth == 0:
                    ranges.append((match.end(), j))
                    break
    return ranges


def is_file_local(code, start, ranges):
    """Whether the function whose body opens at start is the file's alone:
    inside an anonymous namespace, or declared static."""
    if any(begin <= start < end for begin, end in ranges):
        return True
    head_start = max(code.rfind(";", 0, start), code.rfind("}", 0, start),
                     code.rfind("{", 0, start)) + 1
    return re.search(r"\bstatic\b", code[head_start:start]) is not None


def check_loglines(root):
    failures = []
    used = set()
    exceptions = {}
    for path, start, reason in LOG_NAME_EXCEPTIONS:
        exceptions.setdefault(path, []).append(start)
    for path in sources(root):
        if path.startswith(NO_LOG_FOLDERS):
            continue
        text = text_of(root, path)
        code, literals = blank_code(text)
        if not any(LOG_PREFIX.match(literal) for _, literal in literals):
            continue
        bodies = function_bodies(code)
        local_ranges = file_local_ranges(code)
        classes, members = classes_and_members(code)
        stem = os.path.splitext(path)[0]
        for suffix in (".h", ".cpp"):
            if stem + suffix != path and os.path.exists(os.path.join(root, stem + suffix)):
                more = classes_and_members(blank_code(text_of(root, stem + suffix))[0])
                classes |= more[0]
                members |= more[1]
        for offset, literal in literals:
            prefix = LOG_PREFIX.match(literal)
            if prefix is None:
                continue
            named = prefix.group(1) + "::" + prefix.group(2)
            kept = [start for start in exceptions.get(path, []) if literal == start.rstrip("$") or (
                not start.endswith("$") and literal.startswith(start) and
                not re.match(r"\w", literal[len(start):len(start) + 1]))]
            if kept:
                used.update((path, start) for start in kept)
                continue
            body = next((start for start, end, _ in bodies if start < offset < end), None)
            enclosing = next((name for start, end, name in bodies if start < offset < end), None)
            where = f"{path}:{text.count(chr(10), 0, offset) + 1}:"
            if enclosing is not None and "::" in enclosing:
                owner, method = enclosing.rsplit("::", 1)
                writer = owner.split("::")[-1] + "::" + method
                if named != writer:
                    failures.append(f"{where} log line named {named} in {enclosing}")
            elif enclosing is not None and not is_file_local(code, body, local_ranges):
                # A function of its own, which other files call: no member
                # writes through it (a namespace may stand before its name).
                if prefix.group(2) != enclosing:
                    failures.append(f"{where} log line named {named} in the function {enclosing}, "
                                    f"which is no member: its lines name it")
            elif prefix.group(1) not in classes or (prefix.group(1), prefix.group(2)) not in members:
                failures.append(f"{where} log line named {named}, which is no member function "
                                f"of a class of the file ({enclosing or 'outside a function'})")
    for path, start, _ in LOG_NAME_EXCEPTIONS:
        if (path, start) not in used and os.path.exists(os.path.join(root, path)):
            failures.append(f"{path}: no log line begins \"{start}\" (LOG_NAME_EXCEPTIONS)")
    return failures


# Words that tell that memory ran out, in a string of the program.
MEMORY_WORDS = re.compile(r"not enough memory|more memory than|out of memory|memory ran out",
                          re.IGNORECASE)
# A call whose string arguments go to the log, not to the user.
LOG_CALL = re.compile(r"(?:WriteErrorLog|OrLog|OrNull)\s*(?:<[^()]*>)?\s*\($")
# The units that make the sentences, and the ones that read a bound
# themselves.
MEMORY_WORDS_UNIT = "core/kmemoryshortage.cpp"
WITH_BOUND_UNITS = ("core/kmemoryshortage.h", "core/kmemoryshortage.cpp", "ui/kstartguard.cpp")
# The folders whose strings tell the user nothing: they check what is told.
NO_MEMORY_WORDS_FOLDERS = ("tests/", "fuzz/", "bench/")
MEMORY_WORDS_EXCEPTIONS = [
    ("ui/kstartguard.h", "ombrisk3d: Not enough memory to start: the process came to ",
     "written from a signal handler, which may not allocate: the limit and its size follow it, "
     "written out without the library"),
    ("platform/kprompter.cpp", "ombrisk3d: Error: Not enough memory: the limit that is short (",
     "where not even the shortage's words could be made, the bound's figures are printed"),
]


def joined_literals(code, literals):
    """String literals with the ones that follow them directly (only space
    between: one literal in C++) joined: (offset, contents)."""
    joined = []
    for offset, contents in literals:
        if joined:
            start, text, end = joined[-1]
            if code[end:offset].strip() == "":
                joined[-1] = (start, text + contents, offset + len(contents) + 2)
                continue
        joined.append((offset, contents, offset + len(contents) + 2))
    return [(offset, text) for offset, text, _ in joined]


def check_memory(root):
    failures = []
    used = set()
    for path in sources(root):
        if path.startswith(NO_MEMORY_WORDS_FOLDERS):
            continue
        text = text_of(root, path)
        code, literals = blank_code(text)
        for offset, literal in joined_literals(code, literals):
            if path == MEMORY_WORDS_UNIT or not MEMORY_WORDS.search(literal):
                continue
            if LOG_PREFIX.match(literal) or LOG_CALL.search(code[max(0, offset - 200):offset].rstrip()):
                continue
            kept = [start for p, start, _ in MEMORY_WORDS_EXCEPTIONS
                    if p == path and literal.startswith(start)]
            if kept:
                used.update((path, start) for start in kept)
                continue
            failures.append(f"{path}:{text.count(chr(10), 0, offset) + 1}: words of memory that "
                            f"ran out outside {MEMORY_WORDS_UNIT}: make them from a "
                            f"KMemoryShortage, which names the limit that is short")
        if path not in WITH_BOUND_UNITS:
            for found in re.finditer(r"\bKMemoryShortage::WithBound\b", code):
                failures.append(f"{path}:{text.count(chr(10), 0, found.start()) + 1}: a shortage "
                                f"of a bound given (KMemoryShortage::WithBound): read it at the "
                                f"refusal (KMemoryShortage::Now, Needing, Of)")
    for path, start, _ in MEMORY_WORDS_EXCEPTIONS:
        if (path, start) not in used and os.path.exists(os.path.join(root, path)):
            failures.append(f"{path}: no string begins \"{start}\" (MEMORY_WORDS_EXCEPTIONS)")
    return failures


def main(argv):
    rules = ("list", "format", "allocation", "naming", "paths", "loglines", "memory")
    if len(argv) not in (2, 3) or argv[1] not in rules:
        print(__doc__, file=sys.stderr)
        return 2
    what = argv[1]
    root = argv[2] if len(argv) == 3 else os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    if what == "list":
        print("\n".join(sources(root)))
        return 0
    failures = {"format": check_format, "allocation": check_allocation,
                "naming": check_naming, "paths": check_paths,
                "loglines": check_loglines, "memory": check_memory}[what](root)
    for failure in failures:
        print(failure)
    if failures:
        print(f"{len(failures)} breach(es) of the {what} rule", file=sys.stderr)
        return 1
    print(f"the {what} rule holds in {len(sources(root))} sources")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
