#!/usr/bin/python3
"""The numpy/scipy peer of bench_quant: the same statistics over the same pixels.

usage: quant_peer.py WORKDIR  (gel.raw: width, height as two uint32 then uint16 rows; outlines.txt)
Masks are built before the timing. Every figure is CPU time (time.process_time), the median of
five runs, after one untimed run, as bench_quant times its own. Prints
"objects_per_second METHOD VALUE" per method, "whole_image_mpixels VALUE", and writes
volumes_METHOD.txt, one volume a line.
"""
import math
import os
import statistics
import sys
import time

import numpy as np
from scipy import ndimage

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "imaging", "blotara", "quant", "tests"))
from check_gel_quant import covered, outline_chain  # noqa: E402


RUNS = 5


def quantify(image, objects, method):
    volumes = []
    for x0, y0, x1, y1, mask, cx, cy in objects:
        window = image[y0:y1 + 1, x0:x1 + 1]
        values = window[mask].astype(np.int64)
        total = float(values.sum())
        area = values.size
        ndimage.maximum_position(window, labels=mask)
        ndimage.minimum_position(window, labels=mask)
        ndimage.median(window, labels=mask)
        ndimage.mean(window, labels=mask)
        ndimage.standard_deviation(window, labels=mask)
        ndimage.center_of_mass(window.astype(np.float64), labels=mask)
        if method == 0:
            background = 0
        elif method == 4:
            line = np.sort(window[cy, cx])
            background = int(line[len(line) // 2])
        else:
            counts = np.bincount(image[:, x0:x1].ravel(), minlength=65536)
            top = 65533
            while top > 0 and counts[top] == 0:
                top -= 1
            below = counts[:top]
            background = max(int(np.argmax(below)) if below.size and below.max() else -2, 0)
        volumes.append(total - area * background)
    return volumes


def whole_image(image):
    np.bincount(image.ravel(), minlength=65536)
    return float(image.sum(dtype=np.int64))


def main():
    work = sys.argv[1]
    raw = np.fromfile(os.path.join(work, "gel.raw"), dtype=np.uint32, count=2)
    width, height = int(raw[0]), int(raw[1])
    image = np.fromfile(os.path.join(work, "gel.raw"), dtype=np.uint16, offset=8).reshape(height, width)
    objects = []
    with open(os.path.join(work, "outlines.txt")) as f:
        for line in f:
            fields = [int(v) for v in line.split()[1:]]
            pts = list(zip(fields[0::2], fields[1::2]))
            xs, ys = [p[0] for p in pts], [p[1] for p in pts]
            x0, y0, x1, y1 = min(xs), min(ys), max(xs), max(ys)
            chain = outline_chain([(x - x0, y - y0) for x, y in pts])
            mask = covered(chain, x1 - x0 + 1, y1 - y0 + 1)
            cx = np.array([p[0] for p in chain])
            cy = np.array([p[1] for p in chain])
            objects.append((x0, y0, x1, y1, mask, cx, cy))
    for method, name in ((0, "None"), (4, "LocalMedian"), (1, "HistPeak")):
        volumes = quantify(image, objects, method)
        times = []
        for _ in range(RUNS):
            start = time.process_time()
            quantify(image, objects, method)
            times.append(time.process_time() - start)
        print("objects_per_second %s %.1f" % (name, len(objects) / statistics.median(times)))
        with open(os.path.join(work, "volumes_%d.txt" % method), "w") as f:
            f.write("\n".join("%.2f" % v for v in volumes) + "\n")
    whole_image(image)
    times = []
    for _ in range(RUNS):
        start = time.process_time()
        whole_image(image)
        times.append(time.process_time() - start)
    print("whole_image_mpixels %.1f" % (width * height / statistics.median(times) / 1e6))


if __name__ == "__main__":
    main()
