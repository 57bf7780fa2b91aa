#!/usr/bin/env bash
# Draws the editor on each tab with a chord sounding, with the built zindo-snapshot, and writes the
# pictures to docs/editor/ (the framebuffer at 1x and as a 2x window shows it). Each tab gets a sound
# that gives its displays something to show. Run after scripts/build.sh.
set -euo pipefail
cd "$(dirname "$0")/.."

snapshot=build/tools/snapshot/zindo-snapshot
out=docs/editor
mkdir -p "$out"
shot() { "$snapshot" "$@" > /dev/null; }

# A struck modal oscillator: band bars in OSC A, a resonant low-pass curve, four envelopes.
shot --preset Kalimba --tab 0 --set flt_on=1 --set flt_type=2 --set flt_res=0.6 --set flt_cutoff=1800 \
    --play 0.4 --out "$out/envelopes"
# LFO 1 switched to Custom and drawn across the display in one stroke.
shot --preset Alien --tab 1 --set l1_shape=0 \
    --drag 64,340:100,306:150,372:200,320:240,350:290,310:359,372 --hover 420,270 --play 1 --out "$out/lfo"
shot --preset Alien --tab 2 --play 1 --out "$out/matrix"
shot --preset "808 Distorted" --tab 3 --effect 1 --play 1 --out "$out/effects"
shot --preset "808 Distorted" --tab 4 --play 1 --out "$out/global"
# A press on the output display switches it to the spectrum.
shot --preset Alien --tab 4 --press 393,362 --hover 420,270 --play 1 --out "$out/global-spectrum"
# The preset browser: the whole list with a preset's description under the pointer, and a search.
shot --browse "" --hover 160,45 --out "$out/browser"
shot --browse "bass sub" --hover 160,45 --out "$out/browser-search"
# The stage scene pinned at each of its four stages, with a chord sounding on the stones.
stages=(harbour crystal-cave bamboo-grove desert)
for k in 0 1 2 3; do
    shot --preset Kalimba --stage "$k" --tab 1 --hover 100,110 --play 0.5 --out "$out/stage-${stages[$k]}"
done
echo "Wrote the editor pictures to $out/"
