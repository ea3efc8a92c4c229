#!/usr/bin/env bash
# Makes the pictures the README shows: the board showcase and two popups, drawn offscreen by the
# game's --screenshot option into docs/screenshots/. Run it again after changing how they look.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake -S . -B build/normal -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build/normal -j "$(nproc)" --target volix
out=docs/screenshots
mkdir -p "$out"
data="$(mktemp -d)"
trap 'rm -rf "$data"' EXIT
shoot() {
    local file="$1"
    shift
    build/normal/app/volix --data-dir "$data" --frames 150 --screenshot "$out/$file" "$@" >/dev/null 2>&1 ||
        { echo "screenshots: $file failed" >&2; exit 1; }
    echo "screenshots: $out/$file"
}
shoot board.png --scene BoardShowcase --set showcase_started=1
shoot reward.png --scene PopupShowcase --set showcase_popup=package
shoot stamp.png --scene PopupShowcase --set showcase_popup=stamp
for panel in mailbox missions checkin attendance; do
    shoot "$panel.png" --scene RewardsShowcase --set showcase_panel="$panel"
done
