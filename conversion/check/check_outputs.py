"""Reads the converter's sample outputs with independent tools: every NMEA line must parse
with its checksum checked, and every CSV row must hold 9 + 2 x cells fields."""
import csv
import pathlib
import sys

import pynmea2

folder = pathlib.Path(sys.argv[1])
samples = [line.split() for line in (folder / "samples.txt").read_text().splitlines() if line]
errors = 0
nmea_files = sorted(folder.glob("*.nmea"))
if not nmea_files:
    print("no .nmea files")
    errors += 1
for path in nmea_files:
    for line in path.read_bytes().decode("ascii").split("\r\n")[:-1]:
        try:
            pynmea2.parse(line, check=True)
        except pynmea2.ParseError as e:
            print(f"{path.name}: {line!r}: {e}")
            errors += 1
for name, cells, delimiter in samples:
    path = folder / f"{name}.csv"
    with open(path, newline="") as f:
        rows = list(csv.reader(f, delimiter=delimiter))
    if len(rows) != 5:
        print(f"{path.name}: {len(rows)} rows")
        errors += 1
    for row in rows:
        if len(row) != 9 + 2 * int(cells):
            print(f"{path.name}: {len(row)} fields in {row}")
            errors += 1
sys.exit(1 if errors else 0)
