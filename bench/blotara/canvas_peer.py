#!/usr/bin/python3
"""The numpy peer of bench_canvas: the canvas picture of the same two-channel gel, a round at a time.

usage: canvas_peer.py RAW  (width, height as two uint32, then both channels' uint16 rows; then
each channel's 65536-entry uint32 table)
It answers one line for each line read on standard input, so that its rounds take turns with
bench_canvas':
  round NUM DEN  one picture at zoom NUM/DEN; answers its CPU time in ms (time.process_time, the
                 work alone)
The picture is what the canvas shows of the image: one 65536-entry table per channel that folds
range, curve and palette into one look-up, the two channels ORed. Its fastest fair form: np.take
of the shown samples (every DEN-th one below 1/1) into buffers kept between repaints, as the canvas
keeps its picture, the second channel ORed in place, and at NUM/1 one enlargement of the looked-up
samples by broadcasting.
"""
import sys
import time

import numpy as np

VIEW_W, VIEW_H = 1280, 1024


def main():
    dims = np.fromfile(sys.argv[1], dtype=np.uint32, count=2)
    width, height = int(dims[0]), int(dims[1])
    count = width * height
    samples = np.fromfile(sys.argv[1], dtype=np.uint16, offset=8, count=2 * count)
    channels = [samples[:count].reshape(height, width), samples[count:].reshape(height, width)]
    tables = np.fromfile(sys.argv[1], dtype=np.uint32, offset=8 + 4 * count).reshape(2, 65536)

    buffers = {}

    def paint(num, den):
        # The picture and a scratch row block are kept between repaints, as the canvas keeps its
        # picture: a repaint allocates nothing.
        if num <= den:
            shown = [c[:VIEW_H * den:den, :VIEW_W * den:den] for c in channels]
        else:
            shown = [c[:(VIEW_H + num - 1) // num, :(VIEW_W + num - 1) // num] for c in channels]
        if (num, den) not in buffers:
            buffers[(num, den)] = (np.empty(shown[0].shape, np.uint32), np.empty(shown[0].shape, np.uint32),
                                   np.empty((VIEW_H, VIEW_W), np.uint32))
        out, scratch, picture = buffers[(num, den)]
        np.take(tables[0], shown[0], out=out)
        np.take(tables[1], shown[1], out=scratch)
        np.bitwise_or(out, scratch, out=out)
        if num <= den:
            return out
        h, w = out.shape
        enlarged = np.broadcast_to(out[:, None, :, None], (h, num, w, num)).reshape(h * num, w * num)
        np.copyto(picture, enlarged[:VIEW_H, :VIEW_W])
        return picture

    for line in sys.stdin:
        fields = line.split()
        if len(fields) == 3 and fields[0] == "round":
            start = time.process_time()
            paint(int(fields[1]), int(fields[2]))
            print("%.4f" % ((time.process_time() - start) * 1e3), flush=True)
        else:
            print("error %s" % line.strip(), flush=True)


if __name__ == "__main__":
    main()
