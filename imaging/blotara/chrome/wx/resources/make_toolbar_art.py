#!/usr/bin/python3
"""Draws the toolbar button strips of the image program: 16 x 15 images, left to right, one per
button, on a transparent background. Colour strips and their black-and-white twins come from the
same glyphs. Run it in this folder to renew the PNG files; the build embeds them."""
from PIL import Image, ImageDraw

W, H = 16, 15
K = (0, 0, 0, 255)
WHITE = (255, 255, 255, 255)


def folder(d, c):
    d.polygon([(1, 4), (5, 4), (6, 5), (14, 5), (14, 13), (1, 13)], fill=(230, 190, 60, 255), outline=K)


def disk(d, c):
    d.rectangle([1, 1, 14, 13], fill=(40, 70, 160, 255), outline=K)
    d.rectangle([4, 2, 11, 6], fill=WHITE)
    d.rectangle([5, 9, 10, 13], fill=(180, 180, 180, 255))


def printer(d, c):
    d.rectangle([4, 1, 11, 5], fill=WHITE, outline=K)
    d.rectangle([1, 6, 14, 11], fill=(170, 170, 170, 255), outline=K)
    d.rectangle([4, 10, 11, 14], fill=WHITE, outline=K)


def scissors(d, c):
    d.line([(4, 1), (10, 9)], fill=K)
    d.line([(11, 1), (5, 9)], fill=K)
    d.ellipse([1, 9, 6, 14], outline=(200, 0, 0, 255))
    d.ellipse([9, 9, 14, 14], outline=(200, 0, 0, 255))


def pages(d, c):
    d.rectangle([1, 1, 9, 10], fill=WHITE, outline=K)
    d.rectangle([6, 4, 14, 14], fill=WHITE, outline=K)
    for y in (7, 9, 11):
        d.line([(8, y), (12, y)], fill=(40, 70, 160, 255))


def clipboard(d, c):
    d.rectangle([2, 2, 12, 14], fill=(180, 130, 60, 255), outline=K)
    d.rectangle([5, 1, 9, 3], fill=(120, 120, 120, 255), outline=K)
    d.rectangle([7, 6, 14, 14], fill=WHITE, outline=K)


def question(d, c):
    d.ellipse([1, 0, 14, 14], fill=(40, 70, 200, 255), outline=K)
    d.arc([5, 3, 10, 8], 180, 90, fill=WHITE, width=2)
    d.rectangle([7, 8, 8, 9], fill=WHITE)
    d.rectangle([7, 11, 8, 12], fill=WHITE)


def hand(d, c):
    for x in (3, 6, 9, 12):
        d.rectangle([x, 2 if x in (6, 9) else 4, x + 1, 9], fill=(240, 200, 160, 255), outline=K)
    d.rectangle([3, 8, 13, 13], fill=(240, 200, 160, 255), outline=K)


def cross(d, c):
    d.line([(7, 0), (7, 14)], fill=c)
    d.line([(0, 7), (15, 7)], fill=c)
    d.rectangle([5, 5, 9, 9], outline=K)


def ruler(d, c):
    d.line([(1, 13), (14, 2)], fill=c, width=2)
    d.rectangle([0, 12, 2, 14], fill=K)
    d.rectangle([13, 1, 15, 3], fill=K)


def frame(d, c):
    d.rectangle([1, 2, 14, 12], outline=c)
    d.rectangle([4, 5, 11, 9], outline=K)


def prev_frame(d, c):
    d.rectangle([4, 2, 14, 12], outline=c)
    d.polygon([(0, 7), (5, 3), (5, 11)], fill=K)


def magnifier(d, c):
    d.ellipse([1, 1, 10, 10], fill=(200, 230, 255, 255), outline=K)
    d.line([(9, 9), (14, 14)], fill=K, width=3)


def fit(d, c):
    d.rectangle([1, 1, 14, 13], outline=K)
    for a, b in (((3, 3), (6, 6)), ((12, 3), (9, 6)), ((3, 11), (6, 8)), ((12, 11), (9, 8))):
        d.line([a, b], fill=c)


def mapwin(d, c):
    d.rectangle([1, 1, 14, 13], fill=WHITE, outline=K)
    d.rectangle([6, 5, 11, 10], outline=c)


def palette(d, c):
    d.ellipse([1, 1, 14, 13], fill=(230, 210, 170, 255), outline=K)
    for (x, y), col in zip(((4, 4), (8, 3), (11, 6), (4, 8)),
                           ((255, 0, 0, 255), (0, 160, 0, 255), (0, 0, 255, 255), (255, 200, 0, 255))):
        d.rectangle([x, y, x + 1, y + 1], fill=col)


def roi(d, c):
    d.polygon([(2, 3), (12, 1), (14, 10), (6, 13)], outline=c)
    for p in ((2, 3), (12, 1), (14, 10), (6, 13)):
        d.rectangle([p[0] - 1, p[1] - 1, p[0] + 1, p[1] + 1], fill=K)


def arrow(d, c):
    d.polygon([(4, 1), (4, 13), (7, 10), (10, 14), (12, 13), (9, 9), (13, 9)], fill=WHITE, outline=K)


def rotate(d, c):
    d.arc([2, 2, 13, 13], 30, 330, fill=c, width=2)
    d.polygon([(11, 0), (15, 4), (10, 5)], fill=c)


def line(d, c):
    d.line([(1, 13), (14, 1)], fill=c, width=2)


def polyline(d, c):
    d.line([(1, 13), (5, 3), (10, 10), (14, 1)], fill=c, width=2)


def rect(d, c):
    d.rectangle([1, 3, 14, 12], outline=c, width=2)


def polygon(d, c):
    d.polygon([(2, 12), (1, 4), (8, 1), (14, 6), (11, 13)], outline=c)


def ellipse(d, c):
    d.ellipse([1, 2, 14, 13], outline=c, width=2)


def region(d, c):
    d.polygon([(2, 12), (1, 4), (8, 1), (14, 6), (11, 13)], fill=c)


def grid(d, c):
    d.rectangle([1, 1, 14, 13], outline=c)
    for v in (5, 10):
        d.line([(v, 1), (v, 13)], fill=c)
    for v in (5, 9):
        d.line([(1, v), (14, v)], fill=c)


def text(d, c):
    d.line([(2, 2), (13, 2)], fill=c, width=2)
    d.line([(7, 2), (7, 13)], fill=c, width=2)


def wand(d, c):
    d.line([(2, 13), (10, 5)], fill=K, width=2)
    for p in ((12, 1), (13, 4), (10, 2), (14, 7)):
        d.point(p, fill=(230, 180, 0, 255))
    d.rectangle([11, 3, 12, 4], fill=(230, 180, 0, 255))


def graph(d, c):
    d.line([(1, 0), (1, 13), (15, 13)], fill=K)
    d.line([(2, 11), (5, 5), (8, 9), (11, 2), (14, 8)], fill=c)


def split(d, c):
    d.rectangle([1, 1, 14, 6], outline=c)
    d.rectangle([1, 8, 14, 13], outline=c)


def merge(d, c):
    d.rectangle([1, 1, 14, 13], outline=c)
    d.line([(2, 10), (6, 4), (9, 8), (13, 3)], fill=K)


def maximize(d, c):
    d.rectangle([1, 1, 14, 13], outline=K)
    d.rectangle([1, 1, 14, 3], fill=c)


def restore(d, c):
    d.rectangle([4, 1, 14, 9], outline=K)
    d.rectangle([1, 5, 11, 13], fill=WHITE, outline=K)
    d.rectangle([1, 5, 11, 6], fill=c)


def peaks_split(d, c):
    d.line([(1, 13), (4, 4), (7, 13), (10, 2), (14, 13)], fill=c)
    d.line([(7, 0), (7, 14)], fill=K)


def peaks_define(d, c):
    d.polygon([(1, 13), (4, 4), (7, 13)], fill=c)
    d.line([(7, 13), (10, 2), (14, 13)], fill=K)


def area_review(d, c):
    d.polygon([(1, 13), (5, 3), (9, 13)], fill=c)
    d.line([(0, 13), (15, 13)], fill=K)


def volume_review(d, c):
    d.ellipse([2, 5, 13, 13], fill=c, outline=K)
    d.ellipse([4, 2, 11, 9], fill=WHITE, outline=K)


DIGITS = {
    1: ["..#", ".##", "..#", "..#", "..#", "..#", ".###"],
    2: [".##.", "#..#", "...#", "..#.", ".#..", "#...", "####"],
    3: ["###.", "...#", "...#", ".##.", "...#", "...#", "###."],
    4: ["#..#", "#..#", "#..#", "####", "...#", "...#", "...#"],
}
CHANNEL_COLOURS = {1: (200, 0, 0, 255), 2: (0, 150, 0, 255), 3: (0, 0, 210, 255), 4: (160, 0, 160, 255)}


def channel(n):
    def draw(d, c):
        d.rectangle([1, 1, 14, 13], fill=CHANNEL_COLOURS[n], outline=K)
        for y, row in enumerate(DIGITS[n]):
            for x, ch in enumerate(row):
                if ch == "#":
                    d.rectangle([5 + x, 4 + y, 5 + x, 4 + y], fill=WHITE)
    return draw


def side_by_side(d, c):
    for i, x in enumerate((1, 8)):
        d.rectangle([x, 2, x + 6, 12], fill=CHANNEL_COLOURS[i + 1], outline=K)


def overlay(d, c):
    d.rectangle([1, 1, 9, 9], fill=CHANNEL_COLOURS[1], outline=K)
    d.rectangle([6, 5, 14, 13], fill=CHANNEL_COLOURS[2], outline=K)


BLUE, RED, GREEN, TEAL = (0, 60, 200, 255), (200, 0, 0, 255), (0, 140, 0, 255), (0, 130, 130, 255)
GLYPHS = {
    57601: (folder, BLUE), 57603: (disk, BLUE), 57607: (printer, BLUE), 57635: (scissors, BLUE),
    57634: (pages, BLUE), 57637: (clipboard, BLUE), 57667: (question, BLUE),
    5805: (hand, TEAL), 5802: (cross, RED), 5803: (ruler, RED), 5806: (frame, TEAL), 5807: (prev_frame, TEAL),
    5810: (magnifier, TEAL), 5772: (fit, TEAL), 5776: (mapwin, TEAL), 5775: (palette, TEAL), 10073: (roi, RED),
    5788: (arrow, RED), 5789: (rotate, RED), 5790: (line, RED), 12791: (polyline, RED), 12792: (rect, RED),
    5793: (polygon, RED), 5794: (ellipse, RED), 5795: (region, (230, 120, 0, 255)), 5796: (grid, RED),
    5797: (text, RED), 5791: (wand, RED),
    5804: (arrow, GREEN), 5824: (frame, GREEN), 5825: (prev_frame, GREEN), 22171: (split, GREEN),
    22172: (merge, GREEN), 32786: (maximize, GREEN), 32787: (restore, GREEN), 32780: (peaks_split, GREEN),
    32781: (peaks_define, GREEN),
    10062: (graph, BLUE), 10008: (area_review, BLUE), 5836: (volume_review, BLUE),
    10074: (channel(1), None), 10075: (channel(2), None), 10076: (channel(3), None), 10077: (channel(4), None),
    6000: (side_by_side, None), 6001: (overlay, None),
}

# Bitmap number: (commands in image order, black and white). The bars' bitmaps follow their
# buttons; the menu strips follow their toolbar resources.
MAIN = [57601, 57603, 57607, 57635, 57634, 57637, 57667]
IMAGE = [5805, 5802, 5803, 5806, 5807, 5810, 5772, 5776, 5775, 10073]
OBJECT = [5788, 5789, 5790, 12791, 12792, 5793, 5794, 5795, 5796, 5797, 5791]
GRAPH = [5804, 5824, 5825, 22171, 22172, 32786, 32787, 32780, 32781]
QUANT = [10062, 10008, 5836]
CHANNEL = [10074, 10075, 10076, 10077, 6000, 6001]
STRIPS = {
    145: (MAIN, False), 149: (MAIN, True), 150: (IMAGE, False), 151: (IMAGE, True),
    153: (OBJECT, False), 152: (OBJECT, True), 155: (GRAPH, False), 154: (GRAPH, True),
    156: (QUANT, False), 157: (QUANT, True), 190: (CHANNEL, False),
    188: (CHANNEL, False), 210: ([57601, 57603, 57635, 57634, 57637, 57607, 57667], False),
    211: (OBJECT, False), 212: ([5805, 5802, 5803, 5806, 5807, 5810, 5776, 5775, 10073, 5772], False),
    213: (GRAPH, False), 214: (QUANT, False),
}


def glyph(command):
    draw, colour = GLYPHS[command]
    im = Image.new("RGBA", (W, H), (0, 0, 0, 0))
    draw(ImageDraw.Draw(im), colour)
    return im


def gray(im):
    out = Image.new("RGBA", im.size, (0, 0, 0, 0))
    px, po = im.load(), out.load()
    for y in range(im.size[1]):
        for x in range(im.size[0]):
            r, g, b, a = px[x, y]
            if a:
                v = 0 if (r * 299 + g * 587 + b * 114) // 1000 < 160 else 255
                po[x, y] = (v, v, v, 255)
    return out


for number, (commands, mono) in STRIPS.items():
    strip = Image.new("RGBA", (W * len(commands), H), (0, 0, 0, 0))
    for i, command in enumerate(commands):
        im = glyph(command)
        strip.paste(gray(im) if mono else im, (i * W, 0))
    strip.save(f"toolbar{number}.png", optimize=True)
