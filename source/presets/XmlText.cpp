/*
 * Checks that a text is valid UTF-8 and holds no processing instruction from its root element's
 * start onward.
 */
#include "XmlText.h"

#include <cstring>

bool isParsableXmlText (const juce::String& text)
{
    // '<', '?' and '!' are single bytes in UTF-8 and never part of another character.
    const char* const begin = text.toRawUTF8();
    const char* const end = begin + std::strlen (begin);
    if (! juce::CharPointer_UTF8::isValidString (begin, (int) (end - begin)))
        return false;

    const char* rootStart = begin;
    // Skips each '<?' and '<!' before the root. A text with no other '<' has no root and passes.
    for (;; ++rootStart)
    {
        rootStart = static_cast<const char*> (std::memchr (rootStart, '<', (size_t) (end - rootStart)));
        if (rootStart == nullptr)
            return true;
        if (rootStart[1] != '?' && rootStart[1] != '!')
            break;
    }

    for (const char* p = rootStart; (p = static_cast<const char*> (std::memchr (p, '<', (size_t) (end - p)))) != nullptr; ++p)
        if (p[1] == '?')
            return false;
    return true;
}
