"""A synthetic 16-bit gel and the check of a line profile's text export against it.

make PATH WIDTH HEIGHT    writes the gel, little-endian unsigned 16-bit rows
check PATH WIDTH HEIGHT EXPORT
    every "Raw Data" line of the export (number, x, y, mm, value) must hold the gel's value at
    (x, y); prints the number of lines checked
"""
import numpy as np

import gel_file


def make(width, height):
    y, x = np.mgrid[0:height, 0:width].astype(np.float64)
    gel = 800 + 3 * x + 2 * y
    for lane_x in (15, 40):
        for band_y, peak in ((20, 30000), (45, 52000)):
            gel += peak * np.exp(-((x - lane_x) ** 2 / 30 + (y - band_y) ** 2 / 8))
    return gel


def check(gel, export):
    lines = open(export).read().split("\n")
    start = lines.index("Pixel\t X\t Y\t mm\t rfu(Z)") + 1
    checked = 0
    for number, line in enumerate(lines[start:], 1):
        if not line:
            break
        fields = line.split("\t")
        assert int(fields[0]) == number, line
        x, y, value = int(fields[1]), int(fields[2]), float(fields[4])
        assert abs(value - float(gel[y, x])) < 5e-4, (line, int(gel[y, x]))
        checked += 1
    print(checked)


if __name__ == "__main__":
    gel_file.run(make, {"check": check})
