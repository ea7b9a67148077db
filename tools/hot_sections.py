#!/usr/bin/python3
"""Writes the linker script that puts the code a usual run executes side by side.

A static program's code pages come into memory one fault at a time, each fault mapping the
64 KiB around it: the functions that starting, typing a circuit in, analysing it, writing the
table and ending execute lie spread over some 25 such windows of the 2.5 MB of code. Listed
first, in a section of their own, they fill three or four.

  tools/hot_sections.py --binary build-rel/ferrolan --map build-rel/ferrolan.map \\
      > cmake/hot_sections.ld

The program is run under callgrind with the benchmark's jobs (QUIT, the 50-node ladder typed in
and analysed); every function it executed is looked up in the linker's map (-Wl,-Map, linked
with -ffunction-sections for the program's own code), and the input section that holds it is
listed, as archive:member(section). Patterns that match nothing (another library build) are
passed over by the linker, so a stale list costs only the ordering.

The read-only data the same runs read (string literals, constants, the mathematical functions'
tables: some 30 KB spread over nine windows of the 0.9 MB of .rodata) is found by a run under
valgrind's lackey, which lists every load, and listed before .rodata the same way. With
--earlier, the sections of an earlier list's code and read-only data that these runs did not
touch are kept (a merged constant is read from whichever copy the linker kept: run it twice).
"""
import argparse
import bisect
import os
import re
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

# What every start executes outside valgrind's view: the entry point, and the C library's set-up
# of the kernel's vDSO (valgrind offers none).
DATA_SECTION_MAX = 4096  # bytes: a larger data section stays where it was
RODATA_SECTION_MAX = 16384  # bytes: a larger read-only section stays where it was

# Read-only data read outside valgrind's view (found with perf record -e page-faults -d): the
# names the kernel reads from the program (the path of the program's own file, the empty path of
# fstat, the zone file's path), and the C library's time strings, read by its AVX-512 string
# functions.
NATIVE_RODATA = ["*libc.a:dl-origin.o(.rodata.str1.1)", "*libc.a:fstat64.o(.rodata.str1.1)",
                 "*libc.a:tzfile.o(.rodata.str1.1)", "*libc.a:C-time.o(.rodata.str1.1)"]

# Data every start writes that belongs to files without code of their own in the list (found
# with perf record -e page-faults -d).
TOUCHED_DATA = ["environ", "_IO_stdfile_0_lock", "_IO_stdfile_1_lock", "_IO_stdfile_2_lock",
                "__libc_enable_secure", "_r_debug_extended", "__pthread_force_elision",
                "_dl_main_map", "__default_pthread_attr"]

NATIVE_ONLY = ["_start", "_dl_new_object", "_dl_lookup_symbol_x", "_dl_setup_hash",
               "_dl_add_to_namespace_list", "frame_dummy", "___pthread_mutex_lock",
               "___pthread_mutex_unlock"]


def bench_module():
    sys.path.insert(0, os.path.join(ROOT, "tools"))
    import bench_whole_process
    return bench_whole_process


def job_inputs(work):
    """The benchmark's typed jobs, as files."""
    bench = bench_module()
    paths = []
    quit_path = os.path.join(work, "quit.txt")
    bench.write(quit_path, ["QUIT"])
    paths.append(quit_path)
    typed, _, _ = bench.typed_network("ladder", 50)
    ladder = os.path.join(work, "ladder50.txt")
    bench.write(ladder, typed + ["", "A F", "LIN 1M 100M 495K", "", "AN", "QUIT"])
    paths.append(ladder)
    return paths


def executed_functions(binary, inputs, work):
    """The names (demangled) of every function the runs executed."""
    names = set()
    for i, path in enumerate(inputs):
        out = os.path.join(work, "callgrind.%d" % i)
        with open(path) as stdin, open(os.devnull, "w") as devnull:
            subprocess.run(["valgrind", "--tool=callgrind", "--callgrind-out-file=" + out, binary],
                           stdin=stdin, stdout=devnull, stderr=devnull, check=True, cwd=work,
                           env=dict(os.environ, TERM="h19"))
        text = subprocess.run(["callgrind_annotate", "--threshold=100", "--inclusive=yes", out],
                              capture_output=True, text=True, check=True).stdout
        for line in text.splitlines():
            m = re.match(r"\s*[\d,]+ \([ \d.%]+\)\s+\S*?:(.*) \[[^\]]*\]$", line)
            if m:
                names.add(re.sub(r"'\d+$", "", m.group(1)))
    return names


def read_only_offsets(binary, inputs, work):
    """The offsets in the program file of every byte of .rodata that the runs loaded."""
    header = subprocess.run(["readelf", "-hSW", binary], capture_output=True, text=True,
                            check=True).stdout
    entry = int(re.search(r"Entry point address:\s+0x([0-9a-f]+)", header).group(1), 16)
    ranges = [(int(m.group(1), 16), int(m.group(1), 16) + int(m.group(2), 16)) for m in
              re.finditer(r"\]\s+\.rodata(?:\.ferrolan_hot)?\s+PROGBITS\s+([0-9a-f]+)\s+"
                          r"[0-9a-f]+\s+([0-9a-f]+)", header)]
    start, end = min(r[0] for r in ranges), max(r[1] for r in ranges)
    offsets = set()
    for i, path in enumerate(inputs):
        log = os.path.join(work, "lackey.%d" % i)
        with open(path) as stdin, open(os.devnull, "w") as devnull:
            subprocess.run(["valgrind", "--tool=lackey", "--trace-mem=yes", "--log-file=" + log,
                            binary], stdin=stdin, stdout=devnull, stderr=devnull, check=True,
                           cwd=work, env=dict(os.environ, TERM="h19"))
        base = None
        with open(log) as f:
            for line in f:
                if base is None:
                    # The first instruction is the entry point: where the program was loaded.
                    if line.startswith("I "):
                        base = int(line[3:].split(",")[0], 16) - entry
                    continue
                if line[:2] in (" L", " M"):
                    offset = int(line[3:].split(",")[0], 16) - base
                    if start <= offset < end:
                        offsets.add(offset)
        os.remove(log)
    return offsets


def earlier_entries(path, output):
    """The entries of one output section of an earlier list, in its order."""
    entries = []
    section = None
    with open(path) as f:
        for line in f:
            m = re.match(r"^\s+(\.\S+) :$", line)
            if m:
                section = m.group(1)
                continue
            if section == output and line.startswith("    *"):
                entries.append(line.strip())
    return entries


def function_addresses(binary, names, kinds="tTwWi"):
    """The addresses of the named functions (every one of a name that several files define)."""
    text = subprocess.run(["nm", "--demangle", binary], capture_output=True, text=True,
                          check=True).stdout
    addresses = []
    for line in text.splitlines():
        parts = line.split(" ", 2)
        if len(parts) == 3 and parts[1] in kinds and parts[2] in names:
            addresses.append(int(parts[0], 16))
    return sorted(set(addresses))


def input_sections(map_path, outputs=(".text", ".text.ferrolan_hot")):
    """(start, size, file, section) of every input section of the named output sections."""
    sections = []
    output = None
    pending = None
    with open(map_path) as f:
        for line in f:
            m = re.match(r"^(\.\S+)", line)
            if m:
                output = m.group(1)
                continue
            if output not in outputs:
                continue
            m = re.match(r"^ (\.\S+|COMMON)\s+0x([0-9a-f]+)\s+0x([0-9a-f]+) (\S.*)$", line)
            if m:
                sections.append((int(m.group(2), 16), int(m.group(3), 16), m.group(4).strip(),
                                 m.group(1)))
                pending = None
                continue
            m = re.match(r"^ (\.\S+)$", line)
            if m:
                pending = m.group(1)
                continue
            m = re.match(r"^\s+0x([0-9a-f]+)\s+0x([0-9a-f]+) (\S.*)$", line)
            if m and pending:
                sections.append((int(m.group(1), 16), int(m.group(2), 16), m.group(3).strip(),
                                 pending))
            pending = None
    return sorted(s for s in sections if s[1] > 0)


def file_pattern(path):
    """archive:member, or the object file's name, as a linker script names an input file."""
    m = re.match(r"^(.*)\((.*)\)$", path)
    if m:
        return "*%s:%s" % (os.path.basename(m.group(1)), m.group(2))
    return "*" + os.path.basename(path)


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--binary", required=True)
    p.add_argument("--map", required=True)
    p.add_argument("--earlier", help="an earlier list whose code sections are kept")
    args = p.parse_args()
    with tempfile.TemporaryDirectory() as work:
        inputs = job_inputs(work)
        names = executed_functions(os.path.abspath(args.binary), inputs, work)
        read_only = read_only_offsets(os.path.abspath(args.binary), inputs, work)
    addresses = function_addresses(args.binary, names | set(NATIVE_ONLY))
    sections = input_sections(args.map)
    starts = [s[0] for s in sections]
    chosen = []
    for address in addresses:
        i = bisect.bisect_right(starts, address) - 1
        if i >= 0 and address < sections[i][0] + sections[i][1]:
            entry = "%s(%s)" % (file_pattern(sections[i][2]), sections[i][3])
            if entry not in chosen:
                chosen.append(entry)
    # valgrind's processor has no AVX-512: the C library's string functions ran in their AVX2
    # versions, where the machine runs the EVEX or AVX-512 ones of the same object family.
    stems = set()
    for entry in chosen:
        m = re.match(r"^\*libc\.a:([a-z]+)-(avx|sse|evex)", entry)
        if m:
            stems.add(m.group(1))
    for s in sections:
        m = re.match(r"^.*libc\.a\(([a-z]+)-[a-z0-9-]*(evex|avx512)[a-z0-9-]*\.o\)$", s[2])
        if m and m.group(1) in stems:
            entry = "%s(%s)" % (file_pattern(s[2]), s[3])
            if entry not in chosen:
                chosen.append(entry)
    size = sum(s[1] for s in sections
               if "%s(%s)" % (file_pattern(s[2]), s[3]) in set(chosen))
    executed = len(chosen)
    if args.earlier:
        present = set("%s(%s)" % (file_pattern(s[2]), s[3]) for s in sections)
        for entry in earlier_entries(args.earlier, ".text.ferrolan_hot"):
            if entry not in chosen and entry in present:
                chosen.append(entry)
    # The read-only data they read, section by section in the order of the program file.
    rodata = []
    read_sections = input_sections(args.map, (".rodata", ".rodata.ferrolan_hot"))
    read_starts = [s[0] for s in read_sections]
    for offset in sorted(read_only):
        i = bisect.bisect_right(read_starts, offset) - 1
        if i >= 0 and offset < read_sections[i][0] + read_sections[i][1] and \
                read_sections[i][1] <= RODATA_SECTION_MAX:
            entry = "%s(%s)" % (file_pattern(read_sections[i][2]), read_sections[i][3])
            if entry not in rodata:
                rodata.append(entry)
    rodata += [entry for entry in NATIVE_RODATA if entry not in rodata]
    # A constant is read from whichever equal copy the linker kept in the same output section,
    # often another file's: the constants of the files whose code runs go along.
    code_files = set(entry.split("(")[0] for entry in chosen)
    for s in read_sections:
        entry = "%s(%s)" % (file_pattern(s[2]), s[3])
        if s[3].startswith(".rodata.cst") and file_pattern(s[2]) in code_files and \
                entry not in rodata:
            rodata.append(entry)
    # Moving sections changes which copy of a merged string or constant is read: the earlier
    # list's read-only sections are kept, in their order, and the new ones follow.
    if args.earlier:
        present = set("%s(%s)" % (file_pattern(s[2]), s[3]) for s in read_sections)
        kept = [entry for entry in earlier_entries(args.earlier, ".rodata.ferrolan_hot")
                if entry in present]
        rodata = kept + [entry for entry in rodata if entry not in kept]
    # The data of the same files, beside each other too: their first writes fault in a few pages
    # instead of one each. Large tables are left where they are.
    files = []
    for entry in chosen:
        name = entry.split("(")[0]
        if name not in files:
            files.append(name)
    data = {".data.ferrolan_hot": [], ".bss.ferrolan_hot": []}
    touched = function_addresses(args.binary, set(TOUCHED_DATA), "dDbBvV")
    for s in input_sections(args.map, (".data", ".bss", ".data.ferrolan_hot", ".bss.ferrolan_hot")):
        holds_touched = any(s[0] <= a < s[0] + s[1] for a in touched)
        if s[1] > DATA_SECTION_MAX or (file_pattern(s[2]) not in files and not holds_touched):
            continue
        kind = ".bss.ferrolan_hot" if s[3].startswith(".bss") or s[3] == "COMMON" else \
            ".data.ferrolan_hot"
        entry = "%s(%s)" % (file_pattern(s[2]), s[3])
        if entry not in data[kind]:
            data[kind].append(entry)
    print("/* The code a usual run executes, the read-only data it reads and its files' data, side")
    print("   by side: written by tools/hot_sections.py (%d input sections of code, %d bytes%s). */"
          % (executed, size, ",\n   and %d of an earlier list" % (len(chosen) - executed)
             if len(chosen) > executed else ""))
    for output, entries, before in ((".text.ferrolan_hot", chosen, ".text"),
                                    (".rodata.ferrolan_hot", rodata, ".rodata"),
                                    (".data.ferrolan_hot", data[".data.ferrolan_hot"], ".data"),
                                    (".bss.ferrolan_hot", data[".bss.ferrolan_hot"], ".bss")):
        print("SECTIONS")
        print("{")
        print("  %s :" % output)
        print("  {")
        for entry in entries:
            print("    " + entry)
        print("  }")
        print("}")
        print("INSERT BEFORE %s;" % before)
    print("%d input sections of code, %d bytes" % (len(chosen), size), file=sys.stderr)


if __name__ == "__main__":
    main()
