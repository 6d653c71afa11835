#!/usr/bin/env python3
"""The history viewer's deviation statistics over the day logs, by a numpy structured-array
reader: the same counts, averages, population deviations and histogram as the viewer's scan
with the criteria Alt+D sets (every day from 1 January 1900 to today, every mould, shift,
shot class, special number and name; the shot weight against a 10 % plot of 640 columns).
Under those criteria every record of the selected day files passes the filters.

  /usr/bin/python3 bench/viewer_scan_numpy.py FOLDER    (FOLDER holds LOG\\*.LO5)

Prints "total ...", "shown ..." and "columns ..." lines, then "seconds S": the time from the
first read to the results (the interpreter's start and numpy's import not counted).
"""
import os
import sys
import time

import numpy as np

RECORD = np.dtype({
    "names": ["date", "set_weight", "actual_weight"],
    "formats": ["<u2", ("u1", 6), ("u1", 6)],
    "offsets": [0, 43, 191],
    "itemsize": 559,
})
PLOT_RANGE = 10.0
HALF_WIDTH = 639 / 2  # h of the counting: the largest x coordinate over 2, as a real


def real6(raw):
    """The values of 6-byte reals: exponent byte (bias 129, 0 is zero), then the 39 fraction
    bits low byte first, the sign in the top bit of the last byte."""
    raw = raw.astype(np.uint64)
    mantissa = (raw[:, 1] | raw[:, 2] << 8 | raw[:, 3] << 16 | raw[:, 4] << 24
                | raw[:, 5] << 32)
    fraction = (mantissa & np.uint64((1 << 39) - 1)).astype(np.float64) / float(1 << 39)
    exponent = raw[:, 0].astype(np.int64) - 129
    value = np.ldexp(1.0 + fraction, exponent.astype(np.int32))
    value = np.where((mantissa >> np.uint64(39)) != 0, -value, value)
    return np.where(raw[:, 0] == 0, 0.0, value)


def text(value):
    return f"{value:.3f}"


def main(folder):
    log = os.path.join(folder, "LOG")
    names = sorted(n for n in os.listdir(log) if n.upper().endswith(".LO5"))
    start = time.perf_counter()
    records = np.concatenate([np.fromfile(os.path.join(log, n), dtype=RECORD) for n in names])
    act = np.maximum(real6(records["actual_weight"]), 0.01)
    ref = np.maximum(real6(records["set_weight"]), 0.01)
    dev = (act - ref) / ref * 100.0
    col = dev / PLOT_RANGE * HALF_WIDTH + HALF_WIDTH
    col = np.where(col >= 0, np.floor(col + 0.5), np.ceil(col - 0.5))  # halves away from 0
    shown = (col >= 1) & (col <= 639)
    lines = []
    for label, d in (("total", dev), ("shown", dev[shown])):
        average = d.sum() / len(d) if len(d) else 0.0
        sd = np.sqrt(np.square(d - average).sum() / len(d)) if len(d) else 0.0
        lines.append(f"{label} count {len(d)} average {text(average)} sd {text(sd)}")
    counts = np.bincount(col[shown].astype(np.int64), minlength=640)
    lines.append("columns " + " ".join(str(c) for c in counts))
    seconds = time.perf_counter() - start
    print("\n".join(lines))
    print(f"seconds {seconds:.6f}")


if __name__ == "__main__":
    main(sys.argv[1])
