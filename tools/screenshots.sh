#!/usr/bin/env bash
# Screenshots of the login's operator list, the unit and payer drop-downs,
# the backup dialog and its folder chooser, taken under Xvfb:
#
#   tools/screenshots.sh [OUTDIR]      (default: build/screenshots)
#
# Needs xvfb (apt-get install xvfb); builds the screenshot tool in the build
# folder first.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR="${TESSALY_BUILD:-build}"
OUT="${1:-$BUILD_DIR/screenshots}"
command -v xvfb-run >/dev/null || { echo "xvfb-run is missing: apt-get install xvfb" >&2; exit 1; }
cmake -S . -B "$BUILD_DIR" >/dev/null
cmake --build "$BUILD_DIR" --target screenshots -j "$(nproc)"
mkdir -p "$OUT"
# A scratch home, so no settings of the user's desktop play in.
export HOME="$(mktemp -d)"
trap 'rm -rf "$HOME"' EXIT
QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1280x800x24" "$BUILD_DIR/tools/screenshots" "$OUT"
