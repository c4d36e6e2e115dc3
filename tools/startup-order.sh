#!/usr/bin/env bash
# Writes cmake/startup-order.txt: what a start of the program uses, for lld to place together
# (see cmake/CodeLayout.cmake). Runs the program twice under callgrind on a virtual display with
# a private session bus: a first start on a fresh home folder (the welcome flow), then a start of
# a user who went through it (the home screen). Each run lasts SECONDS. The list holds the compiled
# QML of every view that was loaded, in load order, the tables that registering the QML types
# reads, then every function of the program's own binary that ran, busiest first, the first
# start's before the second's.
# Needs valgrind, Xvfb (xvfb-run) and dbus-run-session. Regenerate after larger changes to what a
# start runs; a stale list only costs some of the gain.
# Usage: tools/startup-order.sh [BINARY] [SECONDS]
#        (default build-rel/bin/ondrava, a Release build with its symbol table; 90 s)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
binary="$(readlink -f "${1:-$root/build-rel/bin/ondrava}")"
seconds="${2:-90}"
out="$root/cmake/startup-order.txt"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

cat >"$work/run.sh" <<'INNER'
#!/usr/bin/env bash
set -u
home="$WORK/home"
export HOME="$home" XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data"
export XDG_CACHE_HOME="$home/cache" QT_QPA_PLATFORM=xcb QT_QUICK_BACKEND=software
export QML_IMPORT_TRACE=1
mkdir -p "$home"
for run in first returning; do
  if [ "$run" = returning ]; then
    settings="$home/config/Ondrava/Ondrava/settings.ini"
    if [ ! -f "$settings" ]; then
      echo "startup-order: the first run left no $settings; the list misses the returning start" >&2
      break
    fi
    sed -i 's/^onboarded=.*/onboarded=true/' "$settings"
  fi
  valgrind --tool=callgrind --demangle=no --dump-line=no --compress-strings=no --compress-pos=no \
    --callgrind-out-file="$WORK/callgrind.$run" "$BINARY" >"$WORK/app.$run" 2>&1 &
  pid=$!
  sleep "$DURATION"
  kill -TERM "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
done
exit 0
INNER
chmod +x "$work/run.sh"
WORK="$work" BINARY="$binary" DURATION="$seconds" xvfb-run -a -s "-screen 0 1600x1000x24" \
  dbus-run-session -- "$work/run.sh"
if [ ! -s "$work/callgrind.first" ]; then
  echo "callgrind wrote no profile; the program's output:" >&2
  cat "$work/app.first" >&2
  exit 1
fi

# The byte code of a view is the symbol QmlCacheGeneratedCode::<its resource path>::qmlData,
# the path with '/' and '.' as '_' and a '_' written as _0x5f_.
nm "$binary" | awk '$3 ~ /^_ZN21QmlCacheGeneratedCode[0-9]+.*7qmlDataE$/ { print $3 }' >"$work/views"
for run in first returning; do
  [ -f "$work/app.$run" ] || continue
  grep -o 'qrc:/[^ )"]*\.qml' "$work/app.$run" | awk -v views="$work/views" '
    BEGIN {
      while ((getline symbol < views) > 0) {
        name = symbol
        sub(/^_ZN21QmlCacheGeneratedCode[0-9]+/, "", name)
        sub(/7qmlDataE$/, "", name)
        gsub(/_0x5f_/, "_", name)
        byName[name] = symbol
      }
    }
    {
      path = substr($0, 5)
      gsub(/[\/.]/, "_", path)
      if (path in byName) print byName[path]
    }
  '
done >"$work/order"

# Self cost per function of the binary; names are the mangled symbol names lld matches.
for run in first returning; do
  [ -s "$work/callgrind.$run" ] || continue
  awk -v binary="$binary" '
    /^ob=/ { ob = substr($0, 4) }
    /^(fl|fi|fe)=/ { next }
    /^fn=/ { fn = substr($0, 4); sub(/\047[0-9]+$/, "", fn); mine = (ob == binary); next }
    /^c(ob|fl|fi|fe|fn)=/ { next }
    /^calls=/ { skip = 1; next }
    /^[0-9+-]/ { if (skip) { skip = 0; next } if (mine && fn !~ /^0x/) cost[fn] += $2; next }
    END { for (f in cost) print cost[f], f }
  ' "$work/callgrind.$run" | sort -k1,1nr -k2 | awk '{ print $2 }'
done >>"$work/order"
# Registering the QML types at start reads the moc tables, type names and plugin data of every
# registered class, not only of those a start uses; each would keep the 64 KB around it resident.
nm "$binary" | awk '{ print $NF }' | grep -E \
  '^(_ZL[0-9]+qt_meta_data_|_ZN12_GLOBAL__N_1L[0-9]+qt_meta_stringdata_|_ZZL[0-9]+qt_plugin_query_metadata_|_ZTS|_ZN9QtPrivate16QMetaTypeForType.*4nameE$)' \
  | sort -u >"$work/tables" || true
functions=$(awk '!/QmlCacheGeneratedCode/' "$work/order" | sort -u | wc -l)
{ grep QmlCacheGeneratedCode "$work/order" || true; cat "$work/tables"; grep -v QmlCacheGeneratedCode "$work/order"; } \
  >"$work/all"
if [ "$functions" -lt 100 ]; then
  echo "only $functions functions ran; is $binary an optimised build with its symbols?" >&2
  exit 1
fi
awk '!seen[$0]++' "$work/all" >"$out"
echo "$(wc -l <"$out") symbols in $out ($functions functions)"
