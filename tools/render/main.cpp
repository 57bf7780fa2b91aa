/*
 * Hands the UTF-8 arguments after the program name to runRenderApp and returns its exit code.
 */
#include "RenderApp.h"

#include <iostream>

int main (int argc, char* argv[])
{
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));

    return runRenderApp (args, std::cout, std::cerr);
}
