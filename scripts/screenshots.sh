#!/usr/bin/env bash
# Makes the pictures the README shows, drawn offscreen by the game's --screenshot option into
# docs/screenshots/: the main screens with the real content against the local server (each in a
# data folder of its own), and the showcases. Run it again after changing how they look.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake -S . -B build/normal -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build/normal -j "$(nproc)" --target volix volix-server volix_content_databases
out=docs/screenshots
mkdir -p "$out"
data="$(mktemp -d)"
trap 'rm -rf "$data"' EXIT
shoot() {
    local file="$1" frames="$2"
    shift 2
    local dir="$data/${file%.png}"
    mkdir -p "$dir"
    VOLIX_BUILT=1 VOLIX_SERVER_STATE="$dir/server" bash scripts/play.sh --data-dir "$dir" --frames "$frames" \
        --screenshot "$out/$file" "$@" >/dev/null 2>&1 || { echo "screenshots: $file failed" >&2; exit 1; }
    echo "screenshots: $out/$file"
}
# The gallery: the main screens a player meets.
shoot title.png 900
shoot map.png 300 --scene MainShowcase
shoot stagemap.png 90 --scene WorldShowcase --set world_panel=stagemap
shoot ready.png 90 --scene WorldShowcase --set world_panel=ready
shoot play.png 1500 --headless --scene PlayScene --set play_stage=200110103
shoot clear.png 30000 --headless --scene PlayScene --set play_stage=200110103 --set play_show=clear
shoot characters.png 150 --scene CharacterShowcase
shoot draws.png 150 --scene GachaShowcase --set showcase_panel=gacha
shoot store.png 300 --scene MainShowcase --set showcase_panel=store_gem
shoot mailbox.png 150 --scene RewardsShowcase --set showcase_panel=mailbox
shoot collection-normal.png 300 --scene MainShowcase --set showcase_panel=collection
shoot ranking.png 300 --scene MainShowcase --set showcase_panel=ranking
shoot story.png 240 --scene MainShowcase --set showcase_tutorial=story
# The showcases.
shoot board.png 150 --scene BoardShowcase --set showcase_started=1
shoot reward.png 150 --scene PopupShowcase --set showcase_popup=package
shoot stamp.png 150 --scene PopupShowcase --set showcase_popup=stamp
for panel in missions checkin attendance; do
    shoot "$panel.png" 150 --scene RewardsShowcase --set showcase_panel="$panel"
done
