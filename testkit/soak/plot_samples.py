#!/usr/bin/env python3
"""Draws the soak's samples as one SVG: resident memory, open descriptors and
threads of the program against time, one panel each, with the run's events
(kills, restarts, the printer's outage, the quiet samples) as vertical lines.
A day's cards (CARDS.csv: each card's time from the phone's commit to a
screen) add a panel of each minute's p95.

    plot_samples.py SAMPLES.csv EVENTS.csv OUT.svg TITLE [CARDS.csv]
"""
import csv
import math
import sys
from xml.sax.saxutils import escape

WIDTH, PANEL, GAP, LEFT, RIGHT, TOP = 900, 150, 40, 70, 20, 64
SERIES = [("resident_kb", "resident memory (MB)", 1 / 1024, "#1f5fa8"),
          ("descriptors", "open descriptors", 1, "#b8571b"),
          ("threads", "threads", 1, "#2d8a3e")]
CARD_CLIP_MS = 1000  # the outages' minutes would flatten the rest


def read(path):
    with open(path, newline="") as f:
        return list(csv.DictReader(f))


def nice_ceiling(value):
    for step in (1, 2, 5, 10, 20, 25, 50, 100, 200, 250, 500, 1000):
        if value <= step * 5:
            return step * 5, step
    return value, value / 5


def card_minutes(cards_path, events):
    """Each minute's p95 of the cards committed in it, as sample rows."""
    start = next(float(e["seconds"]) for e in events if e["event"].endswith("bills each"))
    minutes = {}
    for card in read(cards_path):
        minutes.setdefault(int(float(card["seconds"]) // 60), []).append(float(card["ms"]))
    rows = []
    for minute, values in sorted(minutes.items()):
        values.sort()
        rows.append({"seconds": start + minute * 60 + 30, "pid": "cards",
                     "card_ms": min(CARD_CLIP_MS, values[math.ceil(0.95 * len(values)) - 1])})
    return rows


def main(samples_path, events_path, out_path, title, cards_path=None):
    samples = read(samples_path)
    events = read(events_path)
    if not samples:
        sys.exit("plot_samples.py: no samples")
    series = [(samples,) + s for s in SERIES]
    if cards_path:
        series.append((card_minutes(cards_path, events), "card_ms",
                       f"card p95 each minute, phone commit to screen (ms; above {CARD_CLIP_MS} drawn at it)", 1,
                       "#8a2d7a"))
    end = max(float(r["seconds"]) for r in samples + events)
    x_of = lambda s: LEFT + (WIDTH - LEFT - RIGHT) * s / end
    shown = [e for e in events if not e["event"].startswith(("service goes on", "20 phones"))]
    legend_rows = (len(shown) + 1) // 2
    height = TOP + len(series) * (PANEL + GAP) + 50 + 14 * legend_rows
    out = [f'<svg xmlns="http://www.w3.org/2000/svg" width="{WIDTH}" height="{height}" '
           f'font-family="DejaVu Sans, sans-serif" font-size="11">',
           f'<rect width="{WIDTH}" height="{height}" fill="white"/>',
           f'<text x="{LEFT}" y="20" font-size="14">{escape(title)}</text>']
    for number, event in enumerate(shown, 1):
        out.append(f'<text x="{x_of(float(event["seconds"])):.1f}" y="{TOP - 22}" text-anchor="middle" '
                   f'font-size="9" fill="#555">{number}</text>')
    for index, (rows, column, label, scale, colour) in enumerate(series):
        top = TOP + index * (PANEL + GAP)
        values = [float(r[column]) * scale for r in rows]
        ceiling, step = nice_ceiling(max(values, default=0) * 1.1 or 1)
        y_of = lambda v: top + PANEL - PANEL * v / ceiling
        out.append(f'<text x="{LEFT}" y="{top - 6}" font-weight="bold">{escape(label)}</text>')
        tick = 0
        while tick <= ceiling + 1e-9:
            y = y_of(tick)
            out.append(f'<line x1="{LEFT}" x2="{WIDTH - RIGHT}" y1="{y:.1f}" y2="{y:.1f}" stroke="#e4e4e4"/>')
            out.append(f'<text x="{LEFT - 6}" y="{y + 4:.1f}" text-anchor="end">{tick:g}</text>')
            tick += step
        for event in shown:
            x = x_of(float(event["seconds"]))
            out.append(f'<line x1="{x:.1f}" x2="{x:.1f}" y1="{top}" y2="{top + PANEL}" stroke="#999" '
                       f'stroke-dasharray="3,3"><title>{escape(event["event"])}</title></line>')
        # One line per run of the same process: a restart starts a new line.
        runs = []
        for row, value in zip(rows, values):
            if not runs or runs[-1][0] != row["pid"]:
                runs.append((row["pid"], []))
            runs[-1][1].append(f'{x_of(float(row["seconds"])):.1f},{y_of(value):.1f}')
        for _, points in runs:
            out.append(f'<polyline points="{" ".join(points)}" fill="none" stroke="{colour}" stroke-width="1.6"/>')
        out.append(f'<rect x="{LEFT}" y="{top}" width="{WIDTH - LEFT - RIGHT}" height="{PANEL}" fill="none" '
                   f'stroke="#444"/>')
    axis = TOP + len(series) * (PANEL + GAP) - GAP + 16
    minutes = int(end // 60)
    for minute in range(0, minutes + 1, max(1, minutes // 15)):
        out.append(f'<text x="{x_of(minute * 60):.1f}" y="{axis}" text-anchor="middle">{minute}</text>')
    out.append(f'<text x="{(LEFT + WIDTH - RIGHT) / 2}" y="{axis + 16}" text-anchor="middle">minutes</text>')
    for number, event in enumerate(shown, 1):
        column, row = divmod(number - 1, legend_rows)
        x = LEFT + column * (WIDTH - LEFT) // 2
        out.append(f'<text x="{x}" y="{axis + 34 + 14 * row}" font-size="10" fill="#555">'
                   f'{number}  {float(event["seconds"]) / 60:.1f} min: {escape(event["event"])}</text>')
    out.append("</svg>")
    with open(out_path, "w") as f:
        f.write("\n".join(out) + "\n")


if __name__ == "__main__":
    if len(sys.argv) not in (5, 6):
        sys.exit(__doc__)
    main(*sys.argv[1:])
