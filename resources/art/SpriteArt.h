#pragma once

#include <juce_graphics/juce_graphics.h>

namespace art
{
// The character sheet: six poses in a 3 x 2 grid of 512 x 512 cells, calm to most driven.
juce::Image drawSpriteSheet();
} // namespace art
