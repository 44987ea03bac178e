#!/usr/bin/python3
"""Prints our weld and triangulation times beside the reference libraries'.

The weld is compared with meshoptimizer's meshopt_generateVertexRemap, which
mesh_bench times on the same mesh (Debian's libmeshoptimizer-dev); the weld
with its normals pass (what an import does) with the remap and the welded
vertex and index buffers made from it. The
triangulations are compared with mapbox earcut (Debian's python3-mapbox-earcut,
its C++ library behind Python bindings), timed here on the points that
triangulation_bench writes out; only the call is timed.

Usage: /usr/bin/python3 bench/compare_references.py [BUILD] [ROUNDS]
BUILD is a Release build configured with -DOMBRISK_BENCH=ON (default
build/release). Each round times both sides of every case in turn; the
figures and the ratios are medians over ROUNDS rounds (default 15). Both
sides are timed in CPU time of their process, which a shared machine's other
work disturbs far less than the time on the clock. Beside each ratio stand
the results of both sides: the vertex count of the weld and whether it
groups the vertices as meshoptimizer does, the triangle counts of the
triangulations (of one side: where our benchmark triangulates two-sided, as
the letters are, it makes each triangle twice and counts it once).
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

# How long each side of a case is timed in a round: short turns, so that the
# two sides of a ratio see the same load on a shared machine.
SECONDS = 0.2

# (label, our benchmark, the reference's benchmark or points file[, the
# reference's name])
WELDS = [
    ("weld 100k triangles", "BM_Weld/100000/0", "BM_WeldReference/100000"),
    ("weld 1M triangles", "BM_Weld/1000000/0", "BM_WeldReference/1000000"),
    ("weld 1M, near-zero coordinates", "BM_Weld/1000000/1", "BM_WeldReference/1000000"),
    ("weld with normals 100k", "BM_WeldAndSmooth/100000", "BM_WeldBuffersReference/100000",
     "remap + vertex, index buffers"),
]
TRIANGULATIONS = [
    ("4,000-point contour, 20 holes", "BM_ContourWithHoles/1", "ContourWithHoles"),
    ("1,367-point glyph", "BM_GlyphFace/1", "GlyphFace"),
    ("16k-point star, crossing check", "BM_StarGrowth/1/16000", "StarGrowth-16000"),
]


def run_benchmarks(program, names, repetitions, env=None):
    """Median CPU time in ms and the counters of each named benchmark."""
    pattern = "|".join("^" + n + "$" for n in names)
    out = subprocess.run(
        [program, "--benchmark_filter=" + pattern, "--benchmark_repetitions=%d" % repetitions,
         "--benchmark_min_time=%g" % SECONDS, "--benchmark_format=json"],
        check=True, capture_output=True, text=True, env=env).stdout
    times = {}
    counters = {}
    for b in json.loads(out)["benchmarks"]:
        if b.get("run_type") != "iteration":
            continue
        scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[b["time_unit"]]
        times.setdefault(b["run_name"], []).append(b["cpu_time"] * scale)
        counters[b["run_name"]] = {k: v for k, v in b.items() if k in ("faces", "triangles", "vertices", "same_groups")}
    return {name: (statistics.median(t), counters[name]) for name, t in times.items()}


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
    """Median CPU ms of one call, each repetition timing calls for about SECONDS."""
    triangles = mapbox_earcut.triangulate_float64(points, ends)
    start = time.process_time()
    calls = 0
    while time.process_time() - start < 0.05:
        mapbox_earcut.triangulate_float64(points, ends)
        calls += 1
    per_call = (time.process_time() - start) / calls
    batch = max(1, int(SECONDS / per_call))
    samples = []
    for _ in range(repetitions):
        start = time.process_time()
        for _ in range(batch):
            mapbox_earcut.triangulate_float64(points, ends)
        samples.append((time.process_time() - start) / batch * 1e3)
    return statistics.median(samples), len(triangles) // 3


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build/release"
    rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 15
    mesh_bench = os.path.join(build, "bench", "mesh_bench")
    triangulation_bench = os.path.join(build, "bench", "triangulation_bench")
    # Each round times both sides of every case one after the other, so that
    # a ratio compares figures taken under the same load; the medians over
    # the rounds are printed.
    rows = []
    with tempfile.TemporaryDirectory() as folder:
        env = dict(os.environ, OMBRISK_BENCH_POINTS=folder)
        cases = [(label, ours, reference, rest[0] if rest else "meshopt_generateVertexRemap")
                 for label, ours, reference, *rest in WELDS]
        cases += [(label, ours, points, "earcut") for label, ours, points in TRIANGULATIONS]
        figures = {label: ([], []) for label, _, _, _ in cases}
        results = {}
        for _ in range(rounds):
            for label, ours, reference, kind in cases:
                if kind == "earcut":
                    a, counters = run_benchmarks(triangulation_bench, [ours], 1, env)[ours]
                    b, triangles = time_earcut(*read_rings(os.path.join(folder, reference + ".txt")), 1)
                    results[label] = "%d / %d triangles%s" % (
                        counters["triangles"], triangles,
                        ", two-sided" if counters["faces"] != counters["triangles"] else "")
                else:
                    a, counters = run_benchmarks(mesh_bench, [ours], 1)[ours]
                    measured = run_benchmarks(mesh_bench, [reference], 1)
                    if reference not in measured:
                        sys.exit("mesh_bench has no meshoptimizer reference: install libmeshoptimizer-dev and reconfigure")
                    b, theirs = measured[reference]
                    results[label] = "%d / %d vertices%s" % (
                        counters["vertices"], theirs["vertices"],
                        # The reference times the unchanged mesh only.
                        ", same groups" if ours.endswith("/0") and theirs["same_groups"] == 1 else "")
                figures[label][0].append(a)
                figures[label][1].append(b)
        for label, _, _, kind in cases:
            a, b = figures[label]
            ratio = statistics.median(x / y for x, y in zip(a, b))
            rows.append((label, statistics.median(a), statistics.median(b), ratio, kind, results[label]))

    print("%-34s %10s %10s %7s  %-28s %s" % ("case (medians of %d rounds, CPU)" % rounds, "ours ms", "ref ms",
                                             "ratio", "reference", "results (ours / reference)"))
    for label, a, b, ratio, reference, result in rows:
        print("%-34s %10.3f %10.3f %6.2fx  %-28s %s" % (label, a, b, ratio, reference, result))


if __name__ == "__main__":
    main()
