#!/usr/bin/env python3
"""Compiles batched sources on their own, with only the headers they include themselves.

In a batch (cmake/UnityBuild.cmake) a source also sees what the sources before it include, so
one that uses a header it does not include compiles there and fails alone
(-DONDRAVA_UNITY_BUILD=OFF), or in another batch once sources move. This compiles each such
source alone (syntax only, with its batch's options and precompiled headers) in a built build
folder.

    CompileAlone.py BUILD            the sources that changed, or whose project headers did,
                                     since they last compiled alone (as the stamp
                                     cmake/sources-alone.txt records them)
    CompileAlone.py BUILD --all      every batched source
    ... --stamp                      also records in the stamp each source that compiled alone
    ... --stamp-file=PATH            another stamp than cmake/sources-alone.txt

The stamp holds a fingerprint of each source that compiled alone: its text and the text of
every project header it includes, itself or through them. A source whose fingerprint is the
same compiles alone as it did, whatever commit it is in. The first source of a batch is
compiled alone by the build itself and is left out. Exits 1 when a source fails, with the
compiler's errors.
"""

import concurrent.futures
import hashlib
import json
import os
import re
import shlex
import subprocess
import sys
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
STAMP = os.path.join(ROOT, "cmake", "sources-alone.txt")
INCLUDE = re.compile(r'^[ \t]*#[ \t]*include[ \t]*"([^"]+)"', re.M)


def batches(build):
    """{source: (command, directory, batch)} for every batched source but each batch's first."""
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
    out = []
    skip = False
    for word in shlex.split(command):
        if skip:
            skip = False
        elif word in ("-o", "-MF", "-MT", "-MQ"):
            skip = True
        elif word not in ("-MD", "-MMD", "-c") and word != batch:
            out.append(word)
    return out + ["-fsyntax-only", source]


class Fingerprints:
    """A source's text and that of the project headers it includes, itself or through them."""

    def __init__(self):
        self.headers = {}
        for folder in ("Ondrava", "tests", "server", "bench", "fuzz"):
            for directory, _, files in os.walk(os.path.join(ROOT, folder)):
                for name in files:
                    if name.endswith(".h"):
                        self.headers.setdefault(name, os.path.join(directory, name))
        self.texts = {}
        self.includes = {}

    def included(self, path):
        """The project headers a file names in its quoted includes."""
        if path not in self.includes:
            found = []
            for name in INCLUDE.findall(self.text(path).decode("utf-8", "replace")):
                beside = os.path.normpath(os.path.join(os.path.dirname(path), name))
                header = beside if os.path.isfile(beside) else self.headers.get(os.path.basename(name))
                if header:
                    found.append(header)
            self.includes[path] = found
        return self.includes[path]

    def text(self, path):
        if path not in self.texts:
            with open(path, "rb") as f:
                self.texts[path] = f.read()
        return self.texts[path]

    def closure(self, path):
        found = {}
        pending = [path]
        while pending:
            for header in self.included(pending.pop()):
                if header not in found and header != path:
                    found[header] = None
                    pending.append(header)
        return sorted(found)

    def of(self, source):
        digest = hashlib.sha1()
        for path in [source] + self.closure(source):
            digest.update(os.path.relpath(path, ROOT).encode() + b"\0" + self.text(path) + b"\0")
        return digest.hexdigest()[:16]


def read_stamp(stamp):
    stamped = {}
    if os.path.exists(stamp):
        with open(stamp, encoding="utf-8") as f:
            for line in f:
                if line.startswith("#") or not line.strip():
                    continue
                fingerprint, path = line.split(maxsplit=1)
                stamped[path.strip()] = fingerprint
    return stamped


def write_stamp(stamp, stamped):
    with open(stamp, "w", encoding="utf-8") as f:
        f.write("# The batched sources that compiled alone, with only the headers they include, each with a\n"
                "# fingerprint of its text and of the project headers it includes (cmake/CompileAlone.py,\n"
                "# written by `make check-alone FULL=1`, added to by `make check-alone STAMP=1`). .ci/run\n"
                "# compiles alone the sources whose fingerprint is not here.\n")
        for path in sorted(stamped):
            f.write(f"{stamped[path]} {path}\n")


def main(argv):
    args = [a for a in argv[1:] if not a.startswith("--")]
    flags = {a for a in argv[1:] if a.startswith("--") and not a.startswith("--stamp-file=")}
    stamp = next((a.split("=", 1)[1] for a in argv[1:] if a.startswith("--stamp-file=")), STAMP)
    if len(args) != 1 or flags - {"--all", "--stamp"}:
        print(__doc__, file=sys.stderr)
        return 2
    build = os.path.abspath(args[0])
    known = batches(build)
    if not known:
        print(f"{build} has no batches (configured with -DONDRAVA_UNITY_BUILD=OFF, every source "
              "is compiled alone already)")
        return 0
    fingerprints = Fingerprints()
    current = {source: fingerprints.of(source) for source in known}
    stamped = read_stamp(stamp)
    if "--all" in flags:
        chosen = sorted(known)
        print(f"Compiling alone all {len(chosen)} sources that follow another in their batch")
    else:
        chosen = sorted(s for s in known if stamped.get(os.path.relpath(s, ROOT)) != current[s])
        print(f"Compiling alone the {len(chosen)} of {len(known)} batched sources that changed, or whose "
              f"headers did, since they last compiled alone ({os.path.relpath(stamp, ROOT)})")
    jobs = int(os.environ.get("JOBS") or len(os.sched_getaffinity(0)))
    started = time.monotonic()
    failures = []
    passed = []

    def compile_one(source):
        command, directory, batch = known[source]
        result = subprocess.run(alone(command, batch, source), cwd=directory, capture_output=True, text=True)
        return source, result.returncode, result.stderr

    with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, jobs)) as pool:
        for source, code, errors in pool.map(compile_one, chosen):
            if code != 0:
                failures.append(source)
                print(f"FAILED alone: {os.path.relpath(source, ROOT)}\n{errors}", flush=True)
            else:
                passed.append(source)
    took = time.monotonic() - started
    print(f"{len(chosen)} sources compiled alone in {took:.0f} s; {len(failures)} failed")
    if "--stamp" in flags:
        # What compiled alone joins the stamp; entries of sources no longer batched go.
        kept = {os.path.relpath(s, ROOT): stamped[os.path.relpath(s, ROOT)] for s in known
                if os.path.relpath(s, ROOT) in stamped and s not in failures}
        kept.update({os.path.relpath(s, ROOT): current[s] for s in passed})
        write_stamp(stamp, kept)
        print(f"Wrote {os.path.relpath(stamp, ROOT)}: {len(kept)} sources")
    if failures:
        print("A source that fails alone uses a header that only an earlier source of its batch "
              "includes: include it in the source")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
