#!/usr/bin/python3
"""Synthetic gels of known truth, quantified by quantify_gel and checked with numpy.

Each gel (seeded numpy generator, 1024 x 1024) holds 12 Gaussian spots of known volume (2 to 10
million) on a flat background of 400 or on a sloped one, with or without Poisson noise; variants
store 8 bits, square roots (FileTag 2) or carry ScalePixel 3/2. Rectangles and ellipses are drawn
around the spots. The driver's export table is read with csv and every value is compared with the
engine's formulas applied by numpy to the same pixels; on the flat gels the local backgrounds must
also find the true volumes within 1 % and the histogram peak the true background.

The "edges" variant is a 1000 x 2000 gel with a bright last column and row, measured with rectangles
on and past every side of the image: their areas, sums, local backgrounds and volumes are plain
numpy sums over the half-open pixel rectangle and the outline pixels that lie inside the image.

usage: check_gel_quant.py QUANTIFY_GEL WORKDIR [VARIANT]
"""
import csv
import math
import os
import subprocess
import sys

import numpy as np
import tifffile

SIZE = 1024
BACKGROUND = 400.0


def make_spots(rng):
    spots = []
    for i in range(12):
        row, col = divmod(i, 4)
        cx = 128 + col * 256 + rng.integers(-20, 21)
        cy = 170 + row * 340 + rng.integers(-20, 21)
        sigma = float(rng.uniform(5.0, 8.0))
        volume = float(rng.uniform(2e6, 10e6))
        spots.append((int(cx), int(cy), sigma, volume))
    return spots


def intensity(spots, sloped):
    y, x = np.mgrid[0:SIZE, 0:SIZE].astype(np.float64)
    image = np.full((SIZE, SIZE), BACKGROUND)
    if sloped:
        image += 0.2 * x + 0.1 * y
    for cx, cy, sigma, volume in spots:
        amplitude = volume / (2 * math.pi * sigma * sigma)
        image += amplitude * np.exp(-((x + 0.5 - cx - 0.5) ** 2 + (y + 0.5 - cy - 0.5) ** 2) / (2 * sigma * sigma))
    return image


def outlines(spots):
    """A rectangle and an ellipse polygon 4 sigma around every spot."""
    objects = []
    for n, (cx, cy, sigma, _) in enumerate(spots):
        r = int(math.ceil(4 * sigma))
        objects.append(("R%d" % n, [(cx - r, cy - r), (cx + r + 1, cy - r), (cx + r + 1, cy + r + 1), (cx - r, cy + r + 1)]))
        pts = []
        for k in range(48):
            a = 2 * math.pi * k / 48
            p = (int(round(cx + 0.5 + (r + 1) * math.cos(a))), int(round(cy + 0.5 + (r + 1) * math.sin(a))))
            if not pts or pts[-1] != p:
                pts.append(p)
        if pts[0] == pts[-1]:
            pts.pop()
        objects.append(("E%d" % n, pts))
    return objects


# ---- the engine's formulas, applied with numpy ----

def nearest(z):
    return int(z + 0.5) if z >= 0 else -int(-z + 0.5)


def outline_chain(vertices):
    chain = [vertices[0]]
    for (x0, y0), (x1, y1) in zip(vertices, vertices[1:] + vertices[:1]):
        dx, dy = abs(x1 - x0), abs(y1 - y0)
        xmajor = dx > dy
        steps = max(dx, dy)
        a0, a1, b0, b1 = (x0, x1, y0, y1) if xmajor else (y0, y1, x0, x1)
        slope = abs(b1 - b0) / steps if steps else 0.0
        if b1 < b0:
            slope = -slope
        direction = -1.0 if a1 < a0 else 1.0
        for i in range(steps):
            major = a0 + nearest(i * direction)
            minor = nearest(b0 + i * slope)
            p = (major, minor) if xmajor else (minor, major)
            if p != chain[-1]:
                chain.append(p)
    return chain


def covered(polygon, width, height):
    """Even-odd: pixel centres inside; a centre on a crossing belongs to the run on its right."""
    mask = np.zeros((height, width), dtype=bool)
    xs = np.array([p[0] for p in polygon], dtype=np.float64)
    ys = np.array([p[1] for p in polygon], dtype=np.float64)
    xe, ye = np.roll(xs, -1), np.roll(ys, -1)
    for y in range(int(ys.min()), int(ys.max())):
        yc = y + 0.5
        hit = (ys < yc) != (ye < yc)
        cross = np.sort(xs[hit] + (yc - ys[hit]) * (xe[hit] - xs[hit]) / (ye[hit] - ys[hit]))
        for left, right in zip(cross[0::2], cross[1::2]):
            l, r = int(math.ceil(left - 0.5)), int(math.ceil(right - 0.5))
            l, r = max(l, 0), min(r, width)
            if 0 <= y < height and r > l:
                mask[y, l:r] = True
    return mask


def expected(stored, scale, root, name, vertices, method):
    height, width = stored.shape
    xs = [p[0] for p in vertices]
    ys = [p[1] for p in vertices]
    left, top, right, bottom = min(xs), min(ys), max(xs), max(ys)
    x0, y0 = left, top
    window = stored[y0:y0 + bottom - top + 1, x0:x0 + right - left + 1].astype(np.int64)
    local = [(x - x0, y - y0) for x, y in vertices]
    chain = outline_chain(local)
    mask = covered(chain, window.shape[1], window.shape[0])
    values = window[mask]
    raw = values * values if root else values
    area = int(mask.sum())
    n = area
    raw_sum = float(raw.sum())
    average = raw_sum / n
    std = math.sqrt(float(((raw - average) ** 2).sum()) / n) * scale
    # Extremes in the order the engine meets them: rows from the bottom, columns rising.
    order_rows, order_cols = np.nonzero(mask[::-1, :])
    order_rows = mask.shape[0] - 1 - order_rows
    ordered = window[order_rows, order_cols]
    imax, imin = int(np.argmax(ordered)), int(np.argmin(ordered))
    sorted_values = np.sort(values)
    median_stored = int(sorted_values[(area + 1) // 2 - 1])

    def inten(v):
        return float(v) * float(v) * scale if root else float(v) * scale

    weights = np.maximum(raw.astype(np.float64) * scale, 1e-9)
    rr, cc = np.nonzero(mask)
    cx = float((cc * weights).sum() / weights.sum()) + x0
    cy = float((rr * weights).sum() / weights.sum()) + y0
    perimeter = sum(math.hypot(b[0] - a[0], b[1] - a[1]) for a, b in zip(chain, chain[1:] + chain[:1]))

    if method == 0:
        background, bg_type = 0.0, "None"
    elif method == 1:
        strip = stored[:, x0:x0 + right - left]
        counts = np.bincount(strip.ravel(), minlength=65536 if stored.dtype == np.uint16 else 256)
        top_value = len(counts) - 3
        while top_value > 0 and counts[top_value] == 0:
            top_value -= 1
        below = counts[:top_value]
        peak = int(np.argmax(below)) if below.size and below.max() > 0 else -2
        peak = max(peak, 0)
        background, bg_type = float(peak * peak if root else peak), "HistPeak"
        if background == 0 and root:
            background = 0.0005
    else:
        line = np.array([window[y, x] for x, y in chain], dtype=np.int64)
        line = line * line if root else line
        if method == 4:
            background, bg_type = float(np.sort(line)[len(line) // 2]), "LocalMedian"
            if background == 0 and root:
                background = 0.0005
        else:
            background, bg_type = float(int(float(line.sum()) / len(line))), "LocalAvg"
    if method == 0:
        volume, above_sum, above_n, bg_value = raw_sum * scale, raw_sum * scale, area, 0.0
    else:
        above = raw > math.trunc(background)
        above_sum, above_n = float(raw[above].sum()) * scale, int(above.sum())
        volume = (raw_sum - area * background) * scale
        bg_value = background * scale
    rows = np.nonzero(mask.any(axis=1))[0]
    cols = np.nonzero(mask.any(axis=0))[0]
    min_x = max(0, min(p[0] for p in chain))
    min_y = max(0, min(p[1] for p in chain))
    b_left = x0 + min(min_x, int(cols.min()))
    b_top = y0 + min(min_y, int(rows.min()))
    b_right = x0 + max(max(p[0] for p in chain) - min(p[0] for p in chain), int(cols.max()) + 1)
    b_bottom = y0 + int(rows.max()) + 1
    return {
        "Volume": volume, "Bg. Value": bg_value, "Bg. Type": bg_type, "Average": average * scale,
        "Std. Dev.": std, "Sum": raw_sum * scale, "Median": inten(median_stored), "Area": area,
        "Max. Int.": inten(ordered[imax]), "Max. X": x0 + int(order_cols[imax]), "Max. Y": y0 + int(order_rows[imax]),
        "Min. Int.": inten(ordered[imin]), "Min. X": x0 + int(order_cols[imin]), "Min. Y": y0 + int(order_rows[imin]),
        "CentroidX": cx, "CentroidY": cy, "Perimeter": int(perimeter + 0.5),
        "Width": b_right - b_left, "Height": b_bottom - b_top,
        "SumAboveBG": above_sum, "PixelsAboveBG": above_n,
    }


# Printed decimals of each numeric export column.
DECIMALS = {"Volume": 2, "Bg. Value": 3, "Average": 3, "Std. Dev.": 3, "Sum": 2, "Median": 2, "Max. Int.": 2,
            "Min. Int.": 2, "CentroidX": 0, "CentroidY": 0, "SumAboveBG": 2}


def close(got, want, decimals):
    tolerance = 0.5 * 10 ** -decimals + 1e-9 * abs(want) + 1e-9
    if decimals == 0:
        tolerance = 0.5 + 1e-6 * abs(want)  # a centroid's last digit may round either way
    return abs(got - want) <= tolerance


def write_gel(path, stored, scale_num, scale_den, file_tag):
    extratags = [(33445, "I", 1, file_tag, True), (33446, "2I", 1, (scale_num, scale_den), True)]
    tifffile.imwrite(path, stored, photometric="minisblack", extratags=extratags, rowsperstrip=stored.shape[0])


# name, left, top, right, bottom
EDGE_RECTANGLES = [
    ("inside", 500, 500, 560, 580),
    ("right", 940, 100, 1000, 180),
    ("bottom", 200, 1950, 300, 2000),
    ("corner", 900, 1900, 1000, 2000),
    ("left", 0, 300, 50, 400),
    ("top", 400, 0, 480, 40),
    ("past_right", 950, 700, 1010, 760),
    ("past_bottom", 100, 1980, 160, 2030),
    ("whole", 0, 0, 1000, 2000),
]


def check_edges(driver, work):
    width, height = 1000, 2000
    rng = np.random.default_rng(95)
    stored = rng.integers(900, 1400, size=(height, width)).astype(np.uint16)
    stored[:, -1] = 5000
    stored[-1, :] = 6000
    gel = os.path.join(work, "edges.gel")
    write_gel(gel, stored, 1, 1, 0)
    outline_path = os.path.join(work, "outlines_edges.txt")
    with open(outline_path, "w") as f:
        for name, l, t, r, b in EDGE_RECTANGLES:
            f.write("%s %d %d %d %d %d %d %d %d\n" % (name, l, t, r, t, r, b, l, b))
    values = stored.astype(np.int64)
    failures = 0
    for method in (0, 4, 5):
        out = os.path.join(work, "edges_%d.txt" % method)
        subprocess.run([driver, gel, outline_path, str(method), out], check=True)
        with open(out, newline="") as f:
            table = list(csv.reader(f, delimiter="\t"))
        header, rows = table[0], table[1:]
        if len(rows) != len(EDGE_RECTANGLES):
            print("edges method %d: %d rows" % (method, len(rows)))
            failures += 1
            continue
        for (name, l, t, r, b), row in zip(EDGE_RECTANGLES, rows):
            inside = values[max(t, 0):min(b, height), max(l, 0):min(r, width)]
            area, total = int(inside.size), int(inside.sum())
            # The outline runs through the rectangle's corner points: every point of its four sides.
            cr, cb = min(r, width), min(b, height)
            ring = {(x, y) for x in range(l, cr + 1) for y in (t, cb)} | {(x, y) for y in range(t, cb + 1) for x in (l, cr)}
            line = np.array(sorted(values[y, x] for x, y in ring if x < width and y < height), dtype=np.int64)
            background = {0: 0, 4: int(line[len(line) // 2]), 5: int(line.sum() // len(line))}[method]
            want = {"Area": area, "Sum": float(total), "Bg. Value": float(background),
                    "Volume": float(total - area * background)}
            for column, w in want.items():
                got = row[header.index(column)]
                ok = int(got) == w if column == "Area" else abs(float(got) - w) <= 0.005 + 1e-12 * abs(w)
                if not ok:
                    failures += 1
                    print("edges method %d %s %s: got %s, numpy %r" % (method, name, column, got, w))
    print("checked edges x 3 methods x %d rectangles, %d mismatches" % (len(EDGE_RECTANGLES), failures))
    return 1 if failures else 0


def main():
    driver, work = sys.argv[1], sys.argv[2]
    only = sys.argv[3] if len(sys.argv) > 3 else None
    os.makedirs(work, exist_ok=True)
    if only == "edges":
        return check_edges(driver, work)
    spots = make_spots(np.random.default_rng(20260203))
    objects = outlines(spots)
    outline_path = os.path.join(work, "outlines_%s.txt" % (only or "all"))
    with open(outline_path, "w") as f:
        for name, pts in objects:
            f.write(name + " " + " ".join("%d %d" % p for p in pts) + "\n")

    flat = intensity(spots, False)
    # Stored values are made only for the variant that is checked.
    variants = [
        # name, stored values, scale numerator, denominator, FileTag, truth checks
        ("flat", lambda: np.rint(flat).astype(np.uint16), 1, 1, 0, "exact"),
        ("flat_noise", lambda: np.clip(np.random.default_rng(7).poisson(flat), 0, 65535).astype(np.uint16), 1, 1, 0,
         "noise"),
        ("sloped_noise",
         lambda: np.clip(np.random.default_rng(11).poisson(intensity(spots, True)), 0, 65535).astype(np.uint16),
         1, 1, 0, None),
        ("eight_bit", lambda: np.clip(np.rint(flat / 100), 0, 255).astype(np.uint8), 1, 1, 0, None),
        ("square_root", lambda: np.rint(np.sqrt(flat)).astype(np.uint16), 1, 1, 2, None),
        ("scale_3_2", lambda: np.rint(flat / 1.5).astype(np.uint16), 3, 2, 0, None),
    ]
    failures = 0
    for variant, make, num, den, tag, truth in variants:
        if only and variant != only:
            continue
        stored = make()
        gel = os.path.join(work, variant + ".gel")
        write_gel(gel, stored, num, den, tag)
        scale = num / den
        for method in (0, 1, 4, 5):
            out = os.path.join(work, "%s_%d.txt" % (variant, method))
            subprocess.run([driver, gel, outline_path, str(method), out], check=True)
            with open(out, newline="") as f:
                table = list(csv.reader(f, delimiter="\t"))
            header, rows = table[0], table[1:]
            if len(rows) != len(objects) or len(header) != 25 or header[-1] != "":
                print("%s method %d: %d rows, %d header fields" % (variant, method, len(rows), len(header)))
                failures += 1
                continue
            for (name, pts), row in zip(objects, rows):
                want = expected(stored, scale, tag == 2, name, pts, method)
                for column, value in zip(header, row):
                    if column not in want:
                        continue
                    w = want[column]
                    if isinstance(w, str):
                        ok = value == w
                    elif column in DECIMALS:
                        ok = close(float(value), w, DECIMALS[column])
                    else:
                        ok = int(value) == w
                    if not ok:
                        failures += 1
                        print("%s method %d %s %s: got %r, numpy %r" % (variant, method, name, column, value, w))
                spot = spots[int(name[1:])]
                volume = float(row[header.index("Volume")])
                if truth and method in (4, 5) and abs(volume - spot[3]) > 0.01 * spot[3]:
                    failures += 1
                    print("%s method %d %s: volume %.0f, truth %.0f" % (variant, method, name, volume, spot[3]))
                if truth and method == 1:
                    peak = float(row[header.index("Bg. Value")])
                    if (truth == "exact" and peak != BACKGROUND) or abs(peak - BACKGROUND) > 10:
                        failures += 1
                        print("%s %s: histogram peak %.1f" % (variant, name, peak))
    print("checked %s x 4 methods x %d objects, %d mismatches" % (only or "every variant", len(objects), failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
