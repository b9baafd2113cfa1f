#!/usr/bin/python3
"""The Python peer of bench_objects: sorted over the same objects with the orders' keys, a round
at a time.

usage: objects_peer.py FILE  (one object a line: name TAB left top width height)
It answers one line for each line read on standard input, so that its rounds take turns with
bench_objects':
  round STEP  one sort of STEP; answers its CPU time in ms (time.process_time, the work alone)
Steps: names, key (first word, integer after it), as the manager's sort by name: the same work.
rows: key (top + height // 2, left); columns: key (left + width // 2, top). On a clean grid these
give the numbering the row and column orders find, but the orders find it by clustering the
centres, more work than a key sort: those two figures are not the same work.
"""
import sys
import time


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
    steps = {
        "names": lambda: sorted(names, key=name_key),
        "rows": lambda: sorted(objects, key=lambda o: (o[1] + o[3] // 2, o[0])),
        "columns": lambda: sorted(objects, key=lambda o: (o[0] + o[2] // 2, o[1])),
    }
    for line in sys.stdin:
        word, _, step = line.strip().partition(" ")
        if word == "round" and step in steps:
            start = time.process_time()
            steps[step]()
            print("%.4f" % ((time.process_time() - start) * 1e3), flush=True)
        else:
            print("error %s" % line.strip(), flush=True)


if __name__ == "__main__":
    main()
