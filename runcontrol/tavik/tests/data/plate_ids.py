#!/usr/bin/env python3
# plate_ids.py -- an independent reader of a run folder's sample files, for the tests:
#   plate_ids.py XHDR_READER_DIR RUN_FOLDER EXTENSION
# prints one line per file with that extension: its name without the extension, the plate ID of
# its standard header (the last 632 bytes, decoded with struct) and the "PLATE ID" of its extended
# header (decoded by the independent extended-header reader); "-" for a value that is missing.
import os
import struct
import sys

sys.path.insert(0, sys.argv[1])
import xhdr_reader  # noqa: E402

folder, extension = sys.argv[2], "." + sys.argv[3].lower().lstrip(".")
for name in sorted(os.listdir(folder)):
    stem, ext = os.path.splitext(name)
    if ext.lower() != extension:
        continue
    data = open(os.path.join(folder, name), "rb").read()
    if len(data) < 632:
        print(stem, "-", "-")
        continue
    hdr = data[-632:]
    standard = hdr[574:596].split(b"\0", 1)[0].decode("latin-1") or "-"
    offset, length = struct.unpack_from("<II", hdr, 454)
    extended = "-"
    if offset and offset <= len(data):
        pairs = []
        try:
            xhdr_reader.read_pairs(data[len(data) - offset:len(data) - offset + length], 0, "", None, pairs)
        except xhdr_reader.Bad:
            pairs = []
        extended = next((text for path, _, text in pairs if path == "PLATE ID"), "-")
    print(stem, standard, extended)
