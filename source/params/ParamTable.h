/*
 * Lists every host parameter once, with the oscillator, envelope and LFO blocks written as macros
 * that take a prefix and their own defaults and are spliced into ZINDO_PARAM_ROWS between the
 * plain rows. A block's rows are repeated for each copy: adding a row inside ZINDO_OSCILLATOR_ROWS
 * adds it to both A and B. It also moves the index of every row after the first copy. New rows
 * therefore belong at the end of ZINDO_PARAM_ROWS, after mb_mix.
 */
#pragma once

// The single table of host parameters, in row order. A row's position is its index and its VST3
// parameter id, so rows are only ever appended: tests/params/param-order.golden pins the order.
//
// Every row reads ROW (id, kind, name, arguments of that kind) or, inside a repeated block,
// BLOCK_ROW (block prefix, suffix, kind, name, arguments), where the kinds take
//   real    (min, max, default, skew, unit, modulation scope)
//   integer (min, max, default[, modulation scope])
//   toggle  (default)
//   choice  (choice texts, default index)
// Expanding the table with different ROW and BLOCK_ROW macros generates the row indices
// (ParamIds.h) and the runtime table (ParamSpec.cpp), so the two can never disagree.

#define ZINDO_OSCILLATOR_ROWS(ROW, BLOCK_ROW, P, NAME, ON) \
    BLOCK_ROW (P, on, toggle, NAME " On", ON) \
    BLOCK_ROW (P, type, choice, "Type", oscillatorTypes, 0) \
    BLOCK_ROW (P, table, integer, "Table", 0, 63, 0) \
    BLOCK_ROW (P, pos, real, "WT Pos", 0, 1, 0, lin, "%", voice) \
    BLOCK_ROW (P, oct, integer, "Octave", -4, 4, 0) \
    BLOCK_ROW (P, semi, real, "Semi", -12, 12, 0, lin, "st", voice) \
    BLOCK_ROW (P, fine, real, "Fine", -100, 100, 0, lin, "ct", voice) \
    BLOCK_ROW (P, phase, real, "Phase", 0, 360, 0, lin, "deg", noMod) \
    BLOCK_ROW (P, rand, real, "Rand", 0, 1, 0, lin, "%", noMod) \
    BLOCK_ROW (P, uni, integer, "Unison", 1, 16, 1, voice) \
    BLOCK_ROW (P, detune, real, "Detune", 0, 1, 0.25f, lin, "", voice) \
    BLOCK_ROW (P, blend, real, "Blend", 0, 1, 0.75f, lin, "%", voice) \
    BLOCK_ROW (P, width, real, "Stereo", 0, 1, 0.75f, lin, "%", voice) \
    BLOCK_ROW (P, pan, real, "Pan", -1, 1, 0, lin, "", voice) \
    BLOCK_ROW (P, level, real, "Level", 0, 1, 0.75f, lin, "%", voice) \
    BLOCK_ROW (P, warp1_mode, choice, "Warp 1", warpModes, 0) \
    BLOCK_ROW (P, warp1, real, "Warp 1 Amt", 0, 1, 0, lin, "%", voice) \
    BLOCK_ROW (P, warp2_mode, choice, "Warp 2", warpModes, 0) \
    BLOCK_ROW (P, warp2, real, "Warp 2 Amt", 0, 1, 0, lin, "%", voice) \
    BLOCK_ROW (P, filter, toggle, "To Filter", true) \
    BLOCK_ROW (P, mx_exciter, choice, "Exciter", exciters, 1) \
    BLOCK_ROW (P, mx_material, real, "Material", 0, 1, 0, lin, "%", voice) \
    BLOCK_ROW (P, mx_strength, real, "Strength", 0, 1, 0.65f, lin, "%", voice) \
    BLOCK_ROW (P, mx_bright, real, "Brightness", 0, 1, 0.5f, lin, "%", voice) \
    BLOCK_ROW (P, mx_decay, real, "Decay", 0, 1, 0.5f, lin, "%", voice) \
    BLOCK_ROW (P, mx_vowel, real, "Vowel", 0, 1, 0.5f, lin, "%", voice) \
    BLOCK_ROW (P, mx_noise, real, "Noise", 0, 1, 0.3f, lin, "%", voice) \
    BLOCK_ROW (P, mx_attack, real, "Attack", 1, 3000, 70, log, "ms", noMod) \
    BLOCK_ROW (P, mx_release, real, "Release", 20, 6000, 350, log, "ms", noMod) \
    BLOCK_ROW (P, mx_double, real, "Double", 0, 1, 0, lin, "%", voice) \

// Eight rows per envelope. The caller gives only the decay, sustain and release defaults: e1
// passes 1000, 1.0f and 100, so Env1 decays over 1000 ms to full sustain and releases in 100 ms,
// while e3 and e4 share 800, 0.5f and 200. Delay and Hold reach down to 0 ms with the power skew.
// The logarithmic Attack, Decay and Release ranges start at 0.5 or 1 ms. The two curve rows span
// -1..1 with no unit, so formatParamValue shows them with the pan text.
#define ZINDO_ENVELOPE_ROWS(ROW, BLOCK_ROW, P, DECAY, SUSTAIN, RELEASE) \
    BLOCK_ROW (P, delay, real, "Delay", 0, 10000, 0, pow, "ms", noMod) \
    BLOCK_ROW (P, attack, real, "Attack", 0.5f, 30000, 0.5f, log, "ms", voice) \
    BLOCK_ROW (P, hold, real, "Hold", 0, 10000, 0, pow, "ms", noMod) \
    BLOCK_ROW (P, decay, real, "Decay", 1, 30000, DECAY, log, "ms", voice) \
    BLOCK_ROW (P, sustain, real, "Sustain", 0, 1, SUSTAIN, lin, "%", voice) \
    BLOCK_ROW (P, release, real, "Release", 1, 30000, RELEASE, log, "ms", voice) \
    BLOCK_ROW (P, atk_curve, real, "Atk Curve", -1, 1, 0, lin, "", noMod) \
    BLOCK_ROW (P, dec_curve, real, "Dec Curve", -1, 1, 0, lin, "", noMod) \

// Nine rows per LFO. The caller gives only the default free rate in Hz (l1 2, l2 1, l3 0.5f, l4 4)
// on a logarithmic 0.01 to 100 range. Division defaults to index 10 of its choice texts; with
// those in syncDivisions order that is 1/4, one beat. Rise and Delay are power-skewed up to 5000
// ms and carry no modulation scope, like the toggle and choice rows around them.
#define ZINDO_LFO_ROWS(ROW, BLOCK_ROW, P, RATE) \
    BLOCK_ROW (P, rate, real, "Rate", 0.01f, 100, RATE, log, "Hz", voice) \
    BLOCK_ROW (P, sync, toggle, "Sync", false) \
    BLOCK_ROW (P, div, choice, "Division", divisions, 10) \
    BLOCK_ROW (P, mode, choice, "Mode", lfoModes, 0) \
    BLOCK_ROW (P, shape, choice, "Shape", lfoShapes, 1) \
    BLOCK_ROW (P, rise, real, "Rise", 0, 5000, 0, pow, "ms", noMod) \
    BLOCK_ROW (P, delay, real, "Delay", 0, 5000, 0, pow, "ms", noMod) \
    BLOCK_ROW (P, smooth, real, "Smooth", 0, 1, 0, lin, "%", voice) \
    BLOCK_ROW (P, phase, real, "Start Phase", 0, 1, 0, lin, "%", noMod) \

// A plain row's first argument is its full id. hostParamName puts a group word in front by id
// prefix: flt_cutoff shows as "Filter Cutoff", while dist_on keeps "Distortion On" because it
// already starts with "Dist", and master_ rows get no group. On "%" rows whose max is at most 1.5,
// parseParamText reads a typed "-40" as -0.4 on fl_fb and "120" as 1.2 on rv_width. Every
// unit-less -1..1 row, noise_color and porta_curve included, shows as pan text such as "L 30".
#define ZINDO_PARAM_ROWS(ROW, BLOCK_ROW) \
    ROW (master_vol, real, "Master", -60, 6, 0, lin, "dB", global) \
    ROW (master_trim, real, "Preset Gain", -24, 12, 0, lin, "dB", noMod) \
    ROW (master_pitch, real, "Pitch", -24, 24, 0, lin, "st", voice) \
    ROW (master_tune, real, "Tune", -100, 100, 0, lin, "ct", noMod) \
    ROW (voice_mode, choice, "Voice Mode", voiceModes, 0) \
    ROW (poly_voices, integer, "Voices", 1, 32, 16) \
    ROW (porta_time, real, "Portamento", 0, 5000, 0, pow, "ms", noMod) \
    ROW (porta_mode, choice, "Porta Mode", portaModes, 0) \
    ROW (porta_curve, real, "Porta Curve", -1, 1, 0, lin, "", noMod) \
    ROW (bend_range, integer, "Bend Range", 0, 24, 2) \
    ROW (vel_amp, real, "Vel > Amp", 0, 1, 0.5f, lin, "%", noMod) \
    ZINDO_OSCILLATOR_ROWS (ROW, BLOCK_ROW, a, "A", true) \
    ZINDO_OSCILLATOR_ROWS (ROW, BLOCK_ROW, b, "B", false) \
    ROW (sub_on, toggle, "Sub On", false) \
    ROW (sub_shape, choice, "Shape", subShapes, 0) \
    ROW (sub_oct, integer, "Octave", -3, 1, -1) \
    ROW (sub_level, real, "Level", 0, 1, 0.5f, lin, "%", voice) \
    ROW (sub_pan, real, "Pan", -1, 1, 0, lin, "", voice) \
    ROW (sub_direct, toggle, "Direct Out", false) \
    ROW (noise_on, toggle, "Noise On", false) \
    ROW (noise_type, choice, "Type", noiseTypes, 0) \
    ROW (noise_level, real, "Level", 0, 1, 0.25f, lin, "%", voice) \
    ROW (noise_pan, real, "Pan", -1, 1, 0, lin, "", voice) \
    ROW (noise_color, real, "Color", -1, 1, 0, lin, "", voice) \
    ROW (noise_direct, toggle, "Direct Out", false) \
    ROW (flt_on, toggle, "Filter On", false) \
    ROW (flt_type, choice, "Type", filterTypes, 0) \
    ROW (flt_cutoff, real, "Cutoff", 20, 20000, 4000, log, "Hz", voice) \
    ROW (flt_res, real, "Resonance", 0, 1, 0.2f, lin, "%", voice) \
    ROW (flt_drive, real, "Drive", 0, 1, 0, lin, "%", voice) \
    ROW (flt_fat, real, "Fat", 0, 1, 0, lin, "%", voice) \
    ROW (flt_mix, real, "Mix", 0, 1, 1, lin, "%", voice) \
    ROW (flt_pan, real, "Pan", -1, 1, 0, lin, "", voice) \
    ROW (flt_key, real, "Key Track", -1, 1, 0, lin, "%", noMod) \
    ZINDO_ENVELOPE_ROWS (ROW, BLOCK_ROW, e1, 1000, 1.0f, 100) \
    ZINDO_ENVELOPE_ROWS (ROW, BLOCK_ROW, e2, 400, 0.5f, 100) \
    ZINDO_ENVELOPE_ROWS (ROW, BLOCK_ROW, e3, 800, 0.5f, 200) \
    ZINDO_ENVELOPE_ROWS (ROW, BLOCK_ROW, e4, 800, 0.5f, 200) \
    ZINDO_LFO_ROWS (ROW, BLOCK_ROW, l1, 2) \
    ZINDO_LFO_ROWS (ROW, BLOCK_ROW, l2, 1) \
    ZINDO_LFO_ROWS (ROW, BLOCK_ROW, l3, 0.5f) \
    ZINDO_LFO_ROWS (ROW, BLOCK_ROW, l4, 4) \
    ROW (macro1, real, "Macro 1", 0, 1, 0, lin, "%", noMod) \
    ROW (macro2, real, "Macro 2", 0, 1, 0, lin, "%", noMod) \
    ROW (macro3, real, "Macro 3", 0, 1, 0, lin, "%", noMod) \
    ROW (macro4, real, "Macro 4", 0, 1, 0, lin, "%", noMod) \
    ROW (hd_on, toggle, "Hyper/Dim On", false) \
    ROW (hd_h_rate, real, "Hyper Rate", 0.05f, 10, 0.8f, log, "Hz", global) \
    ROW (hd_h_detune, real, "Hyper Detune", 0, 1, 0.5f, lin, "%", global) \
    ROW (hd_h_uni, integer, "Hyper Unison", 2, 7, 4) \
    ROW (hd_h_mix, real, "Hyper Mix", 0, 1, 0.35f, lin, "%", global) \
    ROW (hd_d_size, real, "Dimension Size", 0, 1, 0.5f, lin, "%", global) \
    ROW (hd_d_mix, real, "Dimension Mix", 0, 1, 0.35f, lin, "%", global) \
    ROW (dist_on, toggle, "Distortion On", false) \
    ROW (dist_mode, choice, "Mode", distortionModes, 0) \
    ROW (dist_drive, real, "Drive", 0, 1, 0.3f, lin, "%", global) \
    ROW (dist_mix, real, "Mix", 0, 1, 1, lin, "%", global) \
    ROW (dist_flt, choice, "Filter", distortionFilters, 0) \
    ROW (dist_freq, real, "Freq", 20, 20000, 1000, log, "Hz", global) \
    ROW (dist_q, real, "Q", 0.3f, 6, 1, log, "", global) \
    ROW (dist_post, toggle, "Filter Post", false) \
    ROW (fl_on, toggle, "Flanger On", false) \
    ROW (fl_rate, real, "Rate", 0.01f, 10, 0.3f, log, "Hz", global) \
    ROW (fl_depth, real, "Depth", 0, 1, 0.5f, lin, "%", global) \
    ROW (fl_fb, real, "Feedback", -0.95f, 0.95f, 0.5f, lin, "%", global) \
    ROW (fl_delay, real, "Delay", 0.1f, 10, 2, log, "ms", global) \
    ROW (fl_phase, real, "Stereo", 0, 1, 0.5f, lin, "%", global) \
    ROW (fl_mix, real, "Mix", 0, 1, 0.5f, lin, "%", global) \
    ROW (ph_on, toggle, "Phaser On", false) \
    ROW (ph_rate, real, "Rate", 0.01f, 10, 0.4f, log, "Hz", global) \
    ROW (ph_depth, real, "Depth", 0, 1, 0.7f, lin, "%", global) \
    ROW (ph_freq, real, "Freq", 100, 8000, 900, log, "Hz", global) \
    ROW (ph_fb, real, "Feedback", -0.95f, 0.95f, 0.4f, lin, "%", global) \
    ROW (ph_phase, real, "Stereo", 0, 1, 0.5f, lin, "%", global) \
    ROW (ph_stages, integer, "Stages", 2, 12, 6) \
    ROW (ph_mix, real, "Mix", 0, 1, 0.5f, lin, "%", global) \
    ROW (ch_on, toggle, "Chorus On", false) \
    ROW (ch_rate, real, "Rate", 0.05f, 8, 0.8f, log, "Hz", global) \
    ROW (ch_depth, real, "Depth", 0, 1, 0.5f, lin, "%", global) \
    ROW (ch_delay, real, "Delay", 1, 30, 8, log, "ms", global) \
    ROW (ch_fb, real, "Feedback", -0.9f, 0.9f, 0, lin, "%", global) \
    ROW (ch_lpf, real, "LPF", 500, 20000, 12000, log, "Hz", global) \
    ROW (ch_mix, real, "Mix", 0, 1, 0.4f, lin, "%", global) \
    ROW (dl_on, toggle, "Delay On", false) \
    ROW (dl_mode, choice, "Mode", delayModes, 0) \
    ROW (dl_sync, toggle, "Sync", true) \
    ROW (dl_time_l, real, "Time L", 1, 3000, 300, log, "ms", global) \
    ROW (dl_time_r, real, "Time R", 1, 3000, 300, log, "ms", global) \
    ROW (dl_div_l, choice, "Div L", divisions, 10) \
    ROW (dl_div_r, choice, "Div R", divisions, 10) \
    ROW (dl_fb, real, "Feedback", 0, 0.98f, 0.4f, lin, "%", global) \
    ROW (dl_hp, real, "HPF", 20, 2000, 100, log, "Hz", global) \
    ROW (dl_lp, real, "LPF", 500, 20000, 10000, log, "Hz", global) \
    ROW (dl_mix, real, "Mix", 0, 1, 0.3f, lin, "%", global) \
    ROW (cp_on, toggle, "Comp On", false) \
    ROW (cp_thresh, real, "Threshold", -60, 0, -18, lin, "dB", global) \
    ROW (cp_ratio, real, "Ratio", 1, 20, 4, pow, ":1", global) \
    ROW (cp_attack, real, "Attack", 0.1f, 200, 10, log, "ms", global) \
    ROW (cp_release, real, "Release", 5, 2000, 100, log, "ms", global) \
    ROW (cp_gain, real, "Gain", 0, 24, 0, lin, "dB", global) \
    ROW (cp_mix, real, "Mix", 0, 1, 1, lin, "%", global) \
    ROW (eq_on, toggle, "EQ On", false) \
    ROW (eq_lo_freq, real, "Low Freq", 20, 500, 100, log, "Hz", global) \
    ROW (eq_lo_gain, real, "Low Gain", -18, 18, 0, lin, "dB", global) \
    ROW (eq_mid_freq, real, "Mid Freq", 100, 10000, 1000, log, "Hz", global) \
    ROW (eq_mid_gain, real, "Mid Gain", -18, 18, 0, lin, "dB", global) \
    ROW (eq_mid_q, real, "Mid Q", 0.2f, 8, 1, log, "", global) \
    ROW (eq_hi_freq, real, "High Freq", 1000, 20000, 6000, log, "Hz", global) \
    ROW (eq_hi_gain, real, "High Gain", -18, 18, 0, lin, "dB", global) \
    ROW (ff_on, toggle, "Filter FX On", false) \
    ROW (ff_type, choice, "Type", fxFilterTypes, 0) \
    ROW (ff_cutoff, real, "Cutoff", 20, 20000, 8000, log, "Hz", global) \
    ROW (ff_res, real, "Resonance", 0, 1, 0.2f, lin, "%", global) \
    ROW (ff_gain, real, "Gain", -18, 18, 0, lin, "dB", global) \
    ROW (ff_mix, real, "Mix", 0, 1, 1, lin, "%", global) \
    ROW (rv_on, toggle, "Reverb On", false) \
    ROW (rv_size, real, "Size", 0, 1, 0.5f, lin, "%", global) \
    ROW (rv_decay, real, "Decay", 0.2f, 20, 2, log, "s", global) \
    ROW (rv_damp, real, "Damping", 0, 1, 0.5f, lin, "%", global) \
    ROW (rv_pre, real, "Pre-Delay", 0, 200, 10, lin, "ms", global) \
    ROW (rv_width, real, "Width", 0, 1.5f, 1, lin, "%", global) \
    ROW (rv_lo, real, "Low Cut", 20, 1000, 20, log, "Hz", global) \
    ROW (rv_hi, real, "High Cut", 1000, 20000, 18000, log, "Hz", global) \
    ROW (rv_mix, real, "Mix", 0, 1, 0.25f, lin, "%", global) \
    ROW (cl_on, toggle, "Clipper On", false) \
    ROW (cl_drive, real, "Drive", 0, 30, 6, lin, "dB", global) \
    ROW (cl_ceiling, real, "Ceiling", -24, 0, -1, lin, "dB", global) \
    ROW (cl_shape, choice, "Shape", clipperShapes, 0) \
    ROW (cl_mix, real, "Mix", 0, 1, 1, lin, "%", global) \
    ROW (mb_on, toggle, "Multiband On", false) \
    ROW (mb_xo1, real, "Xover 1", 40, 500, 150, log, "Hz", global) \
    ROW (mb_xo2, real, "Xover 2", 500, 8000, 2500, log, "Hz", global) \
    ROW (mb_t1, real, "Threshold 1", -60, 0, -18, lin, "dB", global) \
    ROW (mb_t2, real, "Threshold 2", -60, 0, -18, lin, "dB", global) \
    ROW (mb_t3, real, "Threshold 3", -60, 0, -18, lin, "dB", global) \
    ROW (mb_r1, real, "Ratio 1", 1, 20, 3, pow, ":1", global) \
    ROW (mb_r2, real, "Ratio 2", 1, 20, 3, pow, ":1", global) \
    ROW (mb_r3, real, "Ratio 3", 1, 20, 3, pow, ":1", global) \
    ROW (mb_g1, real, "Gain 1", -12, 12, 0, lin, "dB", global) \
    ROW (mb_g2, real, "Gain 2", -12, 12, 0, lin, "dB", global) \
    ROW (mb_g3, real, "Gain 3", -12, 12, 0, lin, "dB", global) \
    ROW (mb_attack, real, "Attack", 0.1f, 100, 8, log, "ms", global) \
    ROW (mb_release, real, "Release", 10, 1000, 120, log, "ms", global) \
    ROW (mb_mix, real, "Mix", 0, 1, 1, lin, "%", global)
