#pragma once

#include <juce_core/juce_core.h>

namespace art
{
// Verifies the two written PNGs against what the editor relies on. Prints every failure;
// returns true when there is none.
bool checkArt (const juce::File& shellFile, const juce::File& sheetFile);
} // namespace art
