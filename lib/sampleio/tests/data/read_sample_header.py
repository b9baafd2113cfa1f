#!/usr/bin/env python3
# read_sample_header.py -- an independent reader of a sample file's standard header, for the tests:
# prints "name value" lines decoded with struct from the last 632 bytes, and the recomputed checksum.
import struct
import sys

FIELDS = [  # name, offset, struct format (little-endian) or text width
    ("sampleName", 0, 24), ("operator", 24, 30), ("runVoltage", 54, "<f"), ("runTime", 58, "<f"),
    ("laserMode", 74, "<i"), ("pmtVoltage2", 82, "<f"), ("beamSplitterB", 116, 30), ("filter4", 236, 30),
    ("lowPressureTime", 278, "<f"), ("matrix01", 298, "<f"), ("matrix33", 354, "<f"), ("baseOrder4", 388, 10),
    ("instrumentId", 398, 52), ("magic", 450, 4), ("extOffset", 454, "<I"), ("extLength", 458, "<I"),
    ("secondLowPressureTime", 470, "<f"), ("buildNumber", 486, 10), ("numColumns", 496, "<i"),
    ("intervalTime", 508, "<h"), ("pmtVoltage4", 514, "<f"), ("numCapillaries", 518, "<H"), ("runId", 568, 6),
    ("plateId", 574, 22), ("raw", 596, "<i"), ("version", 604, "<f"), ("runStartTime", 608, "<I"),
    ("numLines", 616, "<i"), ("scanRate", 620, "<i"), ("fileType", 624, "<B"), ("numCapillariesPre30", 625, "<B"),
    ("capUsage", 626, "<B"), ("checksum", 628, "<I"),
]

data = open(sys.argv[1], "rb").read()
hdr = data[-632:]
for name, off, fmt in FIELDS:
    if isinstance(fmt, int):
        value = hdr[off:off + fmt].split(b"\0", 1)[0].decode("latin-1")
    else:
        value = struct.unpack_from(fmt, hdr, off)[0]
        if isinstance(value, float):
            value = repr(value)
    print(name, value)
words = struct.unpack("<%dI" % (len(data) // 4), data)
x = 0
for w in words[:-1]:
    x ^= w
print("computedChecksum", x)
ext_off, ext_len = struct.unpack_from("<II", hdr, 454)
print("extBytes", data[len(data) - ext_off:len(data) - ext_off + ext_len].hex() if ext_off else "")
