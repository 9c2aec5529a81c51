#!/usr/bin/env python3
"""Prints the anti-aliased disc masks of src/core/VXDiscMasks.cpp.

A pixel's value follows the part of it that a disc of diameter d, centred in a d x d
square, covers (measured on a 64 x 64 sub-grid): set 0 is a dark disc on white
(255 * uncovered part), set 1 a bright disc on black (255 * covered part). Diameters 0
to 2 are solid; the masks of diameters 3, 4 and 8 of set 0 and 3, 4 of set 1 are the
hand-tuned ones the stamp has always used and are kept as they are.
"""

SUB = 64
FIXED = {
    (0, 3): [[105, 0, 105], [0, 0, 0], [105, 0, 105]],
    (0, 4): [[158, 20, 20, 158], [20, 0, 0, 20], [20, 0, 0, 20], [158, 20, 20, 158]],
    (0, 8): [[255, 204, 78, 9, 9, 78, 204, 255], [204, 9, 0, 0, 0, 0, 9, 204],
             [78, 0, 0, 0, 0, 0, 0, 78], [9, 0, 0, 0, 0, 0, 0, 9], [9, 0, 0, 0, 0, 0, 0, 9],
             [78, 0, 0, 0, 0, 0, 0, 78], [204, 9, 0, 0, 0, 0, 9, 204],
             [255, 204, 78, 9, 9, 78, 204, 255]],
    (1, 3): [[150, 255, 150], [255, 255, 255], [150, 255, 150]],
    (1, 4): [[97, 235, 235, 97], [235, 255, 255, 235], [235, 255, 255, 235], [97, 235, 235, 97]],
}


def coverage(d, r, c):
    rad2 = (d / 2.0) ** 2
    inside = 0
    for i in range(SUB):
        y = r + (i + 0.5) / SUB - d / 2.0
        for j in range(SUB):
            x = c + (j + 0.5) / SUB - d / 2.0
            if x * x + y * y <= rad2:
                inside += 1
    return inside / float(SUB * SUB)


def mask(s, d):
    background = 255 if s == 0 else 0
    disc = 0 if s == 0 else 255
    cell = [[background] * 10 for _ in range(10)]
    if (s, d) in FIXED:
        rows = FIXED[(s, d)]
    elif d <= 2:
        rows = [[disc] * max(d, 1) for _ in range(max(d, 1))]
    else:
        rows = []
        for r in range(d):
            row = []
            for c in range(d):
                cov = coverage(d, r, c)
                row.append(int(round(255 * (1.0 - cov))) if s == 0 else int(round(255 * cov)))
            rows.append(row)
    for r, row in enumerate(rows):
        cell[r][:len(row)] = row
    return cell


def main():
    for s in (0, 1):
        for d in range(9):
            print("    // set %d, diameter %d" % (s, d))
            for row in mask(s, d):
                print("    " + ", ".join("%3d" % v for v in row) + ",")


if __name__ == "__main__":
    main()
