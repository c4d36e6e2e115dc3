#!/bin/sh
# Rewrites the calendar reader's test files (tests/Connectors/fixtures/ical-generator) with
# the ical-generator package (needs node and npm; fetched into a temporary folder).
set -e
here=$(cd "$(dirname "$0")" && pwd)
out="$here/../../tests/Connectors/fixtures/ical-generator"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
(cd "$work" && npm pack --silent ical-generator@10.2.0 >/dev/null && tar xzf ical-generator-10.2.0.tgz)
mkdir -p "$out"
node "$here/generate.mjs" "$work/package" "$out"
cp "$work/package/LICENSE" "$out/LICENSE"
