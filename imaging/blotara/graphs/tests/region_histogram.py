"""A synthetic 16-bit image and numpy's histogram of a rectangle of it.

make PATH WIDTH HEIGHT                      writes the image, little-endian unsigned 16-bit rows
count PATH WIDTH HEIGHT LEFT TOP RIGHT BOTTOM
    prints "value count" for every value from the lowest to the highest inside columns
    LEFT..RIGHT-1 and rows TOP..BOTTOM-1, counted by np.bincount
"""
import numpy as np

import gel_file


def make(width, height):
    rng = np.random.default_rng(69)
    y, x = np.mgrid[0:height, 0:width]
    image = 2000 + 3 * x + rng.binomial(40, 0.5, size=(height, width))
    image[height // 2, width // 2] = 2400  # a lone value far above the rest: a gap of zeros
    return image


def count(image, left, top, right, bottom):
    left, top, right, bottom = int(left), int(top), int(right), int(bottom)
    region = image[top:bottom, left:right].ravel()
    counts = np.bincount(region)
    for value in range(int(region.min()), int(region.max()) + 1):
        print(value, counts[value])


if __name__ == "__main__":
    gel_file.run(make, {"count": count})
