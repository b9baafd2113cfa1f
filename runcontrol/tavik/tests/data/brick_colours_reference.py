#!/usr/bin/env python3
"""Reference colouring of the capillary brick display, written from its rules with numpy.

Reads a recorded scan stream (see BrickScanStateTest.cpp for the layout), replays it packet by
packet and writes, at each requested packet, the held rows' winning channels and fractions.
Window extremes are taken directly over the window's rows, not kept incrementally, so the
display's occurrence counts are checked against a plain maximum and minimum.

usage: brick_colours_reference.py STREAM OUT
"""
import struct
import sys

import numpy as np


def main(stream_path, out_path):
    data = open(stream_path, "rb").read()
    pos = 0

    def ints(count):
        nonlocal pos
        v = struct.unpack_from("<%di" % count, data, pos)
        pos += 4 * count
        return v

    def floats(count):
        nonlocal pos
        v = np.frombuffer(data, dtype="<f4", count=count, offset=pos)
        pos += 4 * count
        return v

    n, packets, history, window, noise_rows, hide, sep, lower, upper = ints(9)
    raw_mult, sep_mult = (np.float64(x) for x in floats(2))
    matrix = floats(16).astype(np.float64).reshape(4, 4)
    unused = np.frombuffer(data, dtype=np.uint8, count=n, offset=pos).astype(bool).copy()
    pos += n
    mark_packet, mark_brick = ints(2)
    checkpoints = ints(ints(1)[0])
    stream = np.frombuffer(data, dtype="<u4", offset=pos).reshape(packets, 5 * n)

    sums = np.zeros(4 * n, dtype=np.uint32)
    baseline = np.zeros(4 * n, dtype=np.float32)
    separated = np.zeros(4 * n, dtype=np.uint32)
    raw_noise = np.zeros(4 * n, dtype=np.uint64)
    sep_noise = np.zeros(4 * n, dtype=np.uint64)
    in_use_rows = np.zeros((history, 4 * n), dtype=np.int64)
    cur_rows = np.zeros((history, n), dtype=np.int64)
    winners = np.zeros((history, n), dtype=np.uint8)
    fractions = np.zeros((history, n), dtype=np.float64)
    rows = 0
    prev_max = np.zeros(4 * n, dtype=np.int64)
    prev_min = np.full(4 * n, 2**32 - 1, dtype=np.int64)
    out = open(out_path, "wb")

    for p in range(packets):
        if p == mark_packet:
            unused[mark_brick] = True
        used_ch = np.repeat(~unused, 4)
        raw = stream[p, : 4 * n]
        cur = stream[p, 4 * n :]
        noise = p < noise_rows
        if noise:
            sums = (sums + raw).astype(np.uint32)  # wraps as 32-bit
            baseline = (sums.astype(np.float64) / (p + 1)).astype(np.float32)
        d = raw.astype(np.float64).reshape(n, 4) - baseline.astype(np.float64).reshape(n, 4)
        v = np.zeros((n, 4))
        for j in range(4):
            acc = np.zeros(n)
            for k in range(4):
                acc = acc + d[:, k] * matrix[j, k]
            v[:, j] = acc
        new_sep = np.where(v <= 0, 0, np.trunc(np.maximum(v, 0))).astype(np.uint32).reshape(-1)
        separated = np.where(used_ch, new_sep, separated)
        if noise:
            raw_noise = np.where(used_ch, np.maximum(raw_noise, raw), raw_noise)
            sep_noise = np.where(used_ch, np.maximum(sep_noise, separated), sep_noise)
        raw_thr = np.trunc(raw_noise * raw_mult)
        sep_thr = np.trunc(sep_noise * sep_mult)
        rescale = p == noise_rows

        if rows >= history:
            for buf in (in_use_rows, cur_rows, winners, fractions):
                buf[: rows - 10] = buf[10:rows].copy()
            rows -= 10
        in_use_rows[rows] = separated if sep else raw
        cur_rows[rows] = cur
        winners[rows] = 0
        fractions[rows] = 0.0
        rows += 1
        scans = p + 1

        in_use = in_use_rows[:rows]
        win = in_use[max(0, rows - window) :]
        wmax = np.where(used_ch, win.max(axis=0), prev_max)
        wmin = np.where(used_ch, win.min(axis=0), prev_min)
        changed = ((wmax != prev_max) | (wmin != prev_min)).reshape(n, 4).any(axis=1)
        prev_max, prev_min = wmax, wmin

        # Only the rows a packet may recolour are evaluated.
        lo = 0 if rescale or rows <= window else rows - 1
        count = rows - lo
        if rescale:
            visit = np.ones((count, n), bool)
        else:
            visit = np.zeros((count, n), bool)
            if rows <= window:
                visit[:, changed] = True
            visit[-1, :] = True
        visit[:-1, unused] = False

        thr = sep_thr if sep else raw_thr
        vals = in_use[lo:].reshape(count, n, 4).astype(np.float64)
        take = np.ones_like(vals, bool) if not hide else vals > thr.reshape(n, 4)
        span = (wmax - wmin).astype(np.float64).reshape(n, 4)
        f = np.where(span > 0, np.clip((vals - wmin.reshape(n, 4)) / np.where(span > 0, span, 1), 0, 1), 0.0)
        fm = np.where(take, f, -1.0)
        best = fm.max(axis=2)
        w = np.where(best > 0, fm.argmax(axis=2) + 1, np.where(take.any(axis=2), 1, 0)).astype(np.uint8)
        frac = np.maximum(best, 0.0)
        currents = cur_rows[lo:rows]
        blank = (currents >= upper) | (currents < lower) | unused[None, :]
        if hide and scans <= noise_rows:
            blank[:] = True
        w[blank] = 0
        frac[blank] = 0.0
        winners[lo:rows] = np.where(visit, w, winners[lo:rows])
        fractions[lo:rows] = np.where(visit, frac, fractions[lo:rows])

        if scans in checkpoints:
            out.write(struct.pack("<ii", scans, rows))
            out.write(winners[:rows].astype(np.uint8).tobytes())
            out.write(fractions[:rows].astype("<f8").tobytes())
    out.close()


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
