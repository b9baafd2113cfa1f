#!/usr/bin/python3
"""The Python peer of bench_objects: sorted over the same objects with the orders' keys, a round
at a time.

usage: objects_peer.py FILE  (one object a line: name TAB left top width height)
It answers one line for each line read on standard input, so that its rounds take turns with
bench_objects':
  round STEP  one sort of STEP; answers its CPU time in ms (time.process_time, the work alone)
  order STEP  the names in STEP's order of its last round, tab-separated, on one line
Steps: names, key (first word, integer after it), as the manager's sort by name: the same work.
rows and columns: the orders' own work in numpy, as a numpy user writes it: the centres
(top + height // 2, or left + width // 2) clustered into k = 1, 2, ... ranges while the cost stays
below twice the best (each pass decided per distinct centre, every value against every cluster
in one array), the best k's clusters numbered in turn and each cluster sorted by left (or top).
"""
import sys
import time

import numpy as np


def name_key(name):
    word, _, rest = name.partition(" ")
    return (word, int(rest) if rest.strip().lstrip("-").isdigit() else 0)


def cluster_pass(point_values, values, value_of, counts, k):
    """One pass with k clusters over one-dimensional points, decided per distinct value (every
    point of a value bins, moves and costs alike): each value's target clusters, and the cost."""
    n = point_values.size
    minimum, span = int(values[0]), int(values[-1]) - int(values[0])
    bins = np.zeros(values.size, dtype=np.int64) if span == 0 else np.minimum((values - minimum) * k // span, k - 1)
    bin_count = np.bincount(bins, weights=counts, minlength=k)
    bin_sum = np.bincount(bins, weights=counts * values, minlength=k)
    if bin_count[0] == n:
        centroid = bin_sum[0] / bin_count[0]
        targets = np.zeros((values.size, k), dtype=bool)
        targets[:, 0] = True
        return targets, float(((point_values - centroid) ** 2).sum())
    with np.errstate(invalid="ignore", divide="ignore"):
        centroid = bin_sum / bin_count
        x = values.astype(np.float64)[:, None]
        candidate = (x - centroid[None, :]) ** 2 / (bin_count + 1) * bin_count
        own_members = bin_count[bins]
        own_distance = (values - centroid[bins]) ** 2
        current = np.where((own_members != 1)[:, None], (own_distance / (own_members - 1) * own_members)[:, None],
                           candidate)
        lower = ~(candidate - current >= 0)
    lower[np.arange(values.size), bins] = False
    count = lower.sum(axis=1)
    last = np.where(count > 0, k - 1 - np.argmax(lower[:, ::-1], axis=1), -1)
    stays = (count == 0) | (count == last + 1)
    targets = lower
    targets[np.arange(values.size), bins] |= stays
    next_count = counts @ targets
    next_sum = (counts * values) @ targets
    with np.errstate(invalid="ignore", divide="ignore"):
        next_centroid = next_sum / next_count
    member = targets[value_of]
    cost = float((((point_values[:, None] - next_centroid[None, :]) ** 2) * member).sum(where=member))
    return targets, cost


def cluster_order(centres, within):
    """The numbering order: k = 1, 2, ... clusters while the cost stays below twice the best, the
    best k's clusters numbered in turn, each cluster's points by their second coordinate."""
    point_values = np.asarray(centres, dtype=np.int64)
    n = point_values.size
    values, value_of, counts = np.unique(point_values, return_inverse=True, return_counts=True)
    counts = counts.astype(np.float64)
    _, best = cluster_pass(point_values, values, value_of, counts, 1)
    best_k = 1
    k = 2
    while True:
        _, cost = cluster_pass(point_values, values, value_of, counts, k)
        if cost < best:
            best, best_k = cost, k
        if k >= n or not cost < 2 * best:
            break
        k += 1
    targets, _ = cluster_pass(point_values, values, value_of, counts, best_k)
    member = targets[value_of]
    placed = np.zeros(n, dtype=bool)
    order = []
    for j in range(best_k):
        members = np.flatnonzero(member[:, j] & ~placed)
        placed[members] = True
        order.extend(sorted(members.tolist(), key=lambda i: within[i]))
    order.extend(np.flatnonzero(~placed).tolist())
    return order


def main():
    names, objects = [], []
    with open(sys.argv[1]) as f:
        for line in f:
            if line.strip():
                name, numbers = line.rstrip("\n").split("\t")
                names.append(name)
                objects.append(tuple(int(v) for v in numbers.split()))
    rows = ([o[1] + o[3] // 2 for o in objects], [o[0] for o in objects])
    columns = ([o[0] + o[2] // 2 for o in objects], [o[1] for o in objects])
    steps = {
        "names": lambda: sorted(names, key=name_key),
        "rows": lambda: cluster_order(*rows),
        "columns": lambda: cluster_order(*columns),
    }
    last = {}
    for line in sys.stdin:
        word, _, step = line.strip().partition(" ")
        if word == "round" and step in steps:
            start = time.process_time()
            last[step] = steps[step]()
            print("%.4f" % ((time.process_time() - start) * 1e3), flush=True)
        elif word == "order" and step in last:
            print("\t".join(i if isinstance(i, str) else names[i] for i in last[step]), flush=True)
        else:
            print("error %s" % line.strip(), flush=True)


if __name__ == "__main__":
    main()
