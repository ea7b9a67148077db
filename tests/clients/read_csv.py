"""Reads a CSV file of ferrolan with Python's csv module and compares columns with the values
expected.

Usage: read_csv.py FILE.CSV EXPECTED
EXPECTED holds a first line with the column names to compare, then one line per row with those
columns' values as C hex floats, "-" for a field that must be empty.
Exit status 0 when every field reads back to the same double (or is empty where expected), 1 with
the differences on stderr otherwise.
"""
import csv
import sys


def main():
    with open(sys.argv[1], newline="") as f:
        rows = list(csv.DictReader(f, dialect="excel"))
    with open(sys.argv[2]) as f:
        lines = [line.split() for line in f if line.strip()]
    names, expected = lines[0], lines[1:]
    faults = []
    if len(rows) != len(expected):
        faults.append("%d rows read, %d expected" % (len(rows), len(expected)))
    for n, (row, want) in enumerate(zip(rows, expected)):
        for name, value in zip(names, want):
            if name not in row:
                faults.append("no column %s" % name)
                continue
            field = row[name]
            if value == "-":
                if field != "":
                    faults.append("row %d %s: %r, expected empty" % (n + 1, name, field))
            elif field == "" or float(field) != float.fromhex(value):
                faults.append("row %d %s: %r, expected %r" % (n + 1, name, field,
                                                               float.fromhex(value)))
    for fault in faults[:20]:
        print(fault, file=sys.stderr)
    sys.exit(1 if faults else 0)


main()
