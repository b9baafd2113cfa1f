#!/usr/bin/env python3
# sample_tail.py -- an independent reader of a sample file's end, for the tests: decodes the
# extended-header offset and length and the checksum of the last 632 bytes with struct, recomputes
# the checksum, and prints "name value" lines.
import struct
import sys

data = open(sys.argv[1], "rb").read()
hdr = data[-632:]
offset, length = struct.unpack_from("<II", hdr, 454)
(checksum,) = struct.unpack_from("<I", hdr, 628)
x = 0
for (w,) in struct.iter_unpack("<I", data[:len(data) - 4]):
    x ^= w
print("size", len(data))
print("magic", hdr[450:454].decode("latin-1"))
print("offset", offset)
print("length", length)
print("scanBytes", len(data) - offset)
print("checksumOk", int(checksum == x and len(data) % 4 == 0))
ext = data[len(data) - offset:len(data) - offset + length]
print("endMarkerAt", ext.rfind(b"\xfc"))
print("padding", ext[ext.rfind(b"\xfc") + 1:].hex() or "-")
