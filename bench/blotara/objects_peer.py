#!/usr/bin/python3
"""The Python peer of bench_objects: sorted over the same objects with the orders' keys.

usage: objects_peer.py FILE  (one object a line: name TAB left top width height)
Names: key (first word, integer after it), as the manager's sort by name.
Rows: key (top + height // 2, left); columns: key (left + width // 2, top). On a clean grid these
give the numbering the row and column orders find by clustering. Prints "names MS", "rows MS" and "columns MS"
(the best of five runs).
"""
import sys
import time


def best_of(objects, key):
    times = []
    for _ in range(5):
        start = time.perf_counter()
        sorted(objects, key=key)
        times.append((time.perf_counter() - start) * 1000)
    return min(times)


def name_key(name):
    word, _, rest = name.partition(" ")
    return (word, int(rest) if rest.strip().lstrip("-").isdigit() else 0)


def main():
    names, objects = [], []
    with open(sys.argv[1]) as f:
        for line in f:
            if line.strip():
                name, numbers = line.rstrip("\n").split("\t")
                names.append(name)
                objects.append(tuple(int(v) for v in numbers.split()))
    print("names %.3f" % best_of(names, name_key))
    print("rows %.3f" % best_of(objects, lambda o: (o[1] + o[3] // 2, o[0])))
    print("columns %.3f" % best_of(objects, lambda o: (o[0] + o[2] // 2, o[1])))


if __name__ == "__main__":
    main()
