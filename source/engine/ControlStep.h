#pragma once

#include <algorithm>

// The voices work out their control values (envelopes, LFOs, modulation, their sources' settings)
// once per control step of at most 32 samples, on a grid counted from the start of the stream. A
// host block may end inside a step, so one step can reach a sound source in several calls. A
// StepSpan tells a call where it falls in its step, and every per-sample ramp runs across the whole
// step, so the samples do not depend on where the host's blocks begin and end.
struct StepSpan
{
    // Samples of the step rendered by earlier calls.
    int done = 0;
    // The whole step's length; 0 when the call is a step of its own.
    int length = 0;

    StepSpan forCall (int n) const { return length > 0 ? *this : StepSpan { 0, std::max (n, 1) }; }
    bool startsStep() const { return done == 0; }
    // How far a step-long ramp has got after sample i of this call: 1 on the step's last sample.
    float rampAt (int i) const { return (float) (done + i + 1) / (float) length; }
};

// Where a step-long ramp got to: its target when the step ran to its end, otherwise the point it
// reached when a note event cut the step short.
inline float reachedValue (float from, float to, int rendered, int length)
{
    return rendered >= length ? to : from + (to - from) * ((float) rendered / (float) length);
}
