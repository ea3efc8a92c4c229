#!/usr/bin/env bash
# Installs what is missing, builds (the content databases included), starts the local content
# and game server on loopback, and starts the game against it. Extra arguments go to the game
# (for example --headless --frames 600). The server stops when the game ends. With
# VOLIX_BUILT=1 the caller has built the game, the server and the content already.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "${VOLIX_BUILT:-}" != 1 ]; then
    bash scripts/deps.sh
    cmake -S . -B build/normal -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
    cmake --build build/normal -j "$(nproc)"
fi

state_dir="${VOLIX_SERVER_STATE:-build/normal/server-state}"
# The server keeps the players' saves in the game's data folder (--data-dir, else the default).
data_dir="${XDG_DATA_HOME:-$HOME/.local/share}/volix"
previous=""
for arg in "$@"; do
    [ "$previous" = "--data-dir" ] && data_dir="$arg"
    case "$arg" in --data-dir=*) data_dir="${arg#--data-dir=}" ;; esac
    previous="$arg"
done
mkdir -p "$data_dir"
server_out="$(mktemp)"
build/normal/localserver/volix-server --content build/normal/content --state "$state_dir" --saves "$data_dir" \
    --config assets/config/volix.json >"$server_out" &
server_pid=$!
stop_server() {
    kill "$server_pid" 2>/dev/null || true
    wait "$server_pid" 2>/dev/null || true
    rm -f "$server_out"
}
trap stop_server EXIT

# The server prints its address once it listens on the port it chose.
url=""
for _ in $(seq 1 100); do
    url="$(sed -n 's/^volix-server: listening on //p' "$server_out")"
    [ -n "$url" ] && break
    kill -0 "$server_pid" 2>/dev/null || { echo "play.sh: volix-server did not start" >&2; exit 1; }
    sleep 0.1
done
[ -n "$url" ] || { echo "play.sh: volix-server did not report its address" >&2; exit 1; }

build/normal/app/volix --server "$url" --content "$url" "$@"
