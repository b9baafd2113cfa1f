#!/usr/bin/env python3
"""Reads the host status record out of the status database's mapping, field by field with
struct, as a monitoring program would, and prints one "name value" line per field."""
import os
import struct
import sys

folder = os.path.join(sys.argv[1], "named")
names = [n for n in os.listdir(folder) if n.startswith("map.") and n.endswith("PelixStatusDB")]
if len(names) != 1:
    sys.exit("no single status database in %s: %s" % (folder, names))
with open(os.path.join(folder, names[0]), "rb") as f:
    data = f.read(884)


def u32(at):
    return struct.unpack_from("<I", data, at)[0]


def host16(at):
    return struct.unpack_from("<H", data, at)[0]


def big16(at):
    return struct.unpack_from(">H", data, at)[0]


def text(at, size):
    return data[at:at + size].split(b"\0")[0].decode("latin-1")


print("instrument_line", text(0, 60))
print("host_line", text(60, 128))
print("error_node", u32(328))
print("error_code", hex(u32(332)))
print("autofocus_text", repr(text(188, 128)))
print("autofocus_running", u32(340))
# MultiCast keeps 14 bytes of the last packet it showed, from the packet's method byte on: the
# capillary count that follows it is set only once a scan packet has gone through MultiCast.
print("shown_caps", host16(855))
print("last_state", u32(608))
print("file_state", u32(612))
print("instrument_state", u32(616))
print("instrument_id", text(620, 11))
print("type_char", chr(data[622]))
print("scsi_target", u32(632))
print("scsi_port", u32(636))
print("nodes", " ".join("%02x" % b for b in data[644:653]))
print("adaq_error", hex(host16(663)))
print("ephv_error", hex(host16(729)))
print("tmpr_error", hex(host16(836)))
print("tmpr_setting", big16(838))
print("intc_pressure", data[788])
