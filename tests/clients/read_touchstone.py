"""Loads a Touchstone 1.1 file with scikit-rf and compares it with the values expected.

Usage: read_touchstone.py FILE.S2P EXPECTED
EXPECTED holds a first line with the two reference resistances, then one line per frequency:
the frequency and S11 S21 S12 S22 as real and imaginary parts, every number as a C hex float.
Exit status 0 when every value is the same double, 1 (with the differences on stderr) otherwise,
2 when scikit-rf is not installed.
"""
import sys

try:
    import skrf
except ImportError:
    sys.exit(2)


def main():
    network = skrf.Network(sys.argv[1])
    with open(sys.argv[2]) as f:
        lines = [[float.fromhex(v) for v in line.split()] for line in f if line.strip()]
    references, rows = lines[0], lines[1:]
    faults = []
    if len(network.f) != len(rows):
        faults.append("%d frequencies read, %d expected" % (len(network.f), len(rows)))
    for n, row in enumerate(rows[: len(network.f)]):
        if network.f[n] != row[0]:
            faults.append("frequency %d: %r, expected %r" % (n, network.f[n], row[0]))
        # S11 S21 S12 S22 as written, into the matrix [[S11, S12], [S21, S22]].
        for k, (i, j) in enumerate(((0, 0), (1, 0), (0, 1), (1, 1))):
            want = complex(row[1 + 2 * k], row[2 + 2 * k])
            got = complex(network.s[n, i, j])
            if got != want:
                faults.append("at %r Hz S%d%d: %r, expected %r" % (row[0], i + 1, j + 1, got, want))
        for port in (0, 1):
            if complex(network.z0[n, port]) != complex(references[port]):
                faults.append("at %r Hz reference %d: %r" % (row[0], port + 1, network.z0[n, port]))
    for fault in faults[:20]:
        print(fault, file=sys.stderr)
    sys.exit(1 if faults else 0)


main()
