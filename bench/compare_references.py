#!/usr/bin/python3
"""Prints our weld and triangulation times beside the reference libraries'.

The weld is compared with meshoptimizer's meshopt_generateVertexRemap, which
mesh_bench times on the same mesh (Debian's libmeshoptimizer-dev). The
triangulations are compared with mapbox earcut (Debian's python3-mapbox-earcut,
its C++ library behind Python bindings), timed here on the points that
triangulation_bench writes out; only the call is timed.

Usage: /usr/bin/python3 bench/compare_references.py [BUILD] [REPETITIONS]
BUILD is a Release build configured with -DOMBRISK_BENCH=ON (default
build/release); figures are medians over REPETITIONS runs (default 5).
"""

import json
import os
import statistics
import subprocess
import sys
import tempfile
import time

import mapbox_earcut
import numpy

# (label, our benchmark, the reference's benchmark or points file)
WELDS = [
    ("weld 100k triangles", "BM_Weld/100000/0", "BM_WeldReference/100000"),
    ("weld 1M triangles", "BM_Weld/1000000/0", "BM_WeldReference/1000000"),
    ("weld 1M, near-zero coordinates", "BM_Weld/1000000/1", "BM_WeldReference/1000000"),
]
TRIANGULATIONS = [
    ("4,000-point contour, 20 holes", "BM_ContourWithHoles/1", "ContourWithHoles"),
    ("1,367-point glyph", "BM_GlyphFace/1", "GlyphFace"),
    ("16k-point star, crossing check", "BM_StarGrowth/1/16000", "StarGrowth-16000"),
]


def run_benchmarks(program, names, repetitions, env=None):
    """Median real time in ms of each named benchmark."""
    pattern = "|".join("^" + n + "$" for n in names)
    out = subprocess.run(
        [program, "--benchmark_filter=" + pattern, "--benchmark_repetitions=%d" % repetitions,
         "--benchmark_format=json"],
        check=True, capture_output=True, text=True, env=env).stdout
    times = {}
    for b in json.loads(out)["benchmarks"]:
        if b.get("run_type") != "iteration":
            continue
        scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[b["time_unit"]]
        times.setdefault(b["run_name"], []).append(b["real_time"] * scale)
    return {name: statistics.median(t) for name, t in times.items()}


def read_rings(path):
    with open(path) as f:
        numbers = f.read().split()
    count = int(numbers[0])
    at = 1
    points = []
    ends = []
    for _ in range(count):
        n = int(numbers[at])
        at += 1
        for _ in range(n):
            points.append((float(numbers[at]), float(numbers[at + 1])))
            at += 2
        ends.append(len(points))
    return numpy.array(points, dtype=numpy.float64), numpy.array(ends, dtype=numpy.uint32)


def time_earcut(points, ends, repetitions):
    """Median ms of one call, each repetition timing enough calls for 0.2 s."""
    triangles = mapbox_earcut.triangulate_float64(points, ends)
    start = time.perf_counter()
    calls = 0
    while time.perf_counter() - start < 0.05:
        mapbox_earcut.triangulate_float64(points, ends)
        calls += 1
    per_call = (time.perf_counter() - start) / calls
    batch = max(1, int(0.2 / per_call))
    samples = []
    for _ in range(repetitions):
        start = time.perf_counter()
        for _ in range(batch):
            mapbox_earcut.triangulate_float64(points, ends)
        samples.append((time.perf_counter() - start) / batch * 1e3)
    return statistics.median(samples), len(triangles) // 3


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build/release"
    repetitions = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    rows = []

    welds = run_benchmarks(os.path.join(build, "bench", "mesh_bench"),
                           sorted({n for _, a, b in WELDS for n in (a, b)}), repetitions)
    for label, ours, reference in WELDS:
        if reference not in welds:
            sys.exit("mesh_bench has no meshoptimizer reference: install libmeshoptimizer-dev and reconfigure")
        rows.append((label, welds[ours], welds[reference], "meshopt_generateVertexRemap"))

    with tempfile.TemporaryDirectory() as folder:
        env = dict(os.environ, OMBRISK_BENCH_POINTS=folder)
        ours = run_benchmarks(os.path.join(build, "bench", "triangulation_bench"),
                              [n for _, n, _ in TRIANGULATIONS], repetitions, env)
        for label, name, points in TRIANGULATIONS:
            reference, _ = time_earcut(*read_rings(os.path.join(folder, points + ".txt")), repetitions)
            rows.append((label, ours[name], reference, "earcut"))

    print("%-34s %10s %10s %7s  %s" % ("case", "ours ms", "ref ms", "ratio", "reference"))
    for label, a, b, reference in rows:
        print("%-34s %10.3f %10.3f %6.2fx  %s" % (label, a, b, a / b, reference))


if __name__ == "__main__":
    main()
