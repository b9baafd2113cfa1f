#!/usr/bin/env python3
"""An independent reader of the extended-header format, written from its description.

A header is a sequence of key/value pairs closed by the end marker. Every element starts with a tag
byte: the type in the upper six bits, the number of length bytes (0 to 3) in the lower two. The
length follows little-endian. A key is an ASCII element (text plus a zero byte). A list's length is
the number of elements that follow as its children (two per pair); any other element's length is
the size of its payload in bytes: ASCII text with its zero, Unicode 16-bit units ending in a zero
unit, or numbers of their own size one after another. The end marker is type 63 with no length
bytes (0xFC).

Prints one line per value, "PATH<TAB>TYPE<TAB>VALUE" (nested keys joined by "."), then
"END<TAB>offset<TAB>size". Exits 1 with a message on malformed input, when the end marker is not
followed by zero bytes only, or when the size is not a multiple of 4.
"""
import struct
import sys

LIST, ASCII, UNICODE, BOOLEAN, BYTE, DOUBLE, FLOAT, SHORT, LONG, END = 0, 1, 2, 8, 25, 32, 36, 42, 44, 63


class Bad(Exception):
    pass


def element(data, pos):
    if pos >= len(data):
        raise Bad("element past the end at %d" % pos)
    tag = data[pos]
    kind, nlen = tag >> 2, tag & 3
    if pos + 1 + nlen > len(data):
        raise Bad("length bytes past the end at %d" % pos)
    length = int.from_bytes(data[pos + 1:pos + 1 + nlen], "little")
    return kind, length, pos + 1 + nlen


SIZES = {BOOLEAN: 1, BYTE: 1, SHORT: 2, LONG: 4, FLOAT: 4, DOUBLE: 8}


def check_payload(kind, length, start):
    if kind not in (ASCII, UNICODE) and kind not in SIZES:
        raise Bad("unknown type %d at %d" % (kind, start))
    if kind in SIZES and length % SIZES[kind]:
        raise Bad("payload of %d bytes for type %d at %d" % (length, kind, start))
    if kind == UNICODE and length % 2:
        raise Bad("odd Unicode payload at %d" % start)


def value_text(data, kind, length, start, size):
    raw = data[start:start + size]
    if len(raw) != size:
        raise Bad("value past the end at %d" % start)
    if kind == ASCII:
        if not raw.endswith(b"\0"):
            raise Bad("ASCII value without its zero at %d" % start)
        return raw[:-1].decode("latin-1")
    if kind == UNICODE:
        if not raw.endswith(b"\0\0"):
            raise Bad("Unicode value without its zero at %d" % start)
        return raw[:-2].decode("utf-16-le")
    fmt = {BOOLEAN: "B", BYTE: "B", SHORT: "h", LONG: "i", FLOAT: "f", DOUBLE: "d"}[kind]
    values = struct.unpack("<%d%s" % (length // SIZES[kind], fmt), raw)
    return ", ".join(("%g" % v) if kind in (FLOAT, DOUBLE) else str(v) for v in values)


def read_pairs(data, pos, prefix, pairs, out):
    """Reads `pairs` pairs (None: up to the end marker); returns the position after them."""
    done = 0
    while pairs is None or done < pairs:
        kind, length, body = element(data, pos)
        if kind == END:
            if pairs is not None:
                raise Bad("end marker inside a list at %d" % pos)
            return pos
        if kind != ASCII:
            raise Bad("key of type %d at %d" % (kind, pos))
        key = value_text(data, ASCII, length, body, length)
        pos = body + length
        vkind, vlength, vbody = element(data, pos)
        path = prefix + key
        if vkind == LIST:
            if vlength % 2:
                raise Bad("list %s with an odd child count" % path)
            pos = read_pairs(data, vbody, path + ".", vlength // 2, out)
        elif vkind == END:
            raise Bad("end marker as the value of %s" % path)
        else:
            check_payload(vkind, vlength, vbody)
            out.append((path, vkind, value_text(data, vkind, vlength, vbody, vlength)))
            pos = vbody + vlength
        done += 1
    return pos


def main():
    data = open(sys.argv[1], "rb").read()
    out = []
    try:
        end = read_pairs(data, 0, "", None, out)
        if any(data[end + 1:]):
            raise Bad("bytes other than zero after the end marker")
        if len(data) % 4:
            raise Bad("size %d is not a multiple of 4" % len(data))
    except Bad as error:
        print("error: %s" % error, file=sys.stderr)
        return 1
    for path, kind, text in out:
        print("%s\t%d\t%s" % (path, kind, text))
    print("END\t%d\t%d" % (end, len(data)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
