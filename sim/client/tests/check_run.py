#!/usr/bin/env python3
# check_run.py -- an independent check of a simulated run's sample files, read with struct:
#   check_run.py RUN TRUTH LINES
# Every one of the 96 files A01..H12 is there, no trailer "~.t" is left, each file's header counts
# LINES lines and its checksum (the XOR of all words before the last) holds, and each file's four
# channels correlate at 0.99 or better with the truth's channel heights of exactly one capillary,
# every capillary matched once. Prints one line per failure and "ok" at the end; exits 1 on failure.
import math
import os
import struct
import sys

run, truth, lines = sys.argv[1], sys.argv[2], int(sys.argv[3])
failures = []


def pearson(a, b):
    n = len(a)
    ma, mb = sum(a) / n, sum(b) / n
    va = sum((x - ma) ** 2 for x in a)
    vb = sum((y - mb) ** 2 for y in b)
    if va == 0 or vb == 0:
        return 0.0
    return sum((x - ma) * (y - mb) for x, y in zip(a, b)) / math.sqrt(va * vb)


heights = []
for cap in range(1, 97):
    rows = [list(map(float, l.split()[1:5])) for l in open(os.path.join(truth, "heights", "cap%02d.txt" % cap))]
    heights.append([[r[c] for r in rows[:lines]] for c in range(4)])

if os.path.exists(os.path.join(run, "~.t")):
    failures.append("the trailer ~.t is still there")
matched = {}
for row in "ABCDEFGH":
    for col in range(1, 13):
        name = "%s%02d.rsd" % (row, col)
        path = os.path.join(run, name)
        if not os.path.exists(path):
            failures.append(name + ": missing")
            continue
        data = open(path, "rb").read()
        header = data[-632:]
        counted = struct.unpack_from("<i", header, 616)[0]
        if counted != lines:
            failures.append("%s: %d lines, not %d" % (name, counted, lines))
        words = struct.unpack("<%dI" % (len(data) // 4), data)
        x = 0
        for w in words[:-1]:
            x ^= w
        if x != words[-1]:
            failures.append(name + ": bad checksum")
        values = struct.unpack_from("<%dI" % (5 * counted), data, 0)
        channels = [[values[5 * i + 1 + c] for i in range(counted)] for c in range(4)]
        best, best_r = None, -1.0
        for cap in range(96):
            r = min(pearson(channels[c], heights[cap][c][:counted]) for c in range(4))
            if r > best_r:
                best, best_r = cap, r
        if best_r < 0.99:
            failures.append("%s: best correlation %.4f (capillary %d)" % (name, best_r, best + 1))
        elif best in matched:
            failures.append("%s: capillary %d again (also %s)" % (name, best + 1, matched[best]))
        else:
            matched[best] = name
for f in failures:
    print(f)
print("ok" if not failures else "%d failures" % len(failures))
sys.exit(1 if failures else 0)
