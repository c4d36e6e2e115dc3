#!/bin/sh
# Runs a command beside a PostgreSQL server of its own (a fresh cluster in a temporary folder,
# on 127.0.0.1 at a free port), with ONDRAVA_RELAY_TEST_DATABASE naming its database; the
# server and its folder go when the command ends. Skips (exit 77) where PostgreSQL is missing.
set -u
bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
if [ -z "$bin" ] || [ ! -x "$bin/initdb" ]; then
    echo "PostgreSQL is not installed: skipped"
    exit 77
fi
dir=$(mktemp -d /tmp/ondrava-pg.XXXXXX)
# PostgreSQL refuses to run as root: the cluster is its own user's then.
as=""
if [ "$(id -u)" = 0 ]; then
    if ! id postgres >/dev/null 2>&1; then
        echo "running as root without a postgres user: skipped"
        rmdir "$dir"
        exit 77
    fi
    chown postgres "$dir"
    as="runuser -u postgres --"
fi
stop() {
    $as "$bin/pg_ctl" -D "$dir/data" -m immediate -w stop >/dev/null 2>&1
    rm -rf "$dir"
}
trap stop EXIT INT TERM
port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
$as "$bin/initdb" -D "$dir/data" -A trust -U ondrava -E UTF8 --no-sync >"$dir/initdb.log" 2>&1 || { cat "$dir/initdb.log"; exit 1; }
$as "$bin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w \
    -o "-h 127.0.0.1 -p $port -k $dir -c fsync=off -c max_connections=300" start >/dev/null || { cat "$dir/server.log"; exit 1; }
"$bin/createdb" -h 127.0.0.1 -p "$port" -U ondrava ondrava_test || exit 1
ONDRAVA_RELAY_TEST_DATABASE="postgresql://ondrava@127.0.0.1:$port/ondrava_test" "$@"
