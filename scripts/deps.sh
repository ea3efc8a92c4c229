#!/usr/bin/env bash
# Installs every Debian package that the build, the tests and the game need.
# Safe to run again: it only calls apt-get when something is missing.
set -euo pipefail

packages=(
    build-essential g++ clang libclang-rt-14-dev cmake ninja-build pkg-config ccache
    libgtest-dev libgmock-dev libbenchmark-dev
    libsqlite3-dev zlib1g-dev libssl-dev libcurl4-openssl-dev
    nlohmann-json3-dev libsimdjson-dev libcpp-httplib-dev
    libsdl2-dev libsdl2-ttf-dev libsdl2-image-dev
    fonts-nanum fonts-dejavu-core fonts-tlwg-loma-ttf fonts-noto-color-emoji xvfb xauth
)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done

if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
    sudo_cmd=(sudo)
fi

echo "deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -q
"${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
