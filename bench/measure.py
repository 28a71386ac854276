#!/usr/bin/env python3
"""Runs kvat on the benchmark workloads, side by side with the programs it is
held against, and prints a Markdown table of median wall times, ratios and
peak resident memory, for each build of the programs it is given.

Every round runs each command once, in a fixed order, so that all commands
meet the same state of the machine; a warm-up round comes first. Where the
host allows it, the runs are on one processor under a real-time policy, so
that other work on the machine neither preempts nor moves them. Wall time is
taken around the start and the wait of each process. Peak memory is the
maximum resident set size that GNU time reports for a few further runs of
kvat: a child started from this process would be charged with the memory of
the interpreter it was started from. Standard output goes to a file in the
workload folder, as when the output of a script is redirected, and so does
standard error, where the tools tell what they did: it would clutter the
table's terminal, and is shown only for a run that fails.

Each build (--build LABEL FOLDER, given once or more) is a CMake build
folder: its kvat/kvat (compiler/kvat in builds made before the
libraries had folders of their own), and where they are there its kvatref/kvatref and
unkvat/unkvat, its kvat2po/kvat2po, po2kvat/po2kvat and kvatview/kvatview. The builds' commands
take turns within each round, and the table has the rows of each build in
turn; every build must write the same compiled files.

The micro-benchmark (kvat_bench, when given with the name of its build)
adds the line reader over a source in memory beside the plain memchr scan of
the same bytes: the medians of its repetitions.

The tools (kvatref and unkvat) add the round trip of the long source:
kvatref makes a reference file from it, unkvat turns its compiled file back
into a source; both together are held against kvat's own time.

The translation tools (kvat2po and po2kvat) add kvat2po writing the template
of the full source and po2kvat writing a source from the catalog of its
translation (made by kvat2po --translation before the rounds), each held
against msgfmt compiling that same catalog; the source po2kvat writes must
compile to the translation's own compiled file.

kvatview adds the page of the full source, held against kvat's time on it,
and its size against the source's; where the translation tools are built,
also the page with the catalog's translations beside the texts, its time
held against kvat's on the source (and shown beside po2kvat's on the same
catalog, which it reads as po2kvat does) and its size against the source's
and the catalog's together, which it reads.

A kvat that takes --source-charset adds the translated texts in UTF-8
(FULL_DE_UTF8.TXT, for code page 850) held against the same texts in the
code page (FULL_DE.TXT, kvat without options), and the long source in UTF-8
held against `wc -l` on it; all three must give the same compiled file.

A baseline (--baseline LABEL BUILD_FOLDER: an earlier build's kvat, run in
the same rounds) adds each build's kvat without options on the full, the
long and the errors source held against the baseline's.

usage: measure.py FOLDER --build LABEL BUILD_FOLDER [--build LABEL BUILD_FOLDER]... [--runs N]
                  [--micro LABEL KVAT_BENCH] [--baseline LABEL BUILD_FOLDER]
"""

import json

import argparse
import os
import shutil
import statistics
import subprocess
import sys
import time

KIB = 1024
GNU_TIME = "/usr/bin/time"
MEMORY_LIMIT_MIB = 1


def new_file(folder, name):
    """A new file `name` in `folder`, open for writing."""
    # A new file each run: truncating the last one would have the file system
    # write it out when the program closes it.
    path = os.path.join(folder, name)
    if os.path.exists(path):
        os.remove(path)
    return os.open(path, os.O_WRONLY | os.O_CREAT | os.O_EXCL, 0o644)


def run_once(argv, folder, out_name, err_name):
    """Runs `argv` in `folder` with its output in `out_name` and its standard
    error in `err_name`; gives the exit status and the wall time in ms."""
    out = new_file(folder, out_name)
    err = new_file(folder, err_name)
    try:
        actions = [(os.POSIX_SPAWN_DUP2, out, 1), (os.POSIX_SPAWN_DUP2, err, 2), (os.POSIX_SPAWN_CLOSE, out),
                   (os.POSIX_SPAWN_CLOSE, err)]
        cwd = os.getcwd()
        os.chdir(folder)
        try:
            start = time.perf_counter_ns()
            pid = os.posix_spawn(argv[0], argv, os.environ, file_actions=actions)
            _, status = os.waitpid(pid, 0)
            wall = (time.perf_counter_ns() - start) / 1e6
        finally:
            os.chdir(cwd)
    finally:
        os.close(out)
        os.close(err)
    return os.waitstatus_to_exitcode(status), wall


def peak_memory(argv, folder, runs=3):
    """The largest maximum resident set size, in KiB, of `runs` runs of
    `argv` under GNU time."""
    peak = 0
    for _ in range(runs):
        result = subprocess.run([GNU_TIME, "-f", "%M"] + argv, cwd=folder, stdout=subprocess.DEVNULL,
                                stderr=subprocess.PIPE, check=False)
        peak = max(peak, int(result.stderr.split()[-1]))
    return peak


class Command:
    def __init__(self, key, argv, expected_status):
        self.key = key
        self.argv = argv
        self.expected_status = expected_status
        self.walls = []

    def run(self, folder, keep):
        status, wall = run_once(self.argv, folder, self.key + ".out", self.key + ".err")
        if status != self.expected_status:
            with open(os.path.join(folder, self.key + ".err"), "rb") as err:
                said = err.read().decode(errors="replace")
            sys.exit(f"{' '.join(self.argv)}: exit status {status}, expected {self.expected_status}\n{said}")
        if keep:
            self.walls.append(wall)

    def median(self):
        return statistics.median(self.walls)


def micro_benchmarks(kvat_bench):
    """Median real times in ms of the reader and the memchr scan, by the
    benchmark's name."""
    result = subprocess.run([kvat_bench, "--benchmark_filter=^(memchrScan|readSourceLines)/",
                             "--benchmark_repetitions=9", "--benchmark_report_aggregates_only=true",
                             "--benchmark_format=json"], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, check=True)
    medians = {}
    for bench in json.loads(result.stdout)["benchmarks"]:
        if bench.get("aggregate_name") == "median":
            scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0}[bench["time_unit"]]
            medians[bench["run_name"]] = bench["real_time"] * scale
    return medians


def run_at_real_time_priority():
    """Puts this process, and so the programs it starts, on one processor
    under a real-time policy where the host allows it, so that other work on
    the machine can neither preempt a run nor move it; false where it does
    not."""
    try:
        os.sched_setscheduler(0, os.SCHED_FIFO, os.sched_param(10))
    except (AttributeError, OSError):
        return False
    os.sched_setaffinity(0, {max(os.sched_getaffinity(0))})
    return True


def which(program):
    found = shutil.which(program)
    if found is None:
        sys.exit(f"{program} not found")
    return found


class Build:
    """The programs of one build folder; a tool that is not there is None."""

    def __init__(self, index, label, folder):
        self.key = f"b{index}"
        self.label = label

        def program(path, required=False):
            found = os.path.abspath(os.path.join(folder, path))
            if os.access(found, os.X_OK):
                return found
            if required:
                sys.exit(f"{found} not found: build {label} has no kvat")
            return None

        self.kvat = program("kvat/kvat") or program("compiler/kvat", required=True)
        self.kvatref, self.unkvat = program("kvatref/kvatref"), program("unkvat/unkvat")
        self.kvat2po, self.po2kvat = program("kvat2po/kvat2po"), program("po2kvat/po2kvat")
        self.kvatview = program("kvatview/kvatview")
        self.tools = self.kvatref is not None and self.unkvat is not None
        self.translation_tools = self.kvat2po is not None and self.po2kvat is not None
        usage = subprocess.run([self.kvat, "--help"], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, check=False)
        self.charsets = b"--source-charset" in usage.stdout


def compiled_files(kvat, folder):
    """The compiled files kvat writes for the full and the long source, which
    must be the same."""
    compiled = []
    for source in ("FULL.TXT", "HUGE.TXT"):
        if run_once([kvat, source], folder, "kvat_check.out", "kvat_check.err")[0] != 0:
            sys.exit(f"{kvat} could not compile {source}")
        with open(os.path.join(folder, source[:-4] + ".CXT"), "rb") as compiled_file:
            compiled.append(compiled_file.read())
    if compiled[0] != compiled[1]:
        sys.exit(f"{kvat}: HUGE.CXT differs from FULL.CXT")
    return compiled[0]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("folder")
    parser.add_argument("--build", nargs=2, action="append", required=True, metavar=("LABEL", "BUILD_FOLDER"),
                        help="a build folder of the programs, and its name in the table")
    parser.add_argument("--runs", type=int, default=11)
    parser.add_argument("--micro", nargs=2, metavar=("LABEL", "KVAT_BENCH"),
                        help="the kvat_bench program, and the name of its build in the table")
    parser.add_argument("--baseline", nargs=2, metavar=("LABEL", "BUILD_FOLDER"),
                        help="an earlier build whose kvat each build's is held against")
    args = parser.parse_args()
    if args.runs < 5:
        sys.exit("--runs: at least 5")
    folder = args.folder
    if not os.access(GNU_TIME, os.X_OK):
        sys.exit(f"{GNU_TIME} (GNU time) not found")
    builds = [Build(index, label, build_folder) for index, (label, build_folder) in enumerate(args.build)]

    commands = [
        Command("true", [which("true")], 0),
        Command("wc_huge", [which("wc"), "-l", "HUGE.TXT"], 0),
    ]
    if any(build.charsets for build in builds):
        commands.append(Command("wc_huge_utf8", [which("wc"), "-l", "HUGE_DE_UTF8.TXT"], 0))
    baseline = Build("base", args.baseline[0], args.baseline[1]) if args.baseline else None
    if baseline:
        commands.append(Command("base_kvat_full", [baseline.kvat, "FULL.TXT"], 0))
        commands.append(Command("base_kvat_huge", [baseline.kvat, "HUGE.TXT"], 0))
        commands.append(Command("base_kvat_errors", [baseline.kvat, "ERRORS.TXT"], 1))
    msgfmt = shutil.which("msgfmt")
    if msgfmt:
        commands.append(Command("msgfmt_full", [msgfmt, "-o", "FULL.MO", "FULL.PO"], 0))
    if any(build.translation_tools for build in builds):
        if not msgfmt:
            sys.exit("msgfmt not found: the translation tools are held against it")
        kvat2po = next(build.kvat2po for build in builds if build.translation_tools)
        result = subprocess.run([kvat2po, "--translation", "FULL_DE.TXT", "-o", "FULL_DE.PO", "FULL.TXT"],
                                cwd=folder, stderr=subprocess.PIPE, check=False)
        if result.returncode != 0:
            sys.exit("kvat2po could not make the catalog FULL_DE.PO:\n" + result.stderr.decode(errors="replace"))
        commands.append(Command("msgfmt_catalog", [msgfmt, "-o", "FULL_DE.MO", "FULL_DE.PO"], 0))
    # The reference file kvatref makes goes beside a second name of the long
    # source, so that the workload's own stays as it is.
    round_source = os.path.join(folder, "ROUND.TXT")
    if any(build.tools for build in builds) and not os.path.lexists(round_source):
        os.symlink("HUGE.TXT", round_source)
    for build in builds:
        b = build.key
        commands.append(Command(b + "_kvat_full", [build.kvat, "FULL.TXT"], 0))
        commands.append(Command(b + "_kvat_errors", [build.kvat, "ERRORS.TXT"], 1))
        commands.append(Command(b + "_kvat_errors_gnu", [build.kvat, "--diagnostics=gnu", "ERRORS.TXT"], 1))
        commands.append(Command(b + "_kvat_huge", [build.kvat, "HUGE.TXT"], 0))
        if build.charsets:
            utf8 = ["--charset", "CP850", "--source-charset", "UTF-8"]
            commands.append(Command(b + "_kvat_de", [build.kvat, "FULL_DE.TXT"], 0))
            commands.append(Command(b + "_kvat_de_utf8", [build.kvat] + utf8 + ["FULL_DE_UTF8.TXT"], 0))
            commands.append(Command(b + "_kvat_huge_utf8", [build.kvat] + utf8 + ["HUGE_DE_UTF8.TXT"], 0))
        if build.tools:
            commands.append(Command(b + "_kvatref_huge", [build.kvatref, "--force", "ROUND.TXT"], 0))
            commands.append(Command(b + "_unkvat_huge", [build.unkvat, "HUGE.CXT"], 0))
        if build.translation_tools:
            commands.append(Command(b + "_kvat2po_full", [build.kvat2po, "FULL.TXT"], 0))
            commands.append(Command(b + "_po2kvat_full", [build.po2kvat, "--template", "FULL.TXT", "FULL_DE.PO"], 0))
        if build.kvatview:
            commands.append(Command(b + "_kvatview_full", [build.kvatview, "--format", "html", "FULL.TXT"], 0))
            if build.translation_tools:
                commands.append(Command(b + "_kvatview_translated",
                                        [build.kvatview, "--translation", "FULL_DE.PO", "--format", "html", "FULL.TXT"],
                                        0))
    by_key = {c.key: c for c in commands}

    real_time = run_at_real_time_priority()
    for round_number in range(args.runs + 1):
        for command in commands:
            command.run(folder, keep=round_number > 0)

    # Every build gives the long source the same compiled file as the full
    # one, and the same as every other build.
    if len({compiled_files(build.kvat, folder) for build in builds}) != 1:
        sys.exit("the builds write different compiled files")

    if baseline and compiled_files(baseline.kvat, folder) != compiled_files(builds[0].kvat, folder):
        sys.exit("the baseline writes other compiled files")
    for build in builds:
        if not build.charsets:
            continue
        # The texts in UTF-8 give the bytes of the same texts in code page 850.
        compiled = set()
        for name in ("FULL_DE", "FULL_DE_UTF8", "HUGE_DE_UTF8"):
            with open(os.path.join(folder, name + ".CXT"), "rb") as compiled_file:
                compiled.add(compiled_file.read())
        if len(compiled) != 1:
            sys.exit(f"{build.kvat}: the texts in UTF-8 do not compile to those in code page 850")

    for build in builds:
        if not build.translation_tools:
            continue
        # What po2kvat wrote compiles, against the same reference file, to
        # the translation's own compiled file.
        shutil.copyfile(os.path.join(folder, build.key + "_po2kvat_full.out"), os.path.join(folder, "BACK.TXT"))
        shutil.copyfile(os.path.join(folder, "FULL.REF"), os.path.join(folder, "BACK.REF"))
        for source in ("FULL_DE.TXT", "BACK.TXT"):
            if run_once([build.kvat, source], folder, "kvat_translation.out", "kvat_translation.err")[0] != 0:
                sys.exit(f"{build.kvat} could not compile {source}")
        with open(os.path.join(folder, "FULL_DE.CXT"), "rb") as a, open(os.path.join(folder, "BACK.CXT"), "rb") as b:
            if a.read() != b.read():
                sys.exit(f"the source {build.po2kvat} wrote from FULL_DE.PO does not compile to FULL_DE.CXT")

    micro = micro_benchmarks(args.micro[1]) if args.micro else {}

    peaks = {f"{build.key}_{name}": peak_memory(by_key[f"{build.key}_{name}"].argv, folder) / KIB
             for build in builds for name in ("kvat_full", "kvat_huge", "kvat_errors")}

    def ms(key):
        return by_key[key].median()

    size_mb = os.path.getsize(os.path.join(folder, "HUGE.TXT")) / 1e6
    with open(os.path.join(folder, builds[0].key + "_kvat_errors.out"), "rb") as out:
        messages = out.read().count(b"Error:")
    rows = []

    for build in builds:
        b, label = build.key, build.label

        def row(workload, compared, target, ratio, holds, key):
            rows.append(f"| {workload} | {label} | {ms(key):.2f} ms | {compared} | {ratio:.2f} | {target} | "
                        f"{peaks[key]:.2f} MiB | {'yes' if holds and peaks[key] <= MEMORY_LIMIT_MIB else 'NO'} |")

        full, huge, errors = ms(b + "_kvat_full"), ms(b + "_kvat_huge"), ms(b + "_kvat_errors")
        row("full", f"`true` {ms('true'):.2f} ms", "≤ 2", full / ms("true"), full <= 2 * ms("true"), b + "_kvat_full")
        if msgfmt:
            rows.append(f"| full | {label} | | `msgfmt` {ms('msgfmt_full'):.2f} ms | "
                        f"{ms('msgfmt_full') / full:.1f}× faster | ≥ 5× faster | | "
                        f"{'yes' if ms('msgfmt_full') >= 5 * full else 'NO'} |")
        row(f"huge ({size_mb:.0f} MB)", f"`wc -l` {ms('wc_huge'):.2f} ms", "≤ 1.25", huge / ms("wc_huge"),
            huge <= 1.25 * ms("wc_huge"), b + "_kvat_huge")
        row(f"errors ({messages} messages)", f"kvat full {full:.2f} ms", "≤ 2", errors / full, errors <= 2 * full,
            b + "_kvat_errors")
        gnu = ms(b + "_kvat_errors_gnu")
        rows.append(f"| errors, `--diagnostics=gnu` | {label} | {gnu:.2f} ms | kvat errors {errors:.2f} ms, "
                    f"console form | {gnu / errors:.2f} | ≤ 1.1 | | {'yes' if gnu <= 1.1 * errors else 'NO'} |")

        if build.charsets:
            de, de_utf8, huge_utf8 = ms(b + "_kvat_de"), ms(b + "_kvat_de_utf8"), ms(b + "_kvat_huge_utf8")
            rows.append(f"| full in UTF-8, `--source-charset UTF-8` | {label} | {de_utf8:.2f} ms | kvat on the same "
                        f"texts in CP850 {de:.2f} ms | {de_utf8 / de:.2f} | ≤ 1.5 | | {'yes' if de_utf8 <= 1.5 * de else 'NO'} |")
            wc_utf8 = ms("wc_huge_utf8")
            rows.append(f"| huge in UTF-8, `--source-charset UTF-8` | {label} | {huge_utf8:.2f} ms | `wc -l` on it "
                        f"{wc_utf8:.2f} ms | {huge_utf8 / wc_utf8:.2f} | ≤ 2 | | {'yes' if huge_utf8 <= 2 * wc_utf8 else 'NO'} |")

        if baseline:
            for workload, name in (("full", "kvat_full"), ("huge", "kvat_huge"), ("errors", "kvat_errors")):
                ours, theirs = ms(f"{b}_{name}"), ms(f"base_{name}")
                rows.append(f"| {workload}, no options | {label} | {ours:.2f} ms | {baseline.label} {theirs:.2f} ms | "
                            f"{ours / theirs:.2f} | ≤ 1.05 | | {'yes' if ours <= 1.05 * theirs else 'NO'} |")

        if build.tools:
            kvatref, unkvat = ms(b + "_kvatref_huge"), ms(b + "_unkvat_huge")
            round_trip = kvatref + unkvat
            rows.append(f"| huge, round trip | {label} | kvatref {kvatref:.2f} ms + unkvat {unkvat:.2f} ms "
                        f"| kvat huge {huge:.2f} ms | {round_trip / huge:.2f} | ≤ 3 | | "
                        f"{'yes' if round_trip <= 3 * huge else 'NO'} |")

        if build.translation_tools:
            catalog = ms("msgfmt_catalog")
            for workload, tool, key in (("full, template", "kvat2po", b + "_kvat2po_full"),
                                        ("full, translated catalog", "po2kvat", b + "_po2kvat_full")):
                rows.append(f"| {workload} | {label} | {tool} {ms(key):.2f} ms | `msgfmt` {catalog:.2f} ms, the same "
                            f"catalog | {ms(key) / catalog:.2f} | ≤ 1.5 | | {'yes' if ms(key) <= 1.5 * catalog else 'NO'} |")

        if build.kvatview:
            # The page of the full source: its time beside kvat's, its size
            # beside the source's.
            view = ms(b + "_kvatview_full")
            rows.append(f"| full, page | {label} | kvatview {view:.2f} ms | kvat full {full:.2f} ms | "
                        f"{view / full:.2f} | ≤ 5 | | {'yes' if view <= 5 * full else 'NO'} |")
            page_size = os.path.getsize(os.path.join(folder, b + "_kvatview_full.out"))
            source_size = os.path.getsize(os.path.join(folder, "FULL.TXT"))
            rows.append(f"| full, page size | {label} | {page_size / KIB:.0f} KiB | the source {source_size / KIB:.0f} KiB | "
                        f"{page_size / source_size:.2f} | ≤ 5 | | {'yes' if page_size <= 5 * source_size else 'NO'} |")
            if build.translation_tools:
                view = ms(b + "_kvatview_translated")
                rows.append(f"| full, page beside the catalog | {label} | kvatview {view:.2f} ms | kvat full {full:.2f} ms | "
                            f"{view / full:.2f} | ≤ 5 | | {'yes' if view <= 5 * full else 'NO'} |")
                # What the page costs beyond po2kvat's own reading of the
                # catalog, which kvatview does as po2kvat does it.
                po2kvat = ms(b + "_po2kvat_full")
                rows.append(f"| full, page beside the catalog | {label} | kvatview {view:.2f} ms | po2kvat {po2kvat:.2f} "
                            f"ms, the same catalog | {view / po2kvat:.2f} | | | |")
                page_size = os.path.getsize(os.path.join(folder, b + "_kvatview_translated.out"))
                read_size = source_size + os.path.getsize(os.path.join(folder, "FULL_DE.PO"))
                rows.append(f"| full, page beside the catalog, size | {label} | {page_size / KIB:.0f} KiB | the source "
                            f"and the catalog {read_size / KIB:.0f} KiB | {page_size / read_size:.2f} | ≤ 5 | | "
                            f"{'yes' if page_size <= 5 * read_size else 'NO'} |")

    for arg, name in (("0", "full"), ("50", "with comments")):
        reader, scan = micro.get(f"readSourceLines/{arg}"), micro.get(f"memchrScan/{arg}")
        if reader is None or scan is None:
            continue
        rows.append(f"| reader in memory, {name} | {args.micro[0]} | {reader:.3f} ms | memchr scan {scan:.3f} ms | "
                    f"{reader / scan:.2f} | ≤ 1.5 | | {'yes' if reader <= 1.5 * scan else 'NO'} |")

    policy = "real-time scheduling on one processor" if real_time else "ordinary scheduling (no right to real-time)"
    print(f"Median wall time of {args.runs} runs each, side by side, under {policy}; peak resident memory "
          f"of kvat (largest of 3 runs under GNU time).\n")
    print("| workload | build | kvat | compared with | ratio | target | kvat peak memory | holds |")
    print("|---|---|---|---|---|---|---|---|")
    print("\n".join(rows))


if __name__ == "__main__":
    main()
