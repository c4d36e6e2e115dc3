#!/usr/bin/env python3
"""Compiles batched sources on their own, with only the headers they include themselves.

In a batch (cmake/UnityBuild.cmake) a source also sees what the sources before it include, so
one that uses a header it does not include compiles there and fails alone
(-DONDRAVA_UNITY_BUILD=OFF), or in another batch once sources move. This compiles each such
source alone (syntax only, with its batch's options and precompiled headers) in a built build
folder.

    CompileAlone.py BUILD            the sources changed since the last full check (the stamp
                                     cmake/sources-alone.txt), and those that include a
                                     changed header
    CompileAlone.py BUILD --all      every batched source; with --stamp, and a clean working
                                     tree, writes the stamp for the tree it checked

The first source of a batch is compiled alone by the build itself and is left out. Exits 1 when
a source fails, with the compiler's errors.
"""

import concurrent.futures
import json
import os
import re
import shlex
import subprocess
import sys
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
STAMP = "cmake/sources-alone.txt"
INCLUDE = re.compile(r'^[ \t]*#[ \t]*include[ \t]*"([^"]+)"', re.M)


def git(*args):
    result = subprocess.run(["git", "-C", ROOT, *args], capture_output=True, text=True)
    return result.stdout.strip() if result.returncode == 0 else None


def batches(build):
    """{source: (command, directory)} for every batched source but each batch's first."""
    with open(os.path.join(build, "compile_commands.json"), encoding="utf-8") as f:
        commands = json.load(f)
    result = {}
    for entry in commands:
        batch = entry["file"]
        if not re.search(r"_batches/batch_\d+\.cpp$", batch):
            continue
        with open(batch, encoding="utf-8") as f:
            included = INCLUDE.findall(f.read())
        sources = [os.path.normpath(os.path.join(os.path.dirname(batch), name)) for name in included]
        for source in sources[1:]:
            # The project's sources: not what moc or the QML tools wrote into the build folder.
            if source.startswith(ROOT + os.sep) and not source.startswith(build + os.sep):
                result[source] = (entry["command"], entry["directory"], batch)
    return result


def alone(command, batch, source):
    """The batch's compile command for the source alone, checking syntax only."""
    words = shlex.split(command)
    out = []
    skip = 0
    for word in words:
        if skip:
            skip -= 1
            continue
        if word in ("-o", "-MF", "-MT", "-MQ"):
            skip = 1
            continue
        if word in ("-MD", "-MMD", "-c") or word == batch:
            continue
        out.append(word)
    return out + ["-fsyntax-only", source]


def stamp_base():
    """The commit whose tree the stamp names: the one it was committed on, while its tree is
    the one checked (a stamp replayed elsewhere names another tree and is passed over)."""
    history = git("log", "--format=%H", "--", STAMP)
    for commit in (history or "").split():
        text = git("show", f"{commit}:{STAMP}") or ""
        m = re.search(r"^tree ([0-9a-f]{40})$", text, re.M)
        parent_tree = git("rev-parse", f"{commit}^^{{tree}}")
        if m and parent_tree == m.group(1):
            return git("rev-parse", f"{commit}^")
    return None


def changed_since(base):
    names = set((git("diff", "--name-only", base) or "").split("\n"))
    names |= set((git("ls-files", "--others", "--exclude-standard") or "").split("\n"))
    return {os.path.join(ROOT, name) for name in names if name}


def includers(sources, changed):
    """The sources whose quoted includes, followed through the project's headers, reach a
    changed file (or that changed themselves)."""
    headers = {}
    for folder in ("Ondrava", "tests", "server", "bench", "fuzz"):
        for directory, _, files in os.walk(os.path.join(ROOT, folder)):
            for name in files:
                if name.endswith(".h"):
                    headers.setdefault(name, os.path.join(directory, name))
    reaches = {}

    def reached(path, trail):
        if path in reaches:
            return reaches[path]
        if path in trail:
            return False
        result = path in changed
        if not result:
            try:
                with open(path, encoding="utf-8", errors="replace") as f:
                    names = INCLUDE.findall(f.read())
            except OSError:
                names = []
            for name in names:
                beside = os.path.normpath(os.path.join(os.path.dirname(path), name))
                header = beside if os.path.isfile(beside) else headers.get(os.path.basename(name))
                if header and reached(header, trail | {path}):
                    result = True
                    break
        reaches[path] = result
        return result

    return [source for source in sources if reached(source, frozenset())]


def main(argv):
    args = [a for a in argv[1:] if not a.startswith("--")]
    flags = {a for a in argv[1:] if a.startswith("--")}
    if len(args) != 1 or flags - {"--all", "--stamp"}:
        print(__doc__, file=sys.stderr)
        return 2
    build = os.path.abspath(args[0])
    known = batches(build)
    if not known:
        print(f"{build} has no batches (configured with -DONDRAVA_UNITY_BUILD=OFF, every source "
              "is compiled alone already)")
        return 0
    if "--all" in flags:
        chosen = sorted(known)
        print(f"Compiling alone all {len(chosen)} sources that follow another in their batch")
    else:
        base = stamp_base()
        if base is None:
            chosen = sorted(known)
            print(f"No full check of this history ({STAMP} names no tree of it): compiling alone "
                  f"all {len(chosen)} sources that follow another in their batch")
        else:
            chosen = includers(sorted(known), changed_since(base))
            print(f"Compiling alone the {len(chosen)} batched sources changed since {base[:10]} "
                  "(the last full check) or including a header changed since")
    jobs = int(os.environ.get("JOBS") or len(os.sched_getaffinity(0)))
    started = time.monotonic()
    failures = []

    def compile_one(source):
        command, directory, batch = known[source]
        result = subprocess.run(alone(command, batch, source), cwd=directory, capture_output=True, text=True)
        return source, result.returncode, result.stderr

    with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, jobs)) as pool:
        for source, code, errors in pool.map(compile_one, chosen):
            if code != 0:
                failures.append(source)
                print(f"FAILED alone: {os.path.relpath(source, ROOT)}\n{errors}", flush=True)
    took = time.monotonic() - started
    print(f"{len(chosen)} sources compiled alone in {took:.0f} s; {len(failures)} failed")
    if failures:
        print("A source that fails alone uses a header that only an earlier source of its batch "
              "includes: include it in the source")
        return 1
    if "--stamp" in flags and "--all" in flags:
        dirty = git("status", "--porcelain", "--untracked-files=no")
        if dirty is None or any(line[3:] != STAMP for line in dirty.splitlines()):
            print(f"Not writing {STAMP}: the working tree has changes, and the stamp names a "
                  "committed tree")
            return 0
        tree = git("rev-parse", "HEAD^{tree}")
        with open(os.path.join(ROOT, STAMP), "w", encoding="utf-8") as f:
            f.write("# Every batched source compiled alone, with only the headers it includes, at the\n"
                    "# tree below (`make check-alone FULL=1`, cmake/CompileAlone.py): commit this file\n"
                    "# on that tree. .ci/run then compiles alone the sources changed since.\n"
                    f"tree {tree}\n"
                    f"sources {len(chosen)}\n")
        print(f"Wrote {STAMP} for tree {tree[:10]}: commit it")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
