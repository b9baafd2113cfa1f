#!/usr/bin/python3
"""Magic-wand clicks on a synthetic blot, checked against scipy.

A seeded blot of discs, rings (with holes), touching pairs and single bright pixels on noise is
written raw; trace_wand clicks seeds on it with a threshold and a search size. The reference, per
seed: the search window around it clamped to the image, `scipy.ndimage.label` (4-connected) of
value >= threshold (or >= the seed's value when that is lower) within it, the seed's component, `binary_fill_holes`. The traced region must
cover exactly that mask; a one-pixel component, or one reaching the image's last column, makes no
region.

usage: check_wand.py TRACE_WAND WORKDIR
"""
import os
import subprocess
import sys

import numpy as np
from scipy import ndimage

W, H = 240, 180


def make_blot(seed):
    rng = np.random.default_rng(seed)
    y, x = np.mgrid[0:H, 0:W]
    img = rng.integers(80, 400, (H, W)).astype(np.int64)
    for _ in range(14):
        cx, cy, r = rng.integers(10, W - 10), rng.integers(10, H - 10), rng.integers(3, 12)
        d = np.hypot(x - cx, y - cy)
        if rng.random() < 0.4:
            shape = (d <= r) & (d > r / 2)  # a ring around a hole
        else:
            shape = d <= r
        img[shape] = rng.integers(900, 5000)
    for _ in range(6):
        img[rng.integers(0, H), rng.integers(0, W - 1)] = 3000  # single bright pixels
    img[60:70, W - 8:W] = 2000  # a band reaching the last column
    return img.astype(np.uint16)


def reference(img, sx, sy, threshold, ww, wh):
    left = max(sx - (ww - 1) // 2, 0)
    top = max(sy - (wh - 1) // 2, 0)
    right = min(sx + ww // 2, W - 1)
    bottom = min(sy + wh // 2, H - 1)
    # The wand accepts values from the seed's value less the threshold's distance: a seed below
    # the threshold grows over everything at least as bright as itself.
    window = img[top:bottom + 1, left:right + 1] >= min(threshold, int(img[sy, sx]))
    labels, _ = ndimage.label(window)
    label = labels[sy - top, sx - left]
    if label == 0:
        return set()
    mask = ndimage.binary_fill_holes(labels == label)
    component = labels == label
    if component.sum() <= 1 or right == W - 1 and component[:, -1].any():
        return set()
    ys, xs = np.nonzero(mask)
    return {int((yy + top) * W + xx + left) for yy, xx in zip(ys, xs)}


def main():
    tool, work = sys.argv[1], sys.argv[2]
    os.makedirs(work, exist_ok=True)
    failures = 0
    checked = 0
    for blot_seed, threshold, ww, wh in ((1, 700, 60, 40), (2, 1500, 100, 100), (3, 700, 24, 17)):
        img = make_blot(blot_seed)
        path = os.path.join(work, f"wand{blot_seed}.raw")
        img.astype("<u2").tofile(path)
        rng = np.random.default_rng(100 + blot_seed)
        bright = np.argwhere(img >= threshold)
        seeds = [tuple(bright[i][::-1]) for i in rng.choice(len(bright), 40, replace=False)]
        seeds += [(int(rng.integers(0, W)), int(rng.integers(0, H))) for _ in range(10)]
        out = subprocess.run([tool, path, str(W), str(H), str(threshold), str(ww), str(wh)] +
                             [f"{sx},{sy}" for sx, sy in seeds], check=True, capture_output=True, text=True)
        lines = out.stdout.splitlines()
        assert len(lines) == len(seeds), out.stdout
        for (sx, sy), line in zip(seeds, lines):
            parts = line.split()
            got = {int(v) for v in parts[1:]}
            want = reference(img, int(sx), int(sy), threshold, ww, wh)
            checked += 1
            if got != want:
                failures += 1
                print(f"blot {blot_seed} seed {sx},{sy}: traced {len(got)} pixels, scipy {len(want)}; "
                      f"only traced {sorted(got - want)[:8]}, only scipy {sorted(want - got)[:8]}")
    print(f"{checked} clicks checked, {failures} differ")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
