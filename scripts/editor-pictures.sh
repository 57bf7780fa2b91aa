#!/usr/bin/env bash
# Draws the editor on each tab, with a chord sounding, with the built zindo-snapshot and writes the pictures to docs/editor/
# (the framebuffer at 1x and as a 2x window shows it). Run after scripts/build.sh.
set -euo pipefail
cd "$(dirname "$0")/.."

snapshot=build/tools/snapshot/zindo-snapshot
out=docs/editor
mkdir -p "$out"
tabs=(envelopes lfo matrix effects global)
for tab in 0 1 2 3 4; do
    "$snapshot" --program 0 --tab "$tab" --play 1 --out "$out/${tabs[$tab]}" > /dev/null
done
echo "Wrote the editor pictures to $out/"
