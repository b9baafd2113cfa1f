"""A synthetic 16-bit image and numpy's histogram of a rectangle of it.

make PATH WIDTH HEIGHT                      writes the image, little-endian unsigned 16-bit rows
count PATH WIDTH HEIGHT LEFT TOP RIGHT BOTTOM
    prints "value count" for every value from the lowest to the highest inside columns
    LEFT..RIGHT-1 and rows TOP..BOTTOM-1, counted by np.bincount
"""
import sys

import numpy as np


def make(path, width, height):
    rng = np.random.default_rng(69)
    y, x = np.mgrid[0:height, 0:width]
    image = 2000 + 3 * x + rng.binomial(40, 0.5, size=(height, width))
    image[height // 2, width // 2] = 2400  # a lone value far above the rest: a gap of zeros
    image.astype("<u2").tofile(path)


def count(path, width, height, left, top, right, bottom):
    image = np.fromfile(path, dtype="<u2").reshape(height, width)
    region = image[top:bottom, left:right].ravel()
    counts = np.bincount(region)
    for value in range(int(region.min()), int(region.max()) + 1):
        print(value, counts[value])


if __name__ == "__main__":
    command, path, width, height = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
    if command == "make":
        make(path, width, height)
    else:
        count(path, width, height, *map(int, sys.argv[5:9]))
