#!/bin/sh
# Regenerates Ondrava/Store/LunarTables.cpp and its license from the tyme4ts package (needs
# node and npm; the package is fetched into a temporary folder, never into the tree).
set -e
here=$(cd "$(dirname "$0")" && pwd)
store="$here/../../Ondrava/Store"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
(cd "$work" && npm pack --silent tyme4ts@1.5.2 >/dev/null && tar xzf tyme4ts-1.5.2.tgz)
node "$here/generate.js" "$work/package" > "$work/LunarTables.cpp"
mv "$work/LunarTables.cpp" "$store/LunarTables.cpp"
cp "$work/package/LICENSE" "$store/LunarTables.LICENSE"
