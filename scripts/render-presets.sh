#!/usr/bin/env bash
# Renders a short demo of one factory preset per category through the installed VST3 into
# renders/, each with a phrase that suits it.
set -euo pipefail
cd "$(dirname "$0")/.."

render=build/tools/zindo-render
out=renders
mkdir -p "$out"

low="C2:0:1.2:110,C2:1.5:0.4:90,G1:2:0.8:110,A#1:3:1.2"
melody="C5:0:0.36,D5:0.4:0.36,E5:0.8:0.36,G5:1.2:0.36,E5:1.6:0.36,D5:2:0.36,C5:2.4:0.36,G4:2.8:1.2"
chords="C4:0:2:90,E4:0:2:90,G4:0:2:90,B4:0:2:90,A3:2.2:2:90,C4:2.2:2:90,E4:2.2:2:90,A4:2.2:2:90"
pattern="C4:0:0.2,E4:0.25:0.2,G4:0.5:0.2,C5:0.75:0.2,G4:1:0.2,E4:1.25:0.2,C4:1.5:0.2,E4:1.75:0.2,G4:2:0.2,C5:2.25:0.2,G4:2.5:0.2,E4:2.75:0.2"
hits="C2:0:0.2:120,C2:0.5:0.2:90,C2:1:0.2:120,C2:1.5:0.2:90,C2:2:0.2:120,C2:2.5:0.2:90"

demos=(
    "Init|$melody"
    "808 Classic|$low"
    "Reese Bass|$low"
    "Supersaw Lead|$melody"
    "Soft Pluck|$pattern"
    "Electric Piano|$chords"
    "Evolving Pad|$chords"
    "Gated Arp|$pattern"
    "Riser Noise|C4:0:3"
    "Choir Ah|$melody"
    "Crystal Strike|$melody"
    "Kick Deep|$hits"
)

count=0
for demo in "${demos[@]}"; do
    name="${demo%%|*}"
    notes="${demo#*|}"
    file="$out/$(printf '%02d' "$count")-$(echo "$name" | tr -c 'A-Za-z0-9._-' '_' | sed 's/_*$//').wav"
    if ! "$render" --preset "$name" --notes "$notes" --tail 3 --out "$file" > "$file.log" 2>&1; then
        cat "$file.log" >&2
        exit 1
    fi
    echo "$name: $(grep -E '^(peak|rms)' "$file.log" | tr -s ' ' | paste -sd ' ')"
    rm -f "$file.log"
    count=$((count + 1))
done

echo "Rendered $count preset demos to $(cd "$out" && pwd)"
