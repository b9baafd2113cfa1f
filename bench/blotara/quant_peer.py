#!/usr/bin/python3
"""The numpy peer of bench_quant: the same figures over the same pixels, a round at a time.

usage: quant_peer.py WORKDIR  (gel.raw: width, height as two uint32 then uint16 rows; bands.txt: one
rectangle a line, x0 y0 x1 y1, right and bottom exclusive; outlines.txt: one outline a line)

It answers one line for each line read on standard input, so that its rounds take turns with
bench_quant's:
  round NAME   one round of NAME; answers its CPU time in ms (time.process_time, the work alone)
  write NAME   writes NAME's results of its last round to WORKDIR/NAME.txt; answers "ok"
  form NAME    the form of the work NAME uses
NAME is volumes (the rectangles' sums), bandrows (the rectangles' full rows), whole (the whole
image's full row), or objects0, objects4, objects1 (the outlines' full rows and volumes with no
background, the local median and the histogram peak).

Its forms are the fastest fair ones a numpy user writes: each object's values read once into an
array and every statistic taken from it by numpy's own reductions (no per-object scipy.ndimage
calls, which pass over the pixels once a statistic); masks, their pixel positions and outline
chains are made before any timing, as the engine is given its outlines. For the volumes the peer
times its candidate forms at start and keeps the fastest.
"""
import math
import os
import statistics
import sys
import time

import numpy as np

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "imaging", "blotara", "quant", "tests"))
from check_gel_quant import covered, outline_chain  # noqa: E402

LEAST = 1e-9  # a zero pixel's weight in the centroid, as the engine weighs it


def sums_by_view(image, bands):
    """Each rectangle's view summed on its own: each row in 32 bits (a row of at most 65,537
    samples cannot overflow it, the engine's own order of sums), then the rows."""
    return [int(image[y0:y1, x0:x1].sum(axis=1, dtype=np.uint32).sum(dtype=np.uint64))
            for x0, y0, x1, y1 in bands]


def band_groups(bands):
    """The rectangles grouped by their rows: a report's bands share the rows of a band across
    the lanes."""
    groups = {}
    for i, (x0, y0, x1, y1) in enumerate(bands):
        groups.setdefault((y0, y1), []).append(i)
    return groups


def sums_by_reduceat(image, bands):
    """One column sum per row band (32 bits) and np.add.reduceat at the rectangles' edges, where
    the rectangles of a band lie side by side without overlap; the others summed on their own."""
    out = [0] * len(bands)
    for (y0, y1), members in band_groups(bands).items():
        members = sorted(members, key=lambda i: bands[i][0])
        edges = [e for i in members for e in (bands[i][0], bands[i][2])]
        if any(b <= a for a, b in zip(edges, edges[1:])) or edges[-1] > image.shape[1]:
            for i in members:
                x0, _, x1, _ = bands[i]
                out[i] = int(image[y0:y1, x0:x1].sum(axis=1, dtype=np.uint32).sum(dtype=np.uint64))
            continue
        columns = image[y0:y1].sum(axis=0, dtype=np.uint32)
        if edges[-1] == columns.size:
            edges.pop()  # the last rectangle runs to the last column: reduceat's last slice
        sums = np.add.reduceat(columns, edges, dtype=np.uint64)[0::2]
        for i, v in zip(members, sums.tolist()):
            out[i] = v
    return out


def sums_by_cumsum(image, bands):
    """One column sum per row band (32 bits), its running sum, and differences at the edges."""
    out = [0] * len(bands)
    for (y0, y1), members in band_groups(bands).items():
        columns = image[y0:y1].sum(axis=0, dtype=np.uint32)
        running = np.zeros(columns.size + 1, dtype=np.uint64)
        np.cumsum(columns, dtype=np.uint64, out=running[1:])
        x0 = np.array([bands[i][0] for i in members])
        x1 = np.array([bands[i][2] for i in members])
        for i, v in zip(members, (running[x1] - running[x0]).tolist()):
            out[i] = v
    return out


VOLUME_FORMS = {
    "each view's sum(axis=1, dtype=uint32).sum()": sums_by_view,
    "one sum(axis=0, dtype=uint32) per row band and np.add.reduceat at the edges": sums_by_reduceat,
    "one sum(axis=0, dtype=uint32) per row band, np.cumsum and differences at the edges": sums_by_cumsum,
}


def statistics_of(v, xs, ys, background):
    """The full row of one object from its values v (one contiguous array) and their positions:
    numpy's reductions, and float64 dot products for the deviation and the centroid."""
    n = v.size
    total = int(v.sum(dtype=np.uint64))
    low, high = int(v.argmin()), int(v.argmax())
    k = (n + 1) // 2 - 1
    median = int(np.partition(v, k)[k])
    mean = total / n
    f = v.astype(np.float64)
    d = f - mean
    deviation = math.sqrt(float(np.dot(d, d)) / n)
    # Sums of integers below 2^53 are exact in float64: without a zero the weights' sum is the total.
    if v[low] == 0:
        weights = np.maximum(f, LEAST)
        wsum = float(weights.sum())
    else:
        weights, wsum = f, float(total)
    cx, cy = float(np.dot(weights, xs)) / wsum, float(np.dot(weights, ys)) / wsum
    cut = math.trunc(background)
    above = v > cut
    return (total, n, int(v[low]), (int(xs[low]), int(ys[low])), int(v[high]), (int(xs[high]), int(ys[high])),
            median, mean, deviation, (cx, cy), int(np.count_nonzero(above)),
            int(v.sum(where=above, dtype=np.uint64)))


def band_row(window, x0, y0, cols, rows):
    """The same figures of a rectangle: one contiguous copy of the window, numpy's reductions on
    it and float64 dot products of its column and row sums for the centroid."""
    c = np.ascontiguousarray(window)
    h, w = c.shape
    v = c.reshape(-1)
    n = h * w
    total = int(v.sum(dtype=np.uint64))
    low, high = int(v.argmin()), int(v.argmax())
    k = (n + 1) // 2 - 1
    median = int(np.partition(v, k)[k])
    mean = total / n
    d = v - mean
    deviation = math.sqrt(float(np.dot(d, d)) / n)
    column_sums = c.sum(axis=0, dtype=np.uint64).astype(np.float64)
    row_sums = c.sum(axis=1, dtype=np.uint64).astype(np.float64)
    cx, cy = float(np.dot(column_sums, cols[:w])) / total + x0, float(np.dot(row_sums, rows[:h])) / total + y0
    # Above a background of 0: every value that is not 0, whose sum is the total.
    return (total, n, int(v[low]), (x0 + low % w, y0 + low // w), int(v[high]), (x0 + high % w, y0 + high // w),
            median, mean, deviation, (cx, cy), int(np.count_nonzero(v)), total)


def histogram_peak(image, x0, x1):
    """The engine's histogram peak of the lane: its histogram counted from a copy of the lane (as
    the engine copies it), the highest value met below the two saturated ones, and the most
    frequent value below that (the first of equals)."""
    counts = np.bincount(image[:, x0:x1].ravel())[:65534]
    met = np.flatnonzero(counts)
    top = int(met[-1]) if met.size else 0
    below = counts[:top]
    return max(int(np.argmax(below)) if below.size and below.max() else -2, 0)


class Peer:
    def __init__(self, work):
        self.work = work
        dims = np.fromfile(os.path.join(work, "gel.raw"), dtype=np.uint32, count=2)
        self.width, self.height = int(dims[0]), int(dims[1])
        self.image = np.fromfile(os.path.join(work, "gel.raw"), dtype=np.uint16, offset=8).reshape(
            self.height, self.width)
        self.cols = np.arange(self.width, dtype=np.float64)
        self.rows = np.arange(self.height, dtype=np.float64)
        self.bands = []
        path = os.path.join(work, "bands.txt")
        if os.path.exists(path):
            with open(path) as f:
                self.bands = [tuple(int(v) for v in line.split()) for line in f if line.strip()]
        self.objects = []
        path = os.path.join(work, "outlines.txt")
        if os.path.exists(path):
            with open(path) as f:
                for line in f:
                    fields = [int(v) for v in line.split()[1:]]
                    pts = list(zip(fields[0::2], fields[1::2]))
                    xs, ys = [p[0] for p in pts], [p[1] for p in pts]
                    x0, y0, x1, y1 = min(xs), min(ys), max(xs), max(ys)
                    chain = outline_chain([(x - x0, y - y0) for x, y in pts])
                    mask = covered(chain, x1 - x0 + 1, y1 - y0 + 1)
                    py, px = np.nonzero(mask)
                    cx = np.array([p[0] for p in chain])
                    cy = np.array([p[1] for p in chain])
                    self.objects.append((x0, y0, x1, y1, mask, (px + x0).astype(np.float64),
                                         (py + y0).astype(np.float64), cx, cy))
        self.results = {}
        self.volume_form = self.fastest_volume_form()

    def fastest_volume_form(self):
        """The form of the least median time over 9 rounds in which the forms take turns (a busy
        machine then slows them alike), among the forms whose sums agree with the first's."""
        if not self.bands:
            return next(iter(VOLUME_FORMS))
        reference = None
        times = {}
        for name, form in VOLUME_FORMS.items():
            sums = form(self.image, self.bands)
            reference = sums if reference is None else reference
            if sums == reference:  # a form that sums differently is no candidate
                times[name] = []
        for _ in range(9):
            for name in times:
                start = time.process_time()
                VOLUME_FORMS[name](self.image, self.bands)
                times[name].append(time.process_time() - start)
        return min(times, key=lambda name: statistics.median(times[name]))

    def volumes(self):
        return VOLUME_FORMS[self.volume_form](self.image, self.bands)

    def band_rows(self):
        return [band_row(self.image[y0:y1, x0:x1], x0, y0, self.cols, self.rows) for x0, y0, x1, y1 in self.bands]

    def whole(self):
        return [band_row(self.image, 0, 0, self.cols, self.rows)]

    def objects_of(self, method):
        out = []
        image = self.image
        for x0, y0, x1, y1, mask, xs, ys, cx, cy in self.objects:
            window = image[y0:y1 + 1, x0:x1 + 1]
            if method == 0:
                background = 0
            elif method == 4:
                line = np.sort(window[cy, cx])
                background = int(line[len(line) // 2])
            else:
                background = histogram_peak(image, x0, x1)
            row = statistics_of(window[mask], xs, ys, background)
            out.append((row[0] - row[1] * background,) + row)
        return out

    def run(self, name):
        if name == "volumes":
            return self.volumes()
        if name == "bandrows":
            return self.band_rows()
        if name == "whole":
            return self.whole()
        if name.startswith("objects"):
            return self.objects_of(int(name[len("objects"):]))
        raise ValueError(name)

    def answer(self, line):
        word, _, name = line.partition(" ")
        if word == "round":
            start = time.process_time()
            self.results[name] = self.run(name)
            return "%.4f" % ((time.process_time() - start) * 1e3)
        if word == "write":
            with open(os.path.join(self.work, name + ".txt"), "w") as f:
                for r in self.results.get(name, []):
                    f.write("%r\n" % (r if isinstance(r, int) else r[0]))
            return "ok"
        if word == "form":
            if name == "volumes":
                return "numpy's %s, the fastest of %d forms" % (
                    self.volume_form, len(VOLUME_FORMS))
            return ("numpy, each object's values read once into one contiguous array, every statistic by "
                    "numpy's reductions and float64 dots")
        raise ValueError(line)


def main():
    peer = Peer(sys.argv[1])
    for line in sys.stdin:
        try:
            print(peer.answer(line.strip()), flush=True)
        except (ValueError, KeyError, IndexError) as e:
            print("error %s" % e, flush=True)


if __name__ == "__main__":
    main()
