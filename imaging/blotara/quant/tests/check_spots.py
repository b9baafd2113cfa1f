#!/usr/bin/python3
"""The spot finder on synthetic blots, checked against scipy.

A seeded blot of Gaussian spots and bands on noise is written raw; find_spots runs the spot finder
over a rectangle of it. The reference does the same steps with numpy and scipy.ndimage: box sums by
`correlate` divided with integer division on the interior only, the threshold map over the search
rectangle, `label` with 8-connectivity over the labelling rectangle, and the regions of more than
MinArea pixels that do not reach its last row. Areas, bounding boxes and value-weighted centroids
(of the unsmoothed values) must agree spot for spot.

usage: check_spots.py FIND_SPOTS WORKDIR
"""
import os
import subprocess
import sys

import numpy as np
from scipy import ndimage

W, H = 300, 240


def make_blot(seed):
    rng = np.random.default_rng(seed)
    y, x = np.mgrid[0:H, 0:W].astype(float)
    img = 400 + rng.normal(0, 30, (H, W))
    for _ in range(25):
        cx, cy = rng.uniform(0, W), rng.uniform(0, H)
        sx, sy = rng.uniform(1.5, 6), rng.uniform(1.5, 4)
        img += rng.uniform(800, 6000) * np.exp(-((x - cx) ** 2 / (2 * sx * sx) + (y - cy) ** 2 / (2 * sy * sy)))
    return np.clip(np.rint(img), 0, 65535).astype(np.uint16)


def reference(img, x0, y0, x1, y1, threshold, min_area, k, ntimes):
    clamp = lambda v, lo, hi: max(lo, min(hi, v))
    x0, x1 = clamp(x0, 0, W - 1), clamp(x1, 1, W - 1)
    y0, y1 = clamp(y0, 0, H - 1), clamp(y1, 1, H - 1)
    m = k
    X0, Y0 = clamp(x0 - m, 0, W - 1), clamp(y0 - m, 0, H - 1)
    X1, Y1 = clamp(x1 + m, 1, W - 1), clamp(y1 + m, 1, H - 1)
    orig = img[Y0:Y1 + 1, X0:X1 + 1].astype(np.int64)
    work = orig.copy()
    hh = hw = k // 2
    n = (2 * hh + 1) * (2 * hw + 1)
    Hw, Ww = work.shape
    for _ in range(ntimes):
        sums = ndimage.correlate(work, np.ones((2 * hh + 1, 2 * hw + 1), dtype=np.int64), mode="constant")
        inner = sums[hh:Hw - 1 - hh, hw:Ww - 1 - hw] // n
        work[hh:Hw - 1 - hh, hw:Ww - 1 - hw] = inner
    wp, hp = X1 - X0, Y1 - Y0
    dx, dy = abs(X0 - x0), abs(Y0 - y0)
    fg = np.zeros_like(work, dtype=bool)
    fg[dy:hp - dy, dx:wp - dx] = work[dy:hp - dy, dx:wp - dx] > threshold
    mask = np.zeros_like(fg)
    mask[1:hp - 3, 1:wp - 3] = fg[1:hp - 3, 1:wp - 3]
    labels, count = ndimage.label(mask, structure=np.ones((3, 3)))
    last_row = hp - 4
    spots = []
    for i, sl in enumerate(ndimage.find_objects(labels), start=1):
        region = labels[sl] == i
        area = int(region.sum())
        if area <= min_area or sl[0].stop - 1 >= last_row:
            continue
        ys, xs = np.nonzero(labels == i)
        v = orig[ys, xs].astype(float)
        cx, cy = (xs * v).sum() / v.sum() + X0, (ys * v).sum() / v.sum() + Y0
        spots.append((area, sl[1].start + X0, sl[0].start + Y0, sl[1].stop + X0, sl[0].stop + Y0, cx, cy))
    return sorted(spots, key=lambda s: s[6])


def main():
    tool, workdir = sys.argv[1], sys.argv[2]
    os.makedirs(workdir, exist_ok=True)
    failures = 0
    cases = [  # seed, rectangle, threshold, MinArea, kernel, passes
        (1, (10, 10, 290, 230), 900, 20, 5, 1),
        (2, (0, 0, 299, 239), 1200, 10, 3, 2),
        (3, (40, 30, 200, 180), 700, 30, 5, 0),
        (4, (5, 100, 295, 235), 1000, 15, 7, 1),
    ]
    for seed, (x0, y0, x1, y1), threshold, min_area, k, ntimes in cases:
        img = make_blot(seed)
        path = os.path.join(workdir, "blot%d.raw" % seed)
        img.astype("<u2").tofile(path)
        out = subprocess.run([tool, path, str(W), str(H), str(x0), str(y0), str(x1), str(y1), "0", str(threshold),
                              str(min_area), str(k), str(ntimes)], check=True, capture_output=True, text=True).stdout
        got = [tuple(float(v) for v in line.split()) for line in out.splitlines()]
        want = reference(img, x0, y0, x1, y1, threshold, min_area, k, ntimes)
        if len(got) != len(want) or not want:
            print("seed %d: %d spots, scipy %d" % (seed, len(got), len(want)))
            failures += 1
            continue
        for g, w in zip(got, want):
            if g[:5] != tuple(float(v) for v in w[:5]) or abs(g[5] - w[5]) > 1e-6 or abs(g[6] - w[6]) > 1e-6:
                print("seed %d: spot %s, scipy %s" % (seed, g, w))
                failures += 1
        print("seed %d: %d spots agree" % (seed, len(got)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
