#!/usr/bin/env python3
"""clang-tidy with the project's .clang-tidy over every translation unit of a build.

    scripts/tidy.py BUILD_FOLDER [PATTERN]

Reads BUILD_FOLDER/compile_commands.json (a build made before, so that its dependency files
list each unit's headers) and checks the units under src, tests, bench and fuzz whose path
matches PATTERN (a regular expression; default: all), as many at once as there are cores. A unit
that passed before with the same checks, command, source and headers is not checked again, in
this clone or another one on the machine (as ccache does): its stamp, named by what it passed
with, paths taken below the project, is kept in $XDG_CACHE_HOME/nubaros-tidy (~/.cache). Prints
clang-tidy's findings and exits 1 on any.
"""
import concurrent.futures
import hashlib
import json
import os
import re
import shlex
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
FOLDERS = ("src/", "tests/", "bench/", "fuzz/")


def file_hash(path, known={}):
    if path not in known:
        try:
            with open(path, "rb") as f:
                known[path] = hashlib.sha1(f.read()).hexdigest()
        except OSError:
            known[path] = "missing"
    return known[path]


def dependencies(entry):
    """The files the unit read when it was last compiled, or None without a dependency file."""
    args = shlex.split(entry["command"]) if "command" in entry else entry["arguments"]
    output = entry.get("output") or args[args.index("-o") + 1]
    depfile = os.path.join(entry["directory"], output + ".d")
    try:
        with open(depfile) as f:
            text = f.read().replace("\\\n", " ")
    except OSError:
        return None
    names = text.split(":", 1)[1].split()
    return [os.path.normpath(os.path.join(entry["directory"], n)) for n in names]


def main():
    if len(sys.argv) not in (2, 3):
        sys.exit(__doc__)
    build = os.path.abspath(sys.argv[1])
    pattern = re.compile(sys.argv[2] if len(sys.argv) == 3 else "")
    with open(os.path.join(build, "compile_commands.json")) as f:
        entries = json.load(f)
    cache = os.environ.get("XDG_CACHE_HOME") or os.path.join(os.path.expanduser("~"), ".cache")
    stamps = os.path.join(cache, "nubaros-tidy")
    os.makedirs(stamps, exist_ok=True)
    config = file_hash(os.path.join(ROOT, ".clang-tidy"))
    version = subprocess.run(["clang-tidy", "--version"], capture_output=True, text=True).stdout

    def here(text):  # paths below the build and the project, as any clone has them
        return text.replace(build, "BUILD").replace(ROOT, ".")

    units = []
    for e in entries:
        path = os.path.relpath(os.path.join(e["directory"], e["file"]), ROOT)
        if not path.startswith(FOLDERS) or not pattern.search(path):
            continue
        deps = dependencies(e) or [os.path.join(ROOT, path)]
        command = e.get("command", " ".join(e.get("arguments", [])))
        key = hashlib.sha1("\n".join(
            [config, version, path, here(command)] +
            [here(d) + " " + file_hash(d) for d in sorted(set(deps))]).encode())
        stamp = os.path.join(stamps, key.hexdigest())
        if not os.path.exists(stamp):
            units.append((path, stamp))

    def check(unit):
        path, stamp = unit
        # GCC's own options (-Wno-restrict, pybind11's -fno-fat-lto-objects) are unknown to clang.
        r = subprocess.run(["clang-tidy", "-p", build, "--quiet",
                            "--extra-arg=-Wno-unknown-warning-option",
                            "--extra-arg=-Wno-ignored-optimization-argument",
                            os.path.join(ROOT, path)], capture_output=True, text=True)
        if r.returncode == 0:
            open(stamp, "w").close()
        return path, r.returncode, r.stdout

    failed = []
    jobs = len(os.sched_getaffinity(0))
    print(f"tidy: {len(units)} of the units to check", flush=True)
    with concurrent.futures.ThreadPoolExecutor(jobs) as pool:
        for path, code, out in pool.map(check, units):
            if code != 0:
                failed.append(path)
                sys.stdout.write(out)
    if failed:
        print("tidy: clang-tidy found faults in " + ", ".join(failed), file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
