#include "FuzzSupport.h"

#include <limits>

// Restores the input as host state into a fresh processor. Whatever the block holds, the
// processor must go on playing finite, limited audio, and the state it then writes must be a
// fixed point: restored into another fresh processor, and into the same one again, it gives back
// the same bytes. (The first state written after the input may differ from the input: missing
// pieces take defaults and values are brought into range.)
extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    initialiseFuzzProcess();
    if (size > (size_t) std::numeric_limits<int>::max())
        return 0;

    ZindoAudioProcessor restored;
    restored.prepareToPlay (48000.0, 512);
    restored.setStateInformation (data, (int) size);

    juce::MemoryBlock written;
    restored.getStateInformation (written);

    ZindoAudioProcessor fresh;
    fresh.setStateInformation (written.getData(), (int) written.getSize());
    juce::MemoryBlock writtenByFresh;
    fresh.getStateInformation (writtenByFresh);
    fuzzCheck (writtenByFresh == written, "a written state restored into a fresh processor writes other bytes");

    restored.setStateInformation (written.getData(), (int) written.getSize());
    juce::MemoryBlock writtenAgain;
    restored.getStateInformation (writtenAgain);
    fuzzCheck (writtenAgain == written, "a written state restored into the same processor writes other bytes");

    playCheckedPhrase (restored);
    return 0;
}
