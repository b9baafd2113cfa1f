#!/usr/bin/env python3
"""Decodes an object file and prints one line per object: the class name, then the object's
name and its points; the members of a group follow it, indented. Written from the record tables of the format, independently of the
C++ reader, so that tests can check what the writer produces against a second reader.

Usage: dox_decode.py FILE
Exit status 0 when the file decodes, 1 (with a message on standard error) when it does not."""

import struct
import sys

POINT_CLASSES = {"MPoint", "MPolyline", "MPolygon", "MFreehand", "MCloseFreehand"}
LABELLED = {"MDrawObjectExt", "MSingle", "MLine", "MRect", "MEllipse", "MGroup", "MGrid", "MGridLine"} | POINT_CLASSES
TEXT = {"MText", "MTextLebel"}
KNOWN = {"MDrawObject"} | LABELLED | TEXT


class Reader:
    def __init__(self, data):
        self.data = data
        self.pos = 0
        self.classes = {}  # index -> (name, schema)
        self.count = 1  # classes and objects share one counter, from 1
        self.version = None

    def take(self, n):
        if self.pos + n > len(self.data):
            raise ValueError("file ends at byte %d, %d more needed" % (self.pos, n))
        chunk = self.data[self.pos:self.pos + n]
        self.pos += n
        return chunk

    def u8(self):
        return self.take(1)[0]

    def u16(self):
        return struct.unpack("<H", self.take(2))[0]

    def i32(self):
        return struct.unpack("<i", self.take(4))[0]

    def u32(self):
        return struct.unpack("<I", self.take(4))[0]

    def f64(self):
        return struct.unpack("<d", self.take(8))[0]

    def string(self):
        n = self.u8()
        if n == 0xFF:
            n = self.u16()
            if n == 0xFFFE:
                raise ValueError("wide string")
            if n == 0xFFFF:
                n = self.u32()
        return self.take(n).decode("cp1252", errors="replace")

    def tag(self):
        """Returns the (class name, schema) of the object that follows, or None for null."""
        w = self.u16()
        if w == 0:
            return None
        if w == 0xFFFF:
            schema = self.u16()
            n = self.u16()
            name = self.take(n).decode("ascii")
            self.classes[self.count] = (name, schema)
            self.count += 1
            return self.classes[self.count - 1]
        if w == 0x7FFF:
            big = self.u32()
        elif w & 0x8000:
            big = 0x80000000 | (w & 0x7FFF)
        else:
            big = w
        if not big & 0x80000000:
            raise ValueError("reference to object %d" % big)
        index = big & 0x7FFFFFFF
        if index not in self.classes:
            raise ValueError("unknown class index %d" % index)
        return self.classes[index]

    def obj(self):
        cls = self.tag()
        if cls is None:
            return None
        name, schema = cls
        if name not in KNOWN:
            raise ValueError("unknown class " + name)
        self.count += 1
        if self.version is None:
            self.version = schema
        return name, self.body(name, schema)

    def base(self):
        strings = [self.string() for _ in range(4)]
        ints = [self.i32() for _ in range(5)]
        doubles = [self.f64() for _ in range(4)]
        more = [self.i32() for _ in range(4)]
        return {"name": strings[2], "text": strings[3], "visible": ints[2], "placement": doubles,
                "pen": more[0]}

    def text_part(self):
        corners = [self.i32() for _ in range(4)]
        self.u32()  # colour
        self.i32()  # point size
        if self.version == 1:
            self.take(60)
        else:
            self.take(5 * 4 + 8)
            self.string()
        return corners

    def label(self):
        if self.version == 1:
            name, _ = self.obj()
            if name != "MTextLebel":
                raise ValueError("label of class " + name)
            return
        self.base()
        self.text_part()
        self.i32()

    def body(self, name, schema):
        if name == "MGridLine" and schema < 11:
            # Regular grids of the older schema were written without any data.
            return {"name": "", "text": "", "points": []}
        fields = self.base()
        points = []
        if name in TEXT:
            c = self.text_part()
            points = [(c[0], c[1]), (c[2], c[3])]
            if name == "MTextLebel":
                self.i32()
            fields["points"] = points
            return fields
        if name == "MDrawObject":
            fields["points"] = points
            return fields
        self.label()
        self.label()
        if name == "MGroup":
            frame = self.obj()
            if frame is not None and frame[0] != "MRect":
                raise ValueError("group frame of class " + frame[0])
            self.take(16)  # extent
            fields["points"] = frame[1]["points"] if frame else []
            fields["members"] = self.array()
            return fields
        if name == "MGridLine":
            # The frame; the cells are made from its corners again.
            frame = self.obj()
            if frame is None or frame[0] != "MRect":
                raise ValueError("regular grid frame missing or not a rectangle")
            fields["points"] = frame[1]["points"]
            return fields
        if name == "MGrid":
            # The column lines; the row lines are not stored.
            fields["points"] = []
            fields["members"] = self.array()
            return fields
        if name == "MLine":
            points = [(self.i32(), self.i32()) for _ in range(2)]
        elif name in ("MRect", "MEllipse"):
            points = [(self.i32(), self.i32()) for _ in range(4)]
            self.i32()  # grabbed handle
            if name == "MEllipse":
                points = self.vertices()
        elif name in POINT_CLASSES:
            points = self.vertices()
        fields["points"] = points
        return fields

    def vertices(self):
        n = self.i32() + 1
        if n < 0 or n * 8 > len(self.data) - self.pos:
            raise ValueError("bad vertex count %d" % n)
        return [(self.i32(), self.i32()) for _ in range(n)]


    def array(self):
        if self.tag() != ("CObArray", 0):
            raise ValueError("object array expected at byte %d" % self.pos)
        self.count += 1
        n = self.u16()
        if n == 0xFFFF:
            n = self.u32()
        return [self.obj() for _ in range(n)]


def decode(data):
    return Reader(data).array()


def show(objects, indent=""):
    for o in objects:
        if o is None:
            print(indent + "null")
            continue
        name, fields = o
        pts = " ".join("%d,%d" % p for p in fields["points"])
        print("%s%s %r %d points %s" % (indent, name, fields["name"], len(fields["points"]), pts))
        show(fields.get("members", []), indent + "  ")


def main():
    if len(sys.argv) != 2:
        sys.stderr.write("usage: dox_decode.py FILE\n")
        return 2
    try:
        with open(sys.argv[1], "rb") as f:
            objects = decode(f.read())
    except (OSError, ValueError, UnicodeDecodeError) as e:
        sys.stderr.write("dox_decode: %s\n" % e)
        return 1
    show(objects)
    return 0


if __name__ == "__main__":
    sys.exit(main())
