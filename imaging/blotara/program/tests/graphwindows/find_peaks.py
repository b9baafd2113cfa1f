# find_peaks.py -- independent check of integrated peaks: reads a profile ("y" lines), the peaks
# the program reported ("peak start end apex base_at_start base_at_end area" lines) and its base
# points ("base index value" lines), prints the apexes scipy finds and numpy's area over each
# reported span above the baseline: the straight line between the base points around each sample,
# or between the peak's two baseline values when no base points are given.
import sys

import numpy as np
from scipy.signal import find_peaks

y = []
peaks = []
base_points = []
with open(sys.argv[1]) as source:
    for line in source:
        fields = line.split()
        if fields[0] == "y":
            y.append(float(fields[1]))
        elif fields[0] == "peak":
            peaks.append([float(v) for v in fields[1:]])
        elif fields[0] == "base":
            base_points.append((float(fields[1]), float(fields[2])))
y = np.array(y)
apexes, _ = find_peaks(y, prominence=0.2 * (y.max() - y.min()))
print("apexes", " ".join(str(int(a)) for a in apexes))
for start, end, _apex, base_start, base_end, _area in peaks:
    start, end = int(start), int(end)
    i = np.arange(start, end)
    if base_points:
        base = np.interp(i, [p[0] for p in base_points], [p[1] for p in base_points])
    else:
        base = base_start + (base_end - base_start) * (i - start) / max(end - start, 1)
    print("area", repr(float(np.clip(y[start:end] - base, 0, None).sum())))
