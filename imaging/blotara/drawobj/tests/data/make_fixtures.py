#!/usr/bin/env python3
"""Builds the object-file fixtures of this folder from the record tables of the format (not from
the C++ writer): two_lines.dox, one_of_each.hex, version1.hex, grid_3x3.dox and regular_grid.dox.
Run it from this folder."""

import struct

def u8(v): return struct.pack("<B", v)
def u16(v): return struct.pack("<H", v)
def i32(v): return struct.pack("<i", v)
def u32(v): return struct.pack("<I", v)
def f64(v): return struct.pack("<d", v)

def string(b):
    assert len(b) < 255
    return u8(len(b)) + b

def new_class(name, schema=10):
    return u16(0xFFFF) + u16(schema) + u16(len(name)) + name

def class_ref(index):
    return u16(0x8000 | index)

def base(name, text=b"", stamped=b"", group=b"", show=(1, 0), visible=1, flags=0, pen=0x0000FF,
         placement=(1.0, 0.0, 0.0, 0.0), pen_size=1, rows=1, columns=1, line_width=0):
    out = string(stamped) + string(group) + string(name) + string(text)
    out += i32(show[0]) + i32(show[1]) + i32(visible) + u32(flags) + u32(pen)
    out += b"".join(f64(v) for v in placement)
    out += i32(pen_size) + i32(rows) + i32(columns) + i32(line_width)
    return out

def text_part(c1, c2, colour=0, point=100, height=10, face=b"Arial", escapement=0):
    out = i32(c1[0]) + i32(c1[1]) + i32(c2[0]) + i32(c2[1]) + u32(colour) + i32(point)
    out += i32(height) + i32(0) + i32(escapement) + i32(0) + i32(400) + bytes(8)
    return out + string(face)

def label(text, visible, position, at=(0, 0)):
    return base(b"1", text=text, show=(0, 0), visible=visible, pen=0x0000FF) + \
        text_part(at, (at[0] + 20, at[1] + 10)) + i32(position)

def labelled(name, text=b"", **kw):
    return base(name, text=text, show=(0, 0), **kw) + label(name, 1, 1, (5, 5)) + label(text, 0, 2, (5, 20))

def vertices(points):
    return i32(len(points) - 1) + b"".join(i32(x) + i32(y) for x, y in points)

def array(records):
    return new_class(b"CObArray", 0) + u16(len(records)) + b"".join(records)

def hexdump(data):
    return "\n".join(data[i:i + 32].hex(" ") for i in range(0, len(data), 32)) + "\n"

# Two lines: the second refers to the class recorded for the first (index 3).
line1 = new_class(b"MLine") + labelled(b"1") + i32(10) + i32(20) + i32(30) + i32(20)
line2 = class_ref(3) + labelled(b"2", line_width=5) + i32(0) + i32(0) + i32(0) + i32(40)
with open("two_lines.dox", "wb") as f:
    f.write(array([line1, line2]))

# One object of each class here, with a rotated placement and Windows-1252 text.
rect = [(10, 20), (30, 20), (30, 40), (10, 40)]
ellipse_outline = [(1, 1), (2, 1), (3, 0), (4, 0), (5, 0), (6, 0), (7, 0), (8, 1), (9, 1), (9, 5), (8, 5),
                   (7, 6), (6, 6), (5, 6), (4, 6), (3, 6), (2, 5), (1, 5)]
records = [
    new_class(b"MLine") + labelled(b"L\xb5", text=b"\x80 cost", line_width=3) + i32(1) + i32(2) + i32(3) + i32(4),
    new_class(b"MRect") + labelled(b"R", placement=(0.5, 0.8660254037844386, 12.25, -7.5)) +
        b"".join(i32(x) + i32(y) for x, y in rect) + i32(23),
    new_class(b"MEllipse") + labelled(b"E") + i32(0) + i32(0) + i32(10) + i32(0) + i32(10) + i32(6) + i32(0) +
        i32(6) + i32(-1) + vertices(ellipse_outline),
    new_class(b"MPoint") + labelled(b"Point000") + vertices([(1, 1), (5, 9)]),
    new_class(b"MPolyline") + labelled(b"P", line_width=2) + vertices([(0, 0), (10, 0), (10, 10)]),
    new_class(b"MPolygon") + labelled(b"G", flags=0xC2C0000) + vertices([(0, 0), (10, 0), (5, 8)]),
    new_class(b"MFreehand") + labelled(b"Freehand001") + i32(-1),
    new_class(b"MCloseFreehand") + labelled(b"1") + vertices([(3, 3), (4, 3), (4, 4)]),
    new_class(b"MText") + base(b"T1", text=b"Hello", show=(0, 0)) + text_part((100, 50), (130, 60), face=b"Courier"),
]
with open("one_of_each.hex", "w") as f:
    f.write(hexdump(array(records)))

# Version 1: labels stored as objects, fonts as a raw 60-byte logical font whose height the point
# size replaces. The rectangle's class record carries schema 1; its labels' class MTextLebel is
# recorded at the first label and referred to by the second.
def v1_label(text, point):
    logfont = i32(99) + i32(0) + i32(0) + i32(0) + i32(700) + bytes(8) + b"Times".ljust(32, b"\0")
    assert len(logfont) == 60
    return base(b"1", text=text, show=(0, 0)) + i32(7) + i32(8) + i32(27) + i32(18) + u32(0x00FF00) + \
        i32(point) + logfont + i32(1)

v1 = new_class(b"MRect", 1) + base(b"Old", show=(0, 0)) + new_class(b"MTextLebel", 1) + \
    v1_label(b"Old", 120) + class_ref(5) + v1_label(b"", 80) + \
    b"".join(i32(x) + i32(y) for x, y in rect) + i32(-1)
# A later object whose class record carries schema 10 is still read as version 1, the version of
# the file's first object.
later = new_class(b"MLine", 10) + base(b"Later", show=(0, 0)) + class_ref(5) + v1_label(b"Later", 90) + \
    class_ref(5) + v1_label(b"", 100) + i32(1) + i32(2) + i32(3) + i32(4)
with open("version1.hex", "w") as f:
    f.write(hexdump(array([v1, later])))

# A grid of 3 x 3 cells over (0, 0)-(30, 30): its labelled part carries rows and columns, then its
# 4 column lines of 4 vertices each follow as an object array. The array's class is the top
# array's (index 1), so its tag is 01 80; the first line records MPolyline (index 6).
def grid_line(tag, points):
    return tag + base(b"1", show=(0, 0)) + label(b"1", 0, 1, (5, 5)) + label(b"", 0, 2, (5, 20)) + \
        vertices(points)

columns = [grid_line(new_class(b"MPolyline") if i == 0 else class_ref(6), [(10 * i, 10 * j) for j in range(4)])
           for i in range(4)]
grid = new_class(b"MGrid") + labelled(b"001", rows=3, columns=3) + class_ref(1) + u16(len(columns)) + \
    b"".join(columns)
with open("grid_3x3.dox", "wb") as f:
    f.write(array([grid]))

# A regular grid of 3 x 3 cells over (0, 0)-(200, 100): class schema 11, its labelled part carries
# rows and columns, then its frame follows as a rectangle record (corners clockwise from the top
# left, then the grabbed-handle code). The cells are not stored.
frame = new_class(b"MRect") + labelled(b"1") + b"".join(i32(x) + i32(y) for x, y in
                                                       [(0, 0), (200, 0), (200, 100), (0, 100)]) + i32(-1)
regular = new_class(b"MGridLine", 11) + labelled(b"RegularGrid001", rows=3, columns=3) + frame
with open("regular_grid.dox", "wb") as f:
    f.write(array([regular]))

# A group holding a regular grid and a nested group that holds a 1 x 1 grid: a fuzz seed for every
# kind of nested record. Indices: CObArray 1 (the top array 2), MGroup 3 (object 4), MRect 5 (frame
# 6), member array 7, MGridLine 8 (object 9, frame 10), nested group 11 (frame 12, members 13), MGrid
# 14 (object 15, lines 16), MPolyline 17 (lines 18 and 19).
def rect_data(l, t, r, b):
    return labelled(b"1") + b"".join(i32(x) + i32(y) for x, y in [(l, t), (r, t), (r, b), (l, b)]) + i32(-1)

def extent(l, t, r, b):
    return i32(l) + i32(t) + i32(r) + i32(b)

small_grid = new_class(b"MGrid") + labelled(b"002", rows=1, columns=1) + class_ref(1) + u16(2) + \
    grid_line(new_class(b"MPolyline"), [(300, 0), (300, 40)]) + grid_line(class_ref(17), [(340, 0), (340, 40)])
nested = class_ref(3) + labelled(b"Group002") + class_ref(5) + rect_data(300, 0, 340, 40) + \
    extent(299, 0, 341, 41) + class_ref(1) + u16(1) + small_grid
regular_member = new_class(b"MGridLine", 11) + labelled(b"RegularGrid002", rows=2, columns=2) + class_ref(5) + \
    rect_data(0, 0, 100, 50)
outer = new_class(b"MGroup") + labelled(b"Group001") + new_class(b"MRect") + rect_data(0, 0, 340, 50) + \
    extent(-1, -1, 341, 51) + class_ref(1) + u16(2) + regular_member + nested
with open("group_of_grids.dox", "wb") as f:
    f.write(array([outer]))
