#pragma once

// Checks a saved state before the framework's XML parser sees it (see StateText.cpp for why).
namespace stateText
{
// True when the blob's text is safe to hand to juce::AudioProcessor::getXmlFromBinary, and also
// when it holds no text at all, which that function refuses by itself.
bool isSafeToParse (const void* data, int sizeInBytes);
} // namespace stateText
