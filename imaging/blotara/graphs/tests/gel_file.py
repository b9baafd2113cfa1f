"""The synthetic gels of the graph tests: little-endian unsigned 16-bit rows, written and read by
numpy, and the command line every gel script takes.

A script gives the gel's values and its checks; run() reads

    make PATH WIDTH HEIGHT          writes the gel
    COMMAND PATH WIDTH HEIGHT ...   reads the gel back and calls the check named COMMAND with it
                                    and the remaining words
"""
import sys

import numpy as np


def write(path, gel):
    np.clip(gel, 0, 65535).astype("<u2").tofile(path)


def read(path, width, height):
    return np.fromfile(path, dtype="<u2").reshape(height, width)


def run(make, checks, argv=None):
    """make(width, height) returns the gel's values; checks maps a command to check(gel, *words)."""
    command, path, width, height, *words = argv if argv is not None else sys.argv[1:]
    width, height = int(width), int(height)
    if command == "make":
        write(path, make(width, height))
    else:
        checks[command](read(path, width, height), *words)
