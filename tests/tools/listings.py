#!/usr/bin/env python3
"""The build's listings, checked as a machine without a display makes them:
every GoogleTest program whose suites CTest runs one a test is listed again
(--gtest_list_tests) with no display (DISPLAY and WAYLAND_DISPLAY unset)
and with the environment its suites run with, and must list exactly the
suites CTest has of it and exit 0 (a sanitizer's report fails it).

    listings.py <ctest> <build tree>
"""
import concurrent.futures
import json
import os
import re
import subprocess
import sys

# A suite line is "Suite." or "Prefix/Suite/0.  # TypeParam = ..."; its
# cases follow, indented (cmake/gtestsuites.cmake reads it the same way).
SUITE_LINE = re.compile(r"^([^ #][^ ]*)\.( *#.*)?$")


def registered(ctest, tree):
    shown = subprocess.run([ctest, "--show-only=json-v1"], cwd=tree, check=True,
                           capture_output=True, text=True)
    programs = {}
    unbuilt = []
    for test in json.loads(shown.stdout)["tests"]:
        name = test["name"]
        if name.endswith("_NOT_BUILT"):
            unbuilt.append(name[:-len("_NOT_BUILT")])
            continue
        command = test.get("command", [])
        if "--gtest_filter=" + name + ".*" not in command:
            continue
        program = command[command.index("--gtest_filter=" + name + ".*") - 1]
        properties = {p["name"]: p["value"] for p in test.get("properties", [])}
        entry = programs.setdefault(program, {
            "suites": set(),
            "environment": properties.get("ENVIRONMENT", []),
            "folder": properties.get("WORKING_DIRECTORY", tree),
        })
        entry["suites"].add(name)
    return programs, unbuilt


def listed(program, entry):
    environment = dict(os.environ)
    for name in ("DISPLAY", "WAYLAND_DISPLAY"):
        environment.pop(name, None)
    for variable in entry["environment"]:
        name, _, value = variable.partition("=")
        environment[name] = value
    run = subprocess.run([program, "--gtest_list_tests"], cwd=entry["folder"], env=environment,
                         capture_output=True, text=True, timeout=120)
    suites = set()
    for line in run.stdout.splitlines():
        match = SUITE_LINE.match(line)
        if match:
            suites.add(match.group(1))
    return run.returncode, suites, run.stderr


def main():
    ctest, tree = sys.argv[1], sys.argv[2]
    programs, unbuilt = registered(ctest, tree)
    problems = [f"{name}: not built, its suites are not registered" for name in unbuilt]
    if not programs:
        problems.append("no test program's suites are registered")
    with concurrent.futures.ThreadPoolExecutor(max_workers=2) as pool:
        results = {program: pool.submit(listed, program, entry)
                   for program, entry in programs.items()}
        for program, future in sorted(results.items()):
            status, suites, errors = future.result()
            expected = programs[program]["suites"]
            name = os.path.basename(program)
            if status != 0:
                problems.append(f"{name}: the listing without a display ended with {status}:\n{errors}")
            if suites != expected:
                problems.append(f"{name}: listed without a display: {sorted(suites - expected)} "
                                f"more and {sorted(expected - suites)} fewer than CTest has")
    for problem in problems:
        print("FAIL:", problem, file=sys.stderr)
    if problems:
        return 1
    print(f"{len(programs)} test programs list the suites CTest has without a display")
    return 0


if __name__ == "__main__":
    sys.exit(main())
