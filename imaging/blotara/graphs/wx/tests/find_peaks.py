# find_peaks.py -- independent check of integrated peaks: reads a profile ("y" lines) and the peaks
# the program reported ("peak start end apex base_at_start base_at_end area" lines), prints the
# apexes scipy finds and numpy's area over each reported span above its straight baseline.
import sys

import numpy as np
from scipy.signal import find_peaks

y = []
peaks = []
with open(sys.argv[1]) as source:
    for line in source:
        fields = line.split()
        if fields[0] == "y":
            y.append(float(fields[1]))
        elif fields[0] == "peak":
            peaks.append([float(v) for v in fields[1:]])
y = np.array(y)
apexes, _ = find_peaks(y, prominence=0.2 * (y.max() - y.min()))
print("apexes", " ".join(str(int(a)) for a in apexes))
for start, end, _apex, base_start, base_end, _area in peaks:
    start, end = int(start), int(end)
    i = np.arange(start, end)
    base = base_start + (base_end - base_start) * (i - start) / max(end - start, 1)
    print("area", repr(float(np.clip(y[start:end] - base, 0, None).sum())))
