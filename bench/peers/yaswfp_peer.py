"""Times Debian's python3-yaswfp over the files named on the command line, read
beforehand, in one process. Prints one JSON line with the medians of the repeats,
in wall-clock and processor time.
Usage: python3 yaswfp_peer.py REPEATS FILE..."""
import io
import json
import statistics
import sys
import time

from yaswfp import swfparser


def parse_all(files):
    tags = failures = 0
    for data in files:
        try:
            tags += len(swfparser.SWFParser(io.BytesIO(data)).tags)
        except Exception:
            failures += 1
    return tags, failures


def main():
    repeats = int(sys.argv[1])
    files = [open(path, "rb").read() for path in sys.argv[2:]]
    times, cpu_times = [], []
    for _ in range(repeats):
        begin, cpu_begin = time.perf_counter(), time.process_time()
        tags, failures = parse_all(files)
        cpu_times.append((time.process_time() - cpu_begin) * 1000)
        times.append((time.perf_counter() - begin) * 1000)
    print(json.dumps({"peer": "yaswfp", "files": len(files), "median_ms": statistics.median(times),
                      "median_cpu_ms": statistics.median(cpu_times), "tags": tags, "failures": failures}))


main()
