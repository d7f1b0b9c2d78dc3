#!/usr/bin/python3
"""Draws the scalable icon from the program's title picture: the title's circles as circles, its
caption as the pixels of its glyphs, on a black disc, as tools/make-icons.sh cuts the PNG ones.
   make_svg_icon.py TITLE.rgb WIDTH HEIGHT OUT.svg    (TITLE.rgb: 8-bit RGB rows, top first)
The centre is the middle of what the title lights; a ring is a radius about that centre whose
pixels are nearly all lit in one colour; every other lit pixel is the caption's."""
import math
import sys

MARGIN = 3  # black around the outer ring, as in the PNG icons


def main():
    if len(sys.argv) != 5:
        sys.exit("usage: make_svg_icon.py TITLE.rgb WIDTH HEIGHT OUT.svg")
    width, height = int(sys.argv[2]), int(sys.argv[3])
    with open(sys.argv[1], "rb") as f:
        data = f.read()
    if len(data) != width * height * 3:
        sys.exit(f"make_svg_icon.py: {sys.argv[1]} is not {width}x{height} RGB")
    lit = {}
    for y in range(height):
        row = data[y * width * 3:(y + 1) * width * 3]
        for x in range(width):
            colour = row[x * 3:x * 3 + 3]
            if colour != b"\0\0\0":
                lit[(x, y)] = colour.hex()
    if not lit:
        sys.exit("make_svg_icon.py: the title picture is black")
    xs = [x for x, _ in lit]
    ys = [y for _, y in lit]
    cx, cy = (min(xs) + max(xs)) // 2, (min(ys) + max(ys)) // 2

    # Each lit pixel by its rounded distance from the centre.
    by_radius = {}
    for (x, y), colour in lit.items():
        by_radius.setdefault(round(math.hypot(x - cx, y - cy)), []).append(colour)
    rings = []
    for radius in sorted(by_radius):
        # A circle of radius r drawn pixel by pixel lights about 4 * sqrt(2) * r pixels (eight
        # octants of r / sqrt(2) each): most of those, in one colour, make a ring.
        colours = by_radius[radius]
        colour = max(set(colours), key=colours.count)
        if radius > 0 and colours.count(colour) >= 0.9 * 4 * math.sqrt(2) * radius:
            rings.append((radius, colour))
    ring_radii = {radius: colour for radius, colour in rings}
    caption = sorted((y, x, colour) for (x, y), colour in lit.items()
                     if ring_radii.get(round(math.hypot(x - cx, y - cy))) != colour)
    if not rings:
        sys.exit("make_svg_icon.py: no circles found in the title picture")

    outer = rings[-1][0] + MARGIN
    side = 2 * outer + 1
    out = [
        '<?xml version="1.0" encoding="UTF-8"?>',
        "<!-- valounari's icon, drawn by tools/make-icons.sh from the program's title: its"
        f" {len(rings)} circles about pixel ({cx}, {cy}) and its caption's pixels. -->",
        f'<svg xmlns="http://www.w3.org/2000/svg" width="{side}" height="{side}"'
        f' viewBox="{cx - outer} {cy - outer} {side} {side}">',
        f'  <circle cx="{cx + 0.5}" cy="{cy + 0.5}" r="{outer + 0.5}" fill="#000000"/>',
        '  <g fill="none" stroke-width="1">',
    ]
    for radius, colour in rings:
        out.append(f'    <circle cx="{cx + 0.5}" cy="{cy + 0.5}" r="{radius}" stroke="#{colour}"/>')
    out.append("  </g>")
    # The caption's pixels, a run of a row in one colour to each rectangle of the path.
    paths = {}
    run = None
    for y, x, colour in caption + [(None, None, None)]:
        if run and (y, colour) == (run[0], run[3]) and x == run[2]:
            run[2] = x + 1
            continue
        if run:
            length = run[2] - run[1]
            paths.setdefault(run[3], []).append(f"M{run[1]} {run[0]}h{length}v1h-{length}z")
        run = [y, x, x + 1, colour] if y is not None else None
    for colour in sorted(paths):
        out.append(f'  <path fill="#{colour}" d="{"".join(paths[colour])}"/>')
    out.append("</svg>")
    with open(sys.argv[4], "w", encoding="utf-8") as f:
        f.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
