#!/usr/bin/python3
"""The numpy peer of bench_imag: the whole-image volume and full row over np.memmap of the same gel
file, a round at a time.

usage: imag_peer.py FILE OFFSET WIDTH HEIGHT  (16-bit little-endian samples at OFFSET, row by row)
It answers one line for each line read on standard input, so that its rounds take turns with
bench_imag's:
  round NAME  one round of NAME; answers its CPU time in ms (time.process_time, the work alone)
  sum NAME    the volume its last round of NAME found
NAME is volume (each row summed in 32 bits, then the rows: numpy's fastest fair form of the same
work) or row (quant_peer.py's full row: one contiguous copy, numpy's reductions, float64 dots).
The mapping is made and read whole once before any round, as every contender starts warm.
"""
import os
import sys
import time

import numpy as np

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "blotara"))
from quant_peer import band_row  # noqa: E402  (bench/blotara/quant_peer.py)


def main():
    path, offset, width, height = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
    a = np.memmap(path, dtype="<u2", mode="r", offset=offset, shape=(height, width))
    cols = np.arange(width, dtype=np.float64)
    rows = np.arange(height, dtype=np.float64)
    work = {
        "volume": lambda: int(a.sum(axis=1, dtype=np.uint32).sum(dtype=np.uint64)),
        "row": lambda: band_row(a, 0, 0, cols, rows)[0],
    }
    work["volume"]()
    sums = {}
    for line in sys.stdin:
        word, _, name = line.strip().partition(" ")
        if word == "round" and name in work:
            start = time.process_time()
            sums[name] = work[name]()
            print("%.4f" % ((time.process_time() - start) * 1e3), flush=True)
        elif word == "sum" and name in sums:
            print(sums[name], flush=True)
        else:
            print("error %s" % line.strip(), flush=True)


if __name__ == "__main__":
    main()
