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
threshold and label. The box sums are separable, and the peer takes the faster of two forms that
give the same integers as one correlate with the square kernel at a fraction of its work: two
scipy.ndimage.correlate1d passes of ones, or running sums (np.cumsum down the columns, then along
the rows) and their differences n apart. It times both on the image at start and keeps the faster
(the work of a round is then its fastest fair form); "form" answers which.
  form          the box-sum form it uses
"""
import sys
import time

import numpy as np
from scipy import ndimage

EIGHT = np.ones((3, 3), dtype=bool)


def box_correlate(image, n):
    ones = np.ones(n, dtype=image.dtype)
    return ndimage.correlate1d(ndimage.correlate1d(image, ones, axis=0, mode="constant"), ones, axis=1,
                               mode="constant")


def box_cumsum(image, n):
    """The n x n box sums, zeros outside (mode "constant"): running sums with n // 2 + 1 zeros
    before and the last sum repeated after, differenced n apart, down the columns then along the
    rows."""
    r = n // 2
    h, w = image.shape
    down = np.zeros((h + n, w), dtype=image.dtype)
    np.cumsum(image, axis=0, out=down[r + 1:h + r + 1])
    down[h + r + 1:] = down[h + r]
    vertical = down[n:] - down[:-n]
    along = np.zeros((h, w + n), dtype=image.dtype)
    np.cumsum(vertical, axis=1, out=along[:, r + 1:w + r + 1])
    along[:, w + r + 1:] = along[:, w + r:w + r + 1]
    return along[:, n:] - along[:, :-n]


BOX_FORMS = {"two scipy.ndimage.correlate1d passes": box_correlate,
             "np.cumsum down the columns and along the rows, differenced": box_cumsum}
box = box_correlate


def fastest_box_form(image):
    """The faster box-sum form on this image (both must give the same sums), by the median of
    three rounds of both steps' box sums in which the forms take turns."""
    sums = {name: (form(image.astype(np.int32), 5), form(image.astype(np.int64), 13))
            for name, form in BOX_FORMS.items()}
    first = next(iter(sums.values()))
    if not all((a == first[0]).all() and (b == first[1]).all() for a, b in sums.values()):
        return next(iter(BOX_FORMS))  # forms that differ: the scipy one, whose sums are the reference
    times = {name: [] for name in BOX_FORMS}
    for _ in range(3):
        for name, form in BOX_FORMS.items():
            start = time.process_time()
            form(image.astype(np.int32), 5)
            form(image.astype(np.int64), 13)
            form(image.astype(np.int64), 7)
            times[name].append(time.process_time() - start)
    return min(times, key=lambda name: sorted(times[name])[1])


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
    global box
    form = fastest_box_form(image)
    box = BOX_FORMS[form]
    work = {"threshold": threshold, "edge": edge}
    labels = {}
    for line in sys.stdin:
        word, _, name = line.strip().partition(" ")
        if word == "round" and name in work:
            start = time.process_time()
            labels[name] = work[name](image)
            print("%.4f" % ((time.process_time() - start) * 1e3), flush=True)
        elif word == "form":
            print(form, flush=True)
        elif word == "regions" and name in labels:
            sizes = np.bincount(labels[name].ravel())[1:]
            print(int((sizes > 200).sum()), flush=True)
        else:
            print("error %s" % line.strip(), flush=True)


if __name__ == "__main__":
    main()
