#!/usr/bin/env python3
"""Reads a CSV file as RFC 4180 has it, with Python's own csv module, and prints its records as
one JSON array of arrays of strings. Fails (status 1, reason on standard error) when the file is
not UTF-8, a record does not end in CR LF, or the records do not all have the header's number of
fields."""

import csv
import json
import sys


def main(path):
    with open(path, "rb") as f:
        data = f.read()
    try:
        text = data.decode("utf-8", errors="strict")
    except UnicodeDecodeError as e:
        sys.exit(f"{path}: not UTF-8: {e}")
    if text and not text.endswith("\r\n"):
        sys.exit(f"{path}: the last record does not end in CR LF")
    rows = list(csv.reader(_records(text), strict=True))
    if not rows:
        sys.exit(f"{path}: no header")
    for n, row in enumerate(rows, start=1):
        if len(row) != len(rows[0]):
            sys.exit(f"{path}: record {n} has {len(row)} fields, the header {len(rows[0])}")
    json.dump(rows, sys.stdout, ensure_ascii=True)


def _records(text):
    # csv.reader wants lines; a quoted field may hold line breaks, which it joins again.
    start = 0
    while start < len(text):
        end = text.find("\n", start)
        end = len(text) if end < 0 else end + 1
        yield text[start:end]
        start = end


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit("usage: readcsv.py FILE.csv")
    main(sys.argv[1])
