"""Prints p50, p95 and max of the samples of two builds run in turns.

    python3 bench/side_by_side.py RESULTS TITLE BEFORE_LABEL

RESULTS holds lines "before sample MS" and "after sample MS" (other lines
are ignored); percentiles by nearest rank.
"""
import sys

samples = {}
for line in open(sys.argv[1]):
    parts = line.split()
    if len(parts) == 3 and parts[1] == "sample":
        samples.setdefault(parts[0], []).append(float(parts[2]))


def percentile(values, share):
    values = sorted(values)
    return values[min(len(values) - 1, max(0, -(-int(share * 1000) * len(values) // 1000) - 1))]


print(f"{sys.argv[2]:<40} samples      p50      p95      max")
for way, label in (("before", f"before ({sys.argv[3]})"), ("after", "after (this tree)")):
    v = samples.get(way, [])
    if v:
        print(f"  {label:<38} {len(v):>7} {percentile(v, .5):>6.1f} ms {percentile(v, .95):>5.1f} ms {max(v):>5.1f} ms")
if samples.get("before") and samples.get("after"):
    b, a = samples["before"], samples["after"]
    print(f"  before / after p50 {percentile(b, .5) / percentile(a, .5):.2f}x"
          f"  p95 {percentile(b, .95) / percentile(a, .95):.2f}x")
