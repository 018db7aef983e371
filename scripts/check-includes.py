#!/usr/bin/env python3
"""Checks that every source of a unity build compiles on its own.

A unity build compiles a few sources in one unit, so a source that forgets an include still compiles when a
source before it in its unit brings the header along. This check parses each source alone (clang, syntax
only, no code made) with the flags of its unit and the same precompiled Qt headers, and names every source
that does not compile so.

A source unchanged since a commit that was checked still compiles on its own unless a header it includes
changed; with --since, only the sources changed since that commit and those including a changed header (directly
or through other headers) are parsed, which keeps the check to a few sources for most branches.

Usage: check-includes.py BUILD_DIR [--since COMMIT] [--jobs N]   (a configured and built unity build folder)
"""
import argparse
import json
import os
import re
import shlex
import subprocess
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor

UNITY_INCLUDE = re.compile(r'^#include "([^"]+)"', re.M)


def unit_sources(unit):
    with open(unit, encoding="utf-8") as text:
        return UNITY_INCLUDE.findall(text.read())


def clang_arguments(gcc_arguments):
    """The unit's compile flags for a syntax-only parse by clang, without its output and GCC's header."""
    kept = []
    skip = False
    for argument in gcc_arguments[1:]:
        if skip:
            skip = False
            continue
        if argument in ("-o", "-c", "-MF", "-MT", "-include"):
            skip = True
            continue
        if argument in ("-MD", "-Winvalid-pch") or argument.startswith("-fsanitize"):
            continue
        kept.append(argument)
    return kept


def precompiled_kind(gcc_arguments):
    for index, argument in enumerate(gcc_arguments):
        if argument == "-include" and "cmake_pch" in gcc_arguments[index + 1]:
            return gcc_arguments[index + 1]
    return None


def make_pch(gcc_header, flags, pch):
    """clang's own precompiled header of the same Qt headers GCC's was made from."""
    subprocess.run(["clang++", *flags, "-w", "-x", "c++-header", gcc_header, "-o", pch], check=True)
    return pch


def compiler_onwards(command):
    """The compile command from the compiler on, without the launchers (cmake -E env, ccache) before it."""
    arguments = shlex.split(command)
    for index, argument in enumerate(arguments):
        if os.path.basename(argument) in ("c++", "g++", "clang++"):
            return arguments[index:]
    raise ValueError("no compiler in: " + command)


PROJECT_INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.M)
SKIPPED_FOLDERS = {".git", "third_party"}


def project_files(root):
    for folder, subfolders, files in os.walk(root):
        subfolders[:] = [name for name in subfolders
                         if name not in SKIPPED_FOLDERS and not name.startswith("build")]
        for name in files:
            if name.endswith((".h", ".hpp", ".cpp")):
                yield os.path.join(folder, name)


def includers(root):
    """Each project file (absolute path) with the project files that include it."""
    by_included = {}
    for path in project_files(root):
        with open(path, encoding="utf-8", errors="replace") as text:
            for header in PROJECT_INCLUDE.findall(text.read()):
                for candidate in (os.path.join(root, header), os.path.join(os.path.dirname(path), header)):
                    if os.path.isfile(candidate):
                        by_included.setdefault(os.path.normpath(candidate), set()).add(path)
                        break
    return by_included


def touched_sources(root, since):
    """The sources changed since `since` (committed or not) and those that include a changed file."""
    changed = subprocess.run(["git", "diff", "--name-only", since, "--"], cwd=root, check=True,
                             capture_output=True, text=True).stdout.split()
    pending = [os.path.normpath(os.path.join(root, name)) for name in changed]
    pending = [path for path in pending if os.path.isfile(path)]
    reached = set(pending)
    by_included = includers(root)
    while pending:
        for path in by_included.get(pending.pop(), ()):
            if path not in reached:
                reached.add(path)
                pending.append(path)
    return {path for path in reached if path.endswith(".cpp")}


def main():
    parser = argparse.ArgumentParser(description="Checks that every source of a unity build compiles on its own.")
    parser.add_argument("build")
    parser.add_argument("--since", help="check only the sources a change since this commit can reach")
    parser.add_argument("--jobs", type=int, default=os.cpu_count(), help="sources parsed at once")
    options = parser.parse_args()
    build = os.path.abspath(options.build)
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    wanted = touched_sources(root, options.since) if options.since else None
    with open(os.path.join(build, "compile_commands.json"), encoding="utf-8") as text:
        commands = json.load(text)
    work = tempfile.mkdtemp(prefix="include-check-")
    jobs = []
    pchs = {}
    for entry in commands:
        unit = entry["file"]
        # A source outside the units is compiled on its own by the build itself.
        if "/Unity/unity_" not in unit:
            continue
        sources = unit_sources(unit)
        if wanted is not None:
            sources = [source for source in sources if os.path.normpath(source) in wanted]
        if not sources:
            continue
        gcc_arguments = compiler_onwards(entry["command"])
        flags = clang_arguments(gcc_arguments)
        header = precompiled_kind(gcc_arguments)
        if header and header not in pchs:
            pchs[header] = make_pch(header, flags, os.path.join(work, "%d.pch" % len(pchs)))
        pch = ["-include-pch", pchs[header]] if header else []
        for source in sources:
            jobs.append((entry["directory"], ["clang++", *flags, "-w", "-fsyntax-only", *pch, source], source))

    def run(job):
        directory, command, source = job
        result = subprocess.run(command, cwd=directory, capture_output=True, text=True)
        return source, result.returncode, result.stderr

    failures = 0
    with ThreadPoolExecutor(max_workers=options.jobs) as pool:
        for source, code, errors in pool.map(run, jobs):
            if code != 0:
                failures += 1
                print("does not compile on its own: %s\n%s" % (source, errors), flush=True)
    print("%d sources checked, %d do not compile on their own" % (len(jobs), failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
