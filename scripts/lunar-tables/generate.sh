#!/bin/sh
# Regenerates Ondrava/Store/LunarTables.cpp (needs libicu-dev and libnova-dev).
set -e
here=$(dirname "$0")
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
g++ -std=c++20 -O2 -o "$out/generate" "$here/generate.cpp" $(pkg-config --cflags --libs icu-i18n) -lnova
"$out/generate" > "$out/LunarTables.cpp"
mv "$out/LunarTables.cpp" "$here/../../Ondrava/Store/LunarTables.cpp"
