#pragma once

#include <juce_graphics/juce_graphics.h>

namespace art
{
// The device's faceplate at twice the editor's size, opaque but for the windows that the
// knobs, the screen, the LED and the left hole show through.
juce::Image drawShell();
} // namespace art
