#pragma once

// Checks on a saved state's text before the framework's readers see it (see StateText.cpp for why).
namespace stateText
{
// True when the blob's text is safe to hand to juce::AudioProcessor::getXmlFromBinary, and also
// when it holds no text at all, which that function refuses by itself.
bool isSafeToParse (const void* data, int sizeInBytes);

// True when the framework's number reader can read the zero-terminated UTF-8 text without
// overflowing: it adds the exponent to the count of digits read in an int.
bool isInNumberReaderRange (const char* text);
} // namespace stateText
