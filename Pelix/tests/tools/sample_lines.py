#!/usr/bin/env python3
# sample_lines.py -- an independent look at the sample files of a run folder, read with struct:
#   sample_lines.py RUN
# For each *.rsd file, as the format's read step says: from version 1.5 the extended header's offset
# (454) must lie inside the file and leave 0 to 3 bytes of padding after its length (458), even
# when there is no extended header (offset 632, length 0); the 632-byte standard header that ends
# the file must count as many 20-byte lines as the file holds before that offset; the checksum (the
# XOR of all words before the last) must hold. Prints one line per bad file, then "files N, bad B, line counts: L1 L2 ..." (the
# distinct counts of the good files, sorted).
import os
import struct
import sys

run = sys.argv[1]
counts = set()
files = bad = 0
for name in sorted(os.listdir(run)):
    if not name.lower().endswith(".rsd"):
        continue
    files += 1
    data = open(os.path.join(run, name), "rb").read()
    why = None
    if len(data) < 632 or len(data) % 4:
        why = "not a whole sample file (%d bytes)" % len(data)
    else:
        header = data[-632:]
        lines = struct.unpack_from("<i", header, 616)[0]
        offset = struct.unpack_from("<I", header, 454)[0]
        length = struct.unpack_from("<I", header, 458)[0]
        version = struct.unpack_from("<f", header, 604)[0]
        if version < 1.5:
            offset = 632  # no extended header
        total = 0
        for (word,) in struct.iter_unpack("<I", data[:-4]):
            total ^= word
        if offset > len(data) or (offset - length - 632) % 2**32 >= 4:
            why = "extended header offset %d and length %d do not fit" % (offset, length)
        elif lines < 0 or lines * 20 + offset != len(data):
            why = "%d lines and offset %d do not make %d bytes" % (lines, offset, len(data))
        elif total != struct.unpack_from("<I", data, len(data) - 4)[0]:
            why = "bad checksum"
        else:
            counts.add(lines)
    if why:
        bad += 1
        print("%s: %s" % (name, why))
print("files %d, bad %d, line counts: %s" % (files, bad, " ".join(str(c) for c in sorted(counts))))
