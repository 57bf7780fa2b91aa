#pragma once

#include <juce_core/juce_core.h>

#include <ostream>

// Runs zindo-render with the arguments after the program name: the report goes to out, progress
// and one-line errors to err. Returns the process exit code: 0 on success, 2 for a bad option,
// 1 for any other failure. Must be called on the thread that is to be the message thread.
int runRenderApp (const juce::StringArray& args, std::ostream& out, std::ostream& err);
