#!/usr/bin/env bash
# Renders a short phrase with every host program of the installed VST3 into renders/.
set -euo pipefail
cd "$(dirname "$0")/.."

render=build/tools/zindo-render
out=renders
mkdir -p "$out"

programs=$("$render" --list-programs)
if [ -z "$programs" ]; then
    programs=$'-\tInit'
fi

count=0
while IFS=$'\t' read -r index name; do
    file="$out/$(printf '%03d' "$count")-$(echo "$name" | tr -c 'A-Za-z0-9._-' '_' | sed 's/_*$//').wav"
    if [ "$index" = "-" ]; then
        "$render" --out "$file" > "$file.log"
    else
        "$render" --program "$index" --out "$file" > "$file.log"
    fi
    echo "$name: $(grep -E '^(peak|rms)' "$file.log" | tr -s ' ' | paste -sd ' ')"
    rm -f "$file.log"
    count=$((count + 1))
done <<< "$programs"

echo "Rendered $count preset(s) to $(cd "$out" && pwd)"
