#pragma once

#include "params/ParamIds.h"

namespace ui
{
// The effects by effect number, the numbering of the chain: the title of each effect's page and
// its on switch.
inline constexpr int numEffectPages = 12;

inline constexpr const char* effectPageNames[numEffectPages] = {
    "Hyper/Dimension", "Distortion", "Flanger", "Phaser", "Chorus",    "Delay",
    "Compressor",      "EQ",         "Filter",  "Reverb", "Multiband", "Clipper",
};

inline constexpr int effectOnSwitches[numEffectPages] = {
    pid::hd_on, pid::dist_on, pid::fl_on, pid::ph_on, pid::ch_on, pid::dl_on,
    pid::cp_on, pid::eq_on,   pid::ff_on, pid::rv_on, pid::mb_on, pid::cl_on,
};
} // namespace ui
