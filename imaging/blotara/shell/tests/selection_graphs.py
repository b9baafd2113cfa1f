"""A synthetic 16-bit gel, and the check of line profiles and a region histogram taken from it.

make PATH WIDTH HEIGHT     writes the gel, little-endian unsigned 16-bit rows
check PATH WIDTH HEIGHT CASES
    every line of CASES is "profile TAG NUM DEN W X0 Y0 X1 Y1 ... : SAMPLES" or
    "histogram LEFT TOP RIGHT BOTTOM : X COUNT ..."; each is recomputed here from the gel and must
    match; prints the number of lines checked
"""
import sys
from pathlib import Path

import numpy as np

# The gel file and its command line are the graph tests' own.
sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "graphs" / "tests"))
import gel_file  # noqa: E402


def make(width, height):
    rng = np.random.default_rng(57)
    gel = rng.integers(0, 4000, size=(height, width)).astype(np.int64)
    gel[30, :] = 100  # a row of 100 for the square-root data
    gel[34:46, 44:61] = 37  # a block all at 37 for the histogram
    return gel


def round_half_away(v):
    return np.sign(v) * np.floor(np.abs(v) + 0.5)


def leg_pixels(a, b):
    dx, dy = b[0] - a[0], b[1] - a[1]
    steps = max(abs(dx), abs(dy))
    k = np.arange(steps + 1)
    xs = round_half_away(a[0] + k * dx / steps).astype(int)
    ys = round_half_away(a[1] + k * dy / steps).astype(int)
    return list(zip(xs, ys))


def thousandths(v):
    return np.trunc(v * 1000 + 0.5) / 1000 if v >= 0 else np.trunc(v * 1000 - 0.5) / 1000


def check_profile(gel, fields, samples):
    tag, num, den, w = (int(f) for f in fields[:4])
    coords = [int(f) for f in fields[4:]]
    vertices = list(zip(coords[0::2], coords[1::2]))
    height, width = gel.shape

    def value(x, y):
        v = float(gel[y, x]) if 0 <= x < width and 0 <= y < height else 0.0
        if tag == 2:
            v = v * v
        return 0.0 if den == 0 else v * num / den

    expected = []
    for a, b in zip(vertices, vertices[1:]):
        if a == b:
            continue
        assert w == 0 or a[0] == b[0] or a[1] == b[1], "wide legs are checked along the axes only"
        leg = []
        for x, y in leg_pixels(a, b):
            if w == 0:
                leg.append(thousandths(value(x, y)))
            else:
                across = range(-w, w + 1)
                section = [value(x, y + d) for d in across] if a[1] == b[1] else [value(x + d, y) for d in across]
                leg.append(thousandths(np.mean(section)))
        # The vertex two legs share takes the later leg's sample.
        expected = expected[:-1] + leg if expected else leg
    assert len(samples) == len(expected), (fields, len(samples), len(expected))
    assert np.allclose(samples, expected, rtol=0, atol=1e-6), (fields, samples, expected)


def check_histogram(gel, fields, points):
    left, top, right, bottom = (int(f) for f in fields)
    region = gel[top:bottom, left:right]
    values, counts = np.unique(region, return_counts=True)
    assert list(points[0::2]) == list(values), (points, values)
    assert list(points[1::2]) == list(counts), (points, counts)


def check(gel, cases):
    checked = 0
    for line in open(cases):
        if not line.strip():
            continue
        head, tail = line.split(":")
        kind, *fields = head.split()
        numbers = [float(f) for f in tail.split()]
        if kind == "profile":
            check_profile(gel, fields, numbers)
        else:
            check_histogram(gel, fields, numbers)
        checked += 1
    print(checked)


if __name__ == "__main__":
    gel_file.run(make, {"check": check})
