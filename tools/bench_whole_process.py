#!/usr/bin/python3
"""Times whole processes: ferrolan against ngspice on the same networks and frequencies.

Every program is started directly (posix_spawn, no shell in between), its input from a file and
its output to /dev/null; the programs of a job run one after the other, in an order shuffled
afresh for every run (the same orders at every invocation), so that all of them see the same
machine and none always follows the same neighbour (a program started right after another copy
of itself finds more of it in the caches). For each job and program the
script prints the medians of the wall time, of the processor time (user + system, all threads)
and of the peak resident memory, and the ratio of ngspice's wall time to each program's; then
the same ratio taken round by round and its median ("paired": the machine drifts between
states during a run, and the programs of one round see the same state), and for ferrolan's
rows the median of their processor time over ferrolan-1's in the same round ("cpu/1").

  tools/bench_whole_process.py [--runs N] [--jobs ladder50,...] [--program NAME=PATH[:ENV=V]]
                               [--alongside N]

--alongside N adds the row ferrolan-1xN: N copies of ferrolan-1 started at once, the processor
time of each. Cores busy at once run slower each on many machines (shared caches, memory,
clocks, a virtual machine's processors sharing physical cores), and this shows by how much
apart from any thread of the program: the floor of the default threads' processor time is
about that row's, not ferrolan-1's.

Programs: `ferrolan` (the default threads) and `ferrolan-1` (FERROLAN_THREADS=1) from
build-bench/ (built in Release unless FERROLAN names a binary), `ngspice -b`, and `empty`, a
static program that does nothing (the floor of starting a process here). Every program but
ngspice (installed) is started from a copy written into a scratch directory in one piece, so that
the page cache holds them all alike (see settled_copy). --program adds one,
for example a build from before a change: --program before=/tmp/old/ferrolan.

Jobs: quit (the program started and ended at once; ngspice reads a one-resistor deck and
does nothing), ladderN and denseN for N in 5, 10, 20, 50 (an LC ladder, or every node coupled to every
other, 202 points from 1 MHz in steps of 495 kHz, typed in), and ladder50-long: the 50-node ladder
read from a circuit file whose LIn step is 4.95 kHz, 20,002 points.
"""
import argparse
import os
import random
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def typed_network(kind, n):
    """The network as typed ferrolan lines and as a SPICE deck without its analysis lines."""
    load = 2 if kind == "dense" else n
    typed = ["RS 50", "RL 50", "SO 1", "LO %d" % load, "A E"]
    deck = ["%s %d" % (kind, n), "Vi vin 0 AC 1", "Rs vin n1 50", "Rl n%d 0 50" % load]
    if kind == "ladder":
        for a in range(1, n):
            typed += ["IND L%d %d %d 100n" % (a, a, a + 1), "CAP C%d %d 0 40p" % (a, a + 1)]
            deck += ["L%d n%d n%d 100n" % (a, a, a + 1), "C%d n%d 0 40p" % (a, a + 1)]
    else:
        count = 0
        for a in range(1, n + 1):
            typed.append("RES G%d %d 0 %d" % (a, a, 1000 + a))
            deck.append("RG%d n%d 0 %d" % (a, a, 1000 + a))
            for b in range(a + 1, n + 1):
                count += 1
                if count % 2 == 0:
                    typed.append("RES R%d.%d %d %d %d" % (a, b, a, b, 100 + a + b))
                    deck.append("R%d.%d n%d n%d %d" % (a, b, a, b, 100 + a + b))
                else:
                    typed.append("CAP C%d.%d %d %d %dp" % (a, b, a, b, a + b))
                    deck.append("C%d.%d n%d n%d %dp" % (a, b, a, b, a + b))
    return typed, deck, load


def write(path, lines, end="\n"):
    with open(path, "w", newline="") as f:
        f.write(end.join(lines) + end)


def make_jobs(work, ferrolan, wanted):
    """{job: (ferrolan input, ngspice deck)} for the wanted jobs."""
    jobs = {}
    if "quit" in wanted:
        write(os.path.join(work, "quit.txt"), ["QUIT"])
        write(os.path.join(work, "quit.cir"), ["quit", "R1 1 0 1", ".end"])
        jobs["quit"] = (os.path.join(work, "quit.txt"), os.path.join(work, "quit.cir"))
    for kind in ("ladder", "dense"):
        for n in (5, 10, 20, 50):
            name = "%s%d" % (kind, n)
            long_job = name == "ladder50" and "ladder50-long" in wanted
            if name not in wanted and not long_job:
                continue
            typed, deck, load = typed_network(kind, n)
            out = os.path.join(work, name + ".out")
            tail = [".control", "run", "wrdata %s v(n%d)" % (out, load), ".endc", ".end"]
            if name in wanted:
                write(os.path.join(work, name + ".txt"),
                      typed + ["", "A F", "LIN 1M 100M 495K", "", "AN", "QUIT"])
                write(os.path.join(work, name + ".cir"),
                      deck + [".ac lin 202 1meg 100.495meg"] + tail)
                jobs[name] = (os.path.join(work, name + ".txt"), os.path.join(work, name + ".cir"))
            if long_job:
                # The program writes the circuit file; its LIn step is then made smaller than
                # entry allows, as a file may hold.
                save = os.path.join(work, "save.txt")
                write(save, typed + ["", "A F", "LIN 1M 100M 495K", "", "SA C LAD50", "QUIT"])
                with open(save) as i, open(os.devnull, "w") as o:
                    subprocess.run([ferrolan], stdin=i, stdout=o, cwd=work, check=True,
                                   env=dict(os.environ, TERM="h19"))
                path = os.path.join(work, "LAD50.CKT")
                with open(path, "rb") as f:
                    text = f.read()
                text = text.replace(b"  495.0000k\r\n", b"    4.9500k\r\n")
                with open(path, "wb") as f:
                    f.write(text)
                write(os.path.join(work, "long.txt"), ["GET LAD50", "AN", "QUIT"])
                write(os.path.join(work, "long.cir"),
                      deck + [".ac lin 20002 1meg 100.00495meg"] + tail)
                jobs["ladder50-long"] = (os.path.join(work, "long.txt"),
                                         os.path.join(work, "long.cir"))
    return jobs


def run_once(argv, env, stdin_path, cwd):
    """(wall seconds, processor seconds) of one whole process."""
    fin = os.open(stdin_path, os.O_RDONLY)
    fout = os.open(os.devnull, os.O_WRONLY)
    old = os.getcwd()
    os.chdir(cwd)
    try:
        t0 = time.perf_counter()
        pid = os.posix_spawn(argv[0], argv, env,
                             file_actions=[(os.POSIX_SPAWN_DUP2, fin, 0),
                                           (os.POSIX_SPAWN_DUP2, fout, 1),
                                           (os.POSIX_SPAWN_DUP2, fout, 2)])
        _, status, usage = os.wait4(pid, 0)
        t1 = time.perf_counter()
    finally:
        os.chdir(old)
        os.close(fin)
        os.close(fout)
    return t1 - t0, usage.ru_utime + usage.ru_stime


def run_together(argv, env, stdin_path, cwd, count):
    """(wall seconds until the last ends, mean processor seconds of each) of `count` copies of
    one process started at once."""
    old = os.getcwd()
    os.chdir(cwd)
    fds = []
    try:
        t0 = time.perf_counter()
        pids = []
        for _ in range(count):
            fin = os.open(stdin_path, os.O_RDONLY)
            fout = os.open(os.devnull, os.O_WRONLY)
            fds += [fin, fout]
            pids.append(os.posix_spawn(argv[0], argv, env,
                                       file_actions=[(os.POSIX_SPAWN_DUP2, fin, 0),
                                                     (os.POSIX_SPAWN_DUP2, fout, 1),
                                                     (os.POSIX_SPAWN_DUP2, fout, 2)]))
        cpu = 0.0
        for pid in pids:
            _, status, usage = os.wait4(pid, 0)
            cpu += usage.ru_utime + usage.ru_stime
        t1 = time.perf_counter()
    finally:
        os.chdir(old)
        for fd in fds:
            os.close(fd)
    return t1 - t0, cpu / count


def settled_copy(path, work, copies):
    """A copy of the program at path, written into work in one piece (once per path).

    How a file was written decides how the page cache holds it: a linker writes its output in
    small pieces, and every start of that file then costs about 0.2 ms more here than a start of
    the same bytes written in one piece, as an installed copy is, until the file is read afresh.
    Every program timed here is started from such a copy, whoever wrote it."""
    if path not in copies:
        with open(path, "rb") as f:
            data = f.read()
        copy = os.path.join(work, "program%d" % len(copies))
        with open(copy, "wb") as f:
            f.write(data)
        os.chmod(copy, 0o755)
        copies[path] = copy
    return copies[path]


def build_empty(work):
    src = os.path.join(work, "empty.cpp")
    exe = os.path.join(work, "empty")
    write(src, ["int main() { return 0; }"])
    subprocess.run(["g++", "-O2", "-static-pie", "-fPIE", src, "-o", exe], check=True)
    return exe


# The peak resident memory of a child is only its own when the parent that starts it is small
# (a child started from this interpreter inherits the interpreter's high-water mark): a tiny
# static program starts it and prints its peak in kilobytes.
PEAK_SOURCE = r"""
#include <stdio.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
int main(int argc, char** argv) {
  pid_t pid = fork();
  if (pid == 0) { execv(argv[1], argv + 1); _exit(127); }
  int status; struct rusage u;
  if (wait4(pid, &status, 0, &u) < 0) return 1;
  fprintf(stderr, "%ld\n", u.ru_maxrss);
  return 0;
}
"""


def build_peak(work):
    src = os.path.join(work, "peak.c")
    exe = os.path.join(work, "peak")
    with open(src, "w") as f:
        f.write(PEAK_SOURCE)
    subprocess.run(["gcc", "-O2", "-static", src, "-o", exe], check=True)
    return exe


def peak_kb(peak, argv, env, stdin_path, cwd):
    with open(stdin_path) as i, open(os.devnull, "w") as o:
        r = subprocess.run([peak] + argv, stdin=i, stdout=o, stderr=subprocess.PIPE, cwd=cwd,
                           env=env, text=True)
    return int(r.stderr.strip().splitlines()[-1])


def main():
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    p.add_argument("--runs", type=int, default=30)
    p.add_argument("--jobs", default="quit,ladder5,ladder10,ladder20,ladder50,dense5,dense10,"
                                     "dense20,dense50,ladder50-long")
    p.add_argument("--program", action="append", default=[],
                   help="NAME=PATH[:VAR=VALUE...], timed beside the others")
    p.add_argument("--no-ngspice", action="store_true")
    p.add_argument("--alongside", type=int, default=0, metavar="N",
                   help="also time N copies of ferrolan-1 started at once (row ferrolan-1xN, "
                        "processor time of each): what N busy cores cost on this machine")
    args = p.parse_args()
    wanted = args.jobs.split(",")

    ferrolan = os.environ.get("FERROLAN")
    if not ferrolan:
        build = os.path.join(ROOT, "build-bench")
        for cmd in (["cmake", "-S", ROOT, "-B", build, "-DCMAKE_BUILD_TYPE=Release",
                     "-DFERROLAN_TESTS=OFF", "-DFERROLAN_BENCH=ON"],
                    ["cmake", "--build", build, "-j8", "--target", "ferrolan"]):
            r = subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
            if r.returncode != 0:
                sys.exit(r.stdout)
        ferrolan = os.path.join(build, "ferrolan")
    ferrolan = os.path.abspath(ferrolan)

    base_env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "TERM": "h19", "HOME": "/tmp"}
    # (name, argv before the input, extra environment, takes the deck)
    programs = [("ferrolan", [ferrolan], {}, False),
                ("ferrolan-1", [ferrolan], {"FERROLAN_THREADS": "1"}, False)]
    if args.alongside > 1:
        programs.append(("ferrolan-1x%d" % args.alongside, [ferrolan], {"FERROLAN_THREADS": "1"},
                         False))
    for entry in args.program:
        name, rest = entry.split("=", 1)
        parts = rest.split(":")
        env = dict(kv.split("=", 1) for kv in parts[1:])
        programs.append((name, [os.path.abspath(parts[0])], env, False))
    ngspice = None
    if not args.no_ngspice:
        for d in os.environ.get("PATH", "").split(":"):
            if os.access(os.path.join(d, "ngspice"), os.X_OK):
                ngspice = os.path.join(d, "ngspice")
                break
        if ngspice is None:
            sys.exit("ngspice is not installed (apt-get install ngspice), or give --no-ngspice")
        programs.append(("ngspice", [ngspice, "-b"], {}, True))

    with tempfile.TemporaryDirectory() as work:
        programs.append(("empty", [build_empty(work)], {}, False))
        copies = {}
        programs = [(name, [settled_copy(argv[0], work, copies)] + argv[1:] if name != "ngspice"
                     else argv, env, takes_deck) for name, argv, env, takes_deck in programs]
        peak = build_peak(work)
        jobs = make_jobs(work, ferrolan, wanted)
        print("%-14s %-12s %10s %10s %8s %9s %8s %8s" % ("job", "program", "wall ms", "cpu ms",
                                                         "peak MB", "ngspice/x", "paired",
                                                         "cpu/1"))
        for job in wanted:
            typed, deck = jobs[job]
            times = {name: [] for name, _, _, _ in programs}
            shuffle = random.Random(job)
            for r in range(args.runs):
                order = list(programs)
                shuffle.shuffle(order)
                for name, argv, env, takes_deck in order:
                    if name == "empty" and job != wanted[0]:
                        continue  # once is enough: it does nothing with any input
                    cmd = argv + [deck] if takes_deck else argv
                    stdin = os.devnull if takes_deck else typed
                    if name.startswith("ferrolan-1x"):
                        times[name].append(run_together(cmd, dict(base_env, **env), stdin, work,
                                                        args.alongside))
                    else:
                        times[name].append(run_once(cmd, dict(base_env, **env), stdin, work))
            spice = statistics.median(t[0] for t in times["ngspice"]) if ngspice else None
            one = times["ferrolan-1"]
            for name, argv, env, takes_deck in programs:
                if not times[name]:
                    continue
                wall = statistics.median(t[0] for t in times[name])
                cpu = statistics.median(t[1] for t in times[name])
                cmd = argv + [deck] if takes_deck else argv
                mem = peak_kb(peak, cmd, dict(base_env, **env),
                              os.devnull if takes_deck else typed, work) / 1024
                ratio = "%9.1f" % (spice / wall) if spice else "%9s" % "-"
                # The same ratios round by round (each round's programs ran one after the other,
                # on the machine in one state), their medians.
                paired = "%8s" % "-"
                if ngspice and len(times[name]) == len(times["ngspice"]):
                    paired = "%8.1f" % statistics.median(
                        s[0] / t[0] for s, t in zip(times["ngspice"], times[name]))
                per_one = "%8s" % "-"
                if name.startswith("ferrolan") and len(times[name]) == len(one):
                    per_one = "%8.2f" % statistics.median(t[1] / o[1] for t, o in zip(times[name], one))
                print("%-14s %-12s %10.2f %10.2f %8.1f %s %s %s" % (job, name, wall * 1e3,
                                                                    cpu * 1e3, mem, ratio, paired,
                                                                    per_one))
            sys.stdout.flush()


if __name__ == "__main__":
    main()
