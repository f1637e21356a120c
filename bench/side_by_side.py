"""Prints p50, p95 and max of the samples of two builds run in turns.

    python3 bench/side_by_side.py RESULTS TITLE BEFORE_LABEL

RESULTS holds lines "WAY MEASURE MS", WAY "before" or "after" and MEASURE a
name without blanks ("sample" when there is one measure); other lines are
ignored. A measure's name is shown with its underscores as blanks.
Percentiles by nearest rank.
"""
import sys

samples = {}
for line in open(sys.argv[1]):
    parts = line.split()
    if len(parts) == 3 and parts[0] in ("before", "after"):
        try:
            samples.setdefault(parts[1], {}).setdefault(parts[0], []).append(float(parts[2]))
        except ValueError:
            pass


def percentile(values, share):
    values = sorted(values)
    return values[min(len(values) - 1, max(0, -(-int(share * 1000) * len(values) // 1000) - 1))]


for measure, ways in samples.items():
    title = sys.argv[2] if measure == "sample" else measure.replace("_", " ")
    print(f"{title:<48} samples      p50      p95      max")
    for way, label in (("before", f"before ({sys.argv[3]})"), ("after", "after (this tree)")):
        v = ways.get(way, [])
        if v:
            print(f"  {label:<46} {len(v):>7} {percentile(v, .5):>6.1f} ms {percentile(v, .95):>5.1f} ms"
                  f" {max(v):>5.1f} ms")
    if ways.get("before") and ways.get("after"):
        b, a = ways["before"], ways["after"]
        print(f"  before / after p50 {percentile(b, .5) / percentile(a, .5):.2f}x"
              f"  p95 {percentile(b, .95) / percentile(a, .95):.2f}x")
