#pragma once

#include <juce_core/juce_core.h>

// Whether JUCE's XML parser can read a text without looping forever. It never returns from a
// processing instruction ("<?...?>") inside an element when text follows it, so a preset file or a
// host state holding one would hang the plug-in. The documents this program reads carry a
// processing instruction only before their root element (the XML declaration); a text with one
// after the root element's start is refused whole. Its UTF-8 reader also steps over the end of
// the text when a broken multi-byte sequence ends it, so a text that is not valid UTF-8 is
// refused as well.
bool isParsableXmlText (const juce::String& text);
