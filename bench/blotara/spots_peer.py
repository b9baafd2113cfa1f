#!/usr/bin/python3
"""The scipy peer of bench_spots: the spot finder's steps on the same pixels, a round at a time.

usage: spots_peer.py RAW  (width, height as two uint32, then uint16 rows)
It answers one line for each line read on standard input, so that its rounds take turns with
bench_spots':
  round NAME    one round of NAME (threshold or edge); answers its CPU time in ms
                (time.process_time, the work alone)
  regions NAME  the regions of more than 200 pixels its last round found
Threshold: 5 x 5 box sums, integer division, the threshold map and scipy.ndimage.label
(8-connected). Edge operator: 13 x 13 and 7 x 7 box sums, the centre-minus-surround value, its
threshold and label. The box sums are separable: two scipy.ndimage.correlate1d passes of ones give
the same integer sums as one correlate with the square kernel at a fraction of its work, the
fastest fair form.
"""
import sys
import time

import numpy as np
from scipy import ndimage

EIGHT = np.ones((3, 3), dtype=bool)


def box(image, n):
    ones = np.ones(n, dtype=image.dtype)
    return ndimage.correlate1d(ndimage.correlate1d(image, ones, axis=0, mode="constant"), ones, axis=1,
                               mode="constant")


def threshold(image):
    src = image.astype(np.int32)
    sums = box(src, 5)
    smooth = src.copy()
    smooth[2:-3, 2:-3] = sums[2:-3, 2:-3] // 25
    labels, _ = ndimage.label(smooth > 1500, structure=EIGHT)
    return labels


def edge(image):
    src = image.astype(np.int64)
    outer = box(src, 13)
    inner = box(src, 7)
    value = np.floor(inner * np.float32(169.0 / 49.0) + 0.5) - outer
    labels, _ = ndimage.label(value >= 1000, structure=EIGHT)
    return labels


def main():
    raw = np.fromfile(sys.argv[1], dtype=np.uint32, count=2)
    width, height = int(raw[0]), int(raw[1])
    image = np.fromfile(sys.argv[1], dtype=np.uint16, offset=8).reshape(height, width)
    work = {"threshold": threshold, "edge": edge}
    labels = {}
    for line in sys.stdin:
        word, _, name = line.strip().partition(" ")
        if word == "round" and name in work:
            start = time.process_time()
            labels[name] = work[name](image)
            print("%.4f" % ((time.process_time() - start) * 1e3), flush=True)
        elif word == "regions" and name in labels:
            sizes = np.bincount(labels[name].ravel())[1:]
            print(int((sizes > 200).sum()), flush=True)
        else:
            print("error %s" % line.strip(), flush=True)


if __name__ == "__main__":
    main()
