#!/usr/bin/env python3
# check_run.py -- an independent check of a simulated run's sample files, read with struct:
#   check_run.py RUN TRUTH LINES [MIN_R]
# Every one of the 96 files A01..H12 is there, no trailer "~.t" is left, each file's header counts
# LINES lines and its checksum (the XOR of all words before the last) holds, and each file's four
# channels correlate at MIN_R (default 0.99) or better with the truth's channel heights of one
# capillary, every capillary matched once. The run starts some lines into the reads (the strokes that
# located the capillaries); that offset is found once, from the first file, and holds for all. The
# capillaries are matched on the first lines of a long run; the correlations cover every line that
# the truth holds.
# A capillary whose truth record is described "blocked" shows almost no signal: its channels are the
# instrument's noise, which the reverse strokes read between two lines, so it is matched like the
# others but not held to MIN_R.
# A channel whose truth barely moves over the lines compared (a short run that ends before the
# read's first tall bands: a spread under WEAK_SPREAD height units) is mostly the instrument's noise
# there, so it is held only to WEAK_R, which a channel of another capillary still misses.
# Prints the lowest correlation per channel and one line per failure, "ok" at the end; exits 1 on
# failure.
import math
import os
import struct
import sys

run, truth, lines = sys.argv[1], sys.argv[2], int(sys.argv[3])
min_r = float(sys.argv[4]) if len(sys.argv) > 4 else 0.99
max_offset = 200
WEAK_SPREAD, WEAK_R = 20.0, 0.8
match_lines = min(lines, 100)
failures = []


def pearson(a, b):
    n = min(len(a), len(b))
    if n < 2:
        return 0.0
    a, b = a[:n], b[:n]
    ma, mb = sum(a) / n, sum(b) / n
    va = sum((x - ma) ** 2 for x in a)
    vb = sum((y - mb) ** 2 for y in b)
    if va == 0 or vb == 0:
        return 0.0
    return sum((x - ma) * (y - mb) for x, y in zip(a, b)) / math.sqrt(va * vb)


def spread(values):
    n = len(values)
    if n < 2:
        return 0.0
    m = sum(values) / n
    return math.sqrt(sum((v - m) ** 2 for v in values) / n)


blocked = set()
fasta = os.path.join(truth, "sequences.fasta")
if os.path.exists(fasta):
    for line in open(fasta):
        fields = line[1:].split() if line.startswith(">") else []
        if len(fields) > 1 and fields[1] == "blocked":
            blocked.add(int(fields[0][3:]) - 1)

heights = []
for cap in range(1, 97):
    rows = [l.split()[1:5] for l in open(os.path.join(truth, "heights", "cap%02d.txt" % cap))]
    heights.append([[float(r[c]) for r in rows[:lines + max_offset]] for c in range(4)])

if os.path.exists(os.path.join(run, "~.t")):
    failures.append("the trailer ~.t is still there")
files = {}
for row in "ABCDEFGH":
    for col in range(1, 13):
        name = "%s%02d.rsd" % (row, col)
        path = os.path.join(run, name)
        if not os.path.exists(path):
            failures.append(name + ": missing")
            continue
        data = open(path, "rb").read()
        if len(data) < 632 or len(data) % 4:
            failures.append(name + ": not a sample file")
            continue
        counted = struct.unpack_from("<i", data[-632:], 616)[0]
        if counted != lines:
            failures.append("%s: %d lines, not %d" % (name, counted, lines))
            continue
        words = struct.unpack("<%dI" % (len(data) // 4), data)
        x = 0
        for w in words[:-1]:
            x ^= w
        if x != words[-1]:
            failures.append(name + ": bad checksum")
        values = struct.unpack_from("<%dI" % (5 * lines), data, 0)
        files[name] = [[values[5 * i + 1 + c] for i in range(lines)] for c in range(4)]

offset = None
if files:
    first = next(iter(files.values()))
    best = (-2.0, 0)
    for cap in range(96):
        for off in range(max_offset + 1):
            r = sum(pearson(first[c][:match_lines], heights[cap][c][off:off + match_lines]) for c in range(4))
            if r > best[0]:
                best = (r, off)
    offset = best[1]
    print("the run starts %d lines into the reads" % offset)

matched = {}
worst = [1.0] * 4
for name, channels in files.items():
    scores = []
    for cap in range(96):
        r = [pearson(channels[c][:match_lines], heights[cap][c][offset:offset + match_lines]) for c in range(4)]
        scores.append((sum(r), cap))
    _, cap = max(scores)
    truth = [heights[cap][c][offset:offset + lines] for c in range(4)]
    r = [pearson(channels[c], truth[c]) for c in range(4)]
    need = [WEAK_R if spread(truth[c]) < WEAK_SPREAD else min_r for c in range(4)]
    if cap not in blocked:
        worst = [min(w, v) for w, v in zip(worst, r)]
    if any(v < n for v, n in zip(r, need)) and cap not in blocked:
        failures.append("%s: capillary %d, correlations %s" % (name, cap + 1, " ".join("%.4f" % v for v in r)))
    if cap in matched:
        failures.append("%s: capillary %d again (also %s)" % (name, cap + 1, matched[cap]))
    matched[cap] = name
if files:
    print("lowest correlation per channel: " + " ".join("%.4f" % w for w in worst))
for f in failures:
    print(f)
print("ok" if not failures else "%d failures" % len(failures))
sys.exit(1 if failures else 0)
