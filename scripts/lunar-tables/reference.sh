#!/bin/sh
# Rewrites the lunar table test's independent reference (tests/Store/fixtures/lunar-reference.txt)
# from the lunisolar-ts package's ephemeris data (needs node and npm).
set -e
here=$(cd "$(dirname "$0")" && pwd)
fixtures="$here/../../tests/Store/fixtures"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
(cd "$work" && npm pack --silent lunisolar-ts@0.3.4 >/dev/null && tar xzf lunisolar-ts-0.3.4.tgz)
mkdir -p "$fixtures"
node "$here/reference.js" "$work/package" > "$fixtures/lunar-reference.txt"
cp "$work/package/LICENSE" "$fixtures/lunar-reference.LICENSE"
