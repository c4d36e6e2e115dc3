#!/bin/sh
# Rewrites the inline Markdown test's reference (tests/Store/fixtures/cjk-emphasis.json) from
# micromark with the CJK-friendly emphasis extensions, at the versions package.json names
# (needs node and npm; the test itself does not).
set -e
here=$(cd "$(dirname "$0")" && pwd)
fixtures="$here/../../tests/Store/fixtures"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$here/package.json" "$here/reference.mjs" "$here/sentences.txt" "$work/"
(cd "$work" && npm install --silent --no-audit --no-fund >/dev/null)
mkdir -p "$fixtures"
node "$work/reference.mjs" > "$fixtures/cjk-emphasis.json"
{
  echo "The expected HTML in cjk-emphasis.json was written by these packages (MIT licence each):"
  (cd "$work/node_modules" && for p in micromark micromark-extension-gfm micromark-extension-cjk-friendly \
      micromark-extension-cjk-friendly-gfm-strikethrough; do
    printf '%s %s\n' "$p" "$(node -p "require('./$p/package.json').version")"
  done)
  echo
  cat "$work/node_modules/micromark-extension-cjk-friendly/LICENSE"
} > "$fixtures/cjk-emphasis.LICENSE"
