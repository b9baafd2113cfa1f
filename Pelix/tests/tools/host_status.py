#!/usr/bin/env python3
"""Reads the host status record out of the status database's mapping, field by field with
struct, as a monitoring program would, and prints one "name value" line per field.

With --until "NAME VALUE" [--timeout SECONDS] it reads the record again and again, in this one
process, until that line shows (status 0) or the time is up (status 1). Every record written since
it started is read from the database's ring of the last 256, by the version count beside the record:
a state that lasts a moment is seen even when this process is not scheduled for a while on a loaded
machine. With --ready FILE it makes FILE once it has read the version it counts from, so that a
caller can wait for that before it sets off the state."""
import os
import struct
import sys
import time


RECORD = 884
VERSION_AT = RECORD
RING_AT = 1024 + 29024 + 96 * 632 + 96 * 256
RING_SIZE = 256


def read_database(folder):
    names = [n for n in os.listdir(folder) if n.startswith("map.") and n.endswith("PelixStatusDB")] \
        if os.path.isdir(folder) else []
    if len(names) != 1:
        return None, "no single status database in %s: %s" % (folder, names)
    with open(os.path.join(folder, names[0]), "rb") as f:
        data = f.read()
    return (data, None) if len(data) >= RING_AT + RING_SIZE * RECORD else (None, "the status database is short")


def read_record(folder):
    data, why = read_database(folder)
    return (data[:RECORD], None) if data is not None else (None, why)


def records_since(data, seen):
    """The records after version `seen` that the ring still holds, oldest first, and the latest
    version."""
    latest = struct.unpack_from("<Q", data, VERSION_AT)[0]
    first = max(seen + 1, latest - RING_SIZE + 1, 1)
    slots = [data[RING_AT + (v % RING_SIZE) * RECORD:][:RECORD] for v in range(first, latest + 1)]
    return slots, latest


def fields(data):
    lines = []

    def line(*parts):
        lines.append(" ".join(str(p) for p in parts))

    def u32(at):
        return struct.unpack_from("<I", data, at)[0]

    def host16(at):
        return struct.unpack_from("<H", data, at)[0]

    def big16(at):
        return struct.unpack_from(">H", data, at)[0]

    def text(at, size):
        return data[at:at + size].split(b"\0")[0].decode("latin-1")

    line("instrument_line", text(0, 60))
    line("host_line", text(60, 128))
    line("error_node", u32(328))
    line("error_code", hex(u32(332)))
    line("autofocus_text", repr(text(188, 128)))
    line("autofocus_running", u32(340))
    # MultiCast keeps 14 bytes of the last packet it showed, from the packet's method byte on: the
    # capillary count that follows it is set only once a scan packet has gone through MultiCast.
    line("shown_caps", host16(855))
    line("last_state", u32(608))
    line("file_state", u32(612))
    line("instrument_state", u32(616))
    line("instrument_id", text(620, 11))
    line("type_char", chr(data[622]))
    line("scsi_target", u32(632))
    line("scsi_port", u32(636))
    line("nodes", " ".join("%02x" % b for b in data[644:653]))
    line("adaq_error", hex(host16(663)))
    line("ephv_error", hex(host16(729)))
    line("tmpr_error", hex(host16(836)))
    line("tmpr_setting", big16(838))
    line("intc_pressure", data[788])
    return lines


def main(args):
    until = None
    ready = None
    timeout = 120.0
    while args and args[0].startswith("--"):
        if args[0] == "--until" and len(args) > 1:
            until, args = args[1], args[2:]
        elif args[0] == "--ready" and len(args) > 1:
            ready, args = args[1], args[2:]
        elif args[0] == "--timeout" and len(args) > 1:
            timeout, args = float(args[1]), args[2:]
        else:
            sys.exit("usage: host_status.py [--until 'NAME VALUE' [--timeout SECONDS]] RUN_FOLDER")
    if len(args) != 1:
        sys.exit("usage: host_status.py [--until 'NAME VALUE' [--timeout SECONDS]] RUN_FOLDER")
    folder = os.path.join(args[0], "named")
    if until is None:
        data, why = read_record(folder)
        if data is None:
            sys.exit(why)
        print("\n".join(fields(data)))
        return 0
    deadline = time.monotonic() + timeout
    seen = None
    while True:
        data, _ = read_database(folder)
        if data is not None:
            if seen is None:
                seen = struct.unpack_from("<Q", data, VERSION_AT)[0]
                if ready:
                    open(ready, "w").close()
                if until in fields(data[:RECORD]):
                    return 0
            records, seen = records_since(data, seen)
            if any(until in fields(record) for record in records):
                return 0
        if time.monotonic() > deadline:
            return 1
        time.sleep(0.01)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
