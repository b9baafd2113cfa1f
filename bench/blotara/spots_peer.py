#!/usr/bin/python3
"""The scipy peer of bench_spots: the spot finder's steps on the same pixels.

usage: spots_peer.py RAW  (width, height as two uint32, then uint16 rows)
Threshold: 5 x 5 box sums by scipy.ndimage.correlate, integer division, the threshold map and
scipy.ndimage.label (8-connected). Edge operator: 13 x 13 and 7 x 7 box sums by correlate, the
centre-minus-surround value, its threshold and label. Prints "mpixels threshold|edge VALUE" and
"regions threshold|edge COUNT" (regions of more than 200 pixels).
"""
import sys
import time

import numpy as np
from scipy import ndimage


def main():
    raw = np.fromfile(sys.argv[1], dtype=np.uint32, count=2)
    width, height = int(raw[0]), int(raw[1])
    image = np.fromfile(sys.argv[1], dtype=np.uint16, offset=8).reshape(height, width)
    eight = np.ones((3, 3), dtype=bool)

    start = time.perf_counter()
    sums = ndimage.correlate(image.astype(np.int32), np.ones((5, 5), dtype=np.int32), mode="constant")
    smooth = image.astype(np.int32)
    smooth[2:-3, 2:-3] = sums[2:-3, 2:-3] // 25
    labels, _ = ndimage.label(smooth > 1500, structure=eight)
    sizes = np.bincount(labels.ravel())[1:]
    elapsed = time.perf_counter() - start
    print("mpixels threshold %.3f" % (width * height / elapsed / 1e6))
    print("regions threshold %d" % int((sizes > 200).sum()))

    start = time.perf_counter()
    src = image.astype(np.int64)
    outer = ndimage.correlate(src, np.ones((13, 13), dtype=np.int64), mode="constant")
    inner = ndimage.correlate(src, np.ones((7, 7), dtype=np.int64), mode="constant")
    edge = np.floor(inner * np.float32(169.0 / 49.0) + 0.5) - outer
    labels, _ = ndimage.label(edge >= 1000, structure=eight)
    sizes = np.bincount(labels.ravel())[1:]
    elapsed = time.perf_counter() - start
    print("mpixels edge %.3f" % (width * height / elapsed / 1e6))
    print("regions edge %d" % int((sizes > 200).sum()))


if __name__ == "__main__":
    main()
