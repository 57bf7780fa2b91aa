#!/usr/bin/env bash
# Installs dependencies, builds in Release, installs the VST3 and LV2 bundles for this user and
# renders a demo of one preset per category through the installed VST3 into renders/.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
bash scripts/build.sh

artefacts=build/Zindo_artefacts/Release
mkdir -p "$HOME/.vst3" "$HOME/.lv2"
rm -rf "$HOME/.vst3/Zindo.vst3" "$HOME/.lv2/Zindo.lv2"
cp -r "$artefacts/VST3/Zindo.vst3" "$HOME/.vst3/"
cp -r "$artefacts/LV2/Zindo.lv2" "$HOME/.lv2/"
echo "Installed $HOME/.vst3/Zindo.vst3 and $HOME/.lv2/Zindo.lv2"

bash scripts/render-presets.sh
