#!/usr/bin/env python3
"""Finds missing tests: puts one small fault at a time into a source file, rebuilds one test
program without sanitizers and runs it; every fault its tests let pass is printed as
`file:line: before → after`.

    scripts/mutate.py Source/VhChart/VhIT8Reader.cpp VhChartTests [--lines 120-180]
        [--tests REGEX] [--jobs N] [--build-dir build/mutate]

A fault that does not compile tells nothing and is skipped. The file is restored on every exit,
signals included; a run killed outright is restored by the next run from the copy it keeps in the
build folder. The output is for finding the rows a test lacks, not a figure: it prints no score.
"""

import argparse
import json
import os
import re
import resource
import shutil
import signal
import subprocess
import sys
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent

# Binary operators as clang-format spaces them, so template brackets and shifts stay untouched.
SWAPS = [(" <= ", " < "), (" < ", " <= "), (" >= ", " > "), (" > ", " >= "),
         (" == ", " != "), (" != ", " == "), (" && ", " || "), (" || ", " && ")]
INTEGER = re.compile(r"(?<![\w.])(\d+)(?![\w.])")
RETURN_BOOL = re.compile(r"\breturn (true|false);")
IF_OPEN = re.compile(r"\b(?:else )?if \(")
STATEMENT = re.compile(r"^\s*[A-Za-z_][\w:.>\-\[\]]*(?:\(.*\)|\s*[-+*/|&]?=\s*.+|\+\+|--);\s*$")
CALL_TWO = re.compile(r"\b(\w+)\(([\w.:>\-]+(?:\(\))?), ([\w.:>\-]+(?:\(\))?)\)")


def code_mask(text):
    """Marks which characters are code: comments, string and character literals are not."""
    mask = bytearray(len(text))
    i, n = 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            while i < n and text[i] != "\n":
                i += 1
        elif text.startswith("/*", i):
            end = text.find("*/", i + 2)
            i = n if end < 0 else end + 2
        elif c in "\"'":
            if c == '"' and i > 0 and text[i - 1] == "R":
                end = text.find(')"', i)
                i = n if end < 0 else end + 2
                continue
            i += 1
            while i < n and text[i] != c:
                i += 2 if text[i] == "\\" else 1
            i += 1
        else:
            mask[i] = 1
            i += 1
    return mask


def mutants(text, first, last):
    """Yields (offset, length, replacement) for every fault within the lines first..last."""
    mask = code_mask(text)
    starts = [0] + [m.end() for m in re.finditer("\n", text)]

    def in_code(pos, length):
        return all(mask[pos:pos + length])

    for number in range(first, min(last, len(starts)) + 1):
        begin = starts[number - 1]
        end = starts[number] - 1 if number < len(starts) else len(text)
        line = text[begin:end]
        stripped = line.lstrip()
        if not stripped or stripped.startswith("#") or not any(mask[begin:end]):
            continue
        for old, new in SWAPS:
            for m in re.finditer(re.escape(old), line):
                if in_code(begin + m.start(), len(old)):
                    yield begin + m.start(), len(old), new
        for m in INTEGER.finditer(line):
            if in_code(begin + m.start(), len(m.group(1))):
                value = int(m.group(1))
                yield begin + m.start(), len(m.group(1)), str(value + 1)
                if value > 0:
                    yield begin + m.start(), len(m.group(1)), str(value - 1)
        for m in RETURN_BOOL.finditer(line):
            if in_code(begin + m.start(), len(m.group(0))):
                other = "false" if m.group(1) == "true" else "true"
                yield begin + m.start(1), len(m.group(1)), other
        for m in IF_OPEN.finditer(line):
            open_at = begin + m.end() - 1
            if not in_code(open_at, 1):
                continue
            depth, i = 0, open_at
            while i < len(text):
                if mask[i] and text[i] == "(":
                    depth += 1
                elif mask[i] and text[i] == ")":
                    depth -= 1
                    if depth == 0:
                        break
                i += 1
            if i < len(text) and text[open_at + 1:i].strip() not in ("true", "false"):
                yield open_at + 1, i - open_at - 1, "true"
        if STATEMENT.match(line) and not stripped.startswith(("return", "break", "continue")):
            yield begin, end - begin, ""
        for m in CALL_TWO.finditer(line):
            if m.group(2) != m.group(3) and in_code(begin + m.start(), len(m.group(0))):
                start = begin + m.start(2)
                yield start, m.end(3) - m.start(2), f"{m.group(3)}, {m.group(2)}"


# A mutant that allocates without end must not take the machine's memory from everyone else.
MEMORY_LIMIT = 4 << 30


def limit_memory():
    resource.setrlimit(resource.RLIMIT_AS, (MEMORY_LIMIT, MEMORY_LIMIT))


def run(command, timeout=None, env=None, limited=False):
    # Its own process group, so a timeout stops the test programs ctest started, not only ctest.
    with subprocess.Popen(command, cwd=ROOT, env=env, start_new_session=True,
                          preexec_fn=limit_memory if limited else None,
                          stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL) as process:
        try:
            return process.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            os.killpg(process.pid, signal.SIGKILL)
            process.wait()
            return -1


def target_tests(build, target):
    listing = subprocess.run(["ctest", "--test-dir", str(build), "--show-only=json-v1"],
                             cwd=ROOT, capture_output=True, text=True, check=True)
    names = []
    for test in json.loads(listing.stdout).get("tests", []):
        if any(Path(arg).name == target for arg in test.get("command", [])):
            names.append(test["name"])
    return names


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("source", help="the source file to put faults into")
    parser.add_argument("target", help="the test program that should catch them, e.g. VhChartTests")
    parser.add_argument("--lines", help="first-last line, both counted (default: the whole file)")
    parser.add_argument("--tests", help="only the test suites whose names match this expression")
    parser.add_argument("--jobs", type=int, default=os.cpu_count(), help="build and test jobs")
    parser.add_argument("--build-dir", default="build/mutate", help="its own build folder")
    args = parser.parse_args()

    source = (ROOT / args.source).resolve()
    build = (ROOT / args.build_dir).resolve()
    build.mkdir(parents=True, exist_ok=True)
    keep = build / "mutate-original"
    keep_name = build / "mutate-original.path"
    if keep.exists() and keep_name.exists():
        shutil.copyfile(keep, keep_name.read_text())
        print(f"restored {keep_name.read_text()} from an earlier run", file=sys.stderr)
    original = source.read_text()
    shutil.copyfile(source, keep)
    keep_name.write_text(str(source))

    def restore(*signalled):
        source.write_text(original)
        keep.unlink(missing_ok=True)
        keep_name.unlink(missing_ok=True)
        if signalled:
            sys.exit(130)

    for sig in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP):
        signal.signal(sig, restore)
    try:
        if not (build / "build.ninja").exists():
            subprocess.run(["cmake", "-S", str(ROOT), "-B", str(build), "-G", "Ninja",
                            "-DCMAKE_BUILD_TYPE=Debug", "-DCMAKE_CXX_FLAGS_DEBUG=-O1 -g0",
                            "-DCMAKE_C_FLAGS_DEBUG=-O1 -g0", "-DVH_BUILD_TESTS=ON",
                            "-DVH_BUILD_BENCH=OFF", "-DVH_SANITIZE=OFF"],
                           cwd=ROOT, check=True, stdout=subprocess.DEVNULL)
        ninja = ["ninja", "-C", str(build), "-j", str(args.jobs), args.target]
        if run(ninja) != 0:
            sys.exit(f"{args.target} does not build unchanged")
        names = target_tests(build, args.target)
        if args.tests:
            names = [n for n in names if re.search(args.tests, n)]
        if not names:
            sys.exit(f"no tests of {args.target} found")
        ctest = ["ctest", "--test-dir", str(build), "-j", str(args.jobs), "--stop-on-failure",
                 "-R", "^(" + "|".join(re.escape(n) for n in names) + ")$"]
        started = time.monotonic()
        if run(ctest, limited=True) != 0:
            sys.exit(f"the tests of {args.target} fail unchanged")
        # A fault that loops forever counts as caught once it runs far past the clean run.
        limit = max(60.0, 5 * (time.monotonic() - started))

        first, last = 1, original.count("\n") + 1
        if args.lines:
            first, last = (int(v) for v in args.lines.split("-"))
        quiet = dict(os.environ, CCACHE_DISABLE="1")
        shown = os.path.relpath(source, ROOT)
        for offset, length, replacement in mutants(original, first, last):
            mutated = original[:offset] + replacement + original[offset + length:]
            source.write_text(mutated)
            if run(ninja, env=quiet) != 0:
                continue
            if run(ctest, timeout=limit, limited=True) == 0:
                line_start = original.rfind("\n", 0, offset) + 1
                line_end = original.find("\n", offset + length)
                line_end = len(original) if line_end < 0 else line_end
                before = " ".join(original[line_start:line_end].split())
                after = " ".join(mutated[line_start:line_end + len(mutated) - len(original)].split())
                number = original.count("\n", 0, offset) + 1
                print(f"{shown}:{number}: {before} → {after or '(statement dropped)'}", flush=True)
    finally:
        restore()
        run(["ninja", "-C", str(build), "-j", str(args.jobs), args.target])


if __name__ == "__main__":
    main()
