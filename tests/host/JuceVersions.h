#pragma once

// Where the JUCE versions the project builds with (7 and 8) differ for this host, in one place.

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

// JUCE 8 takes a format as a unique_ptr and deprecates the raw pointer that JUCE 7 alone accepts.
inline void addVst3Format (juce::AudioPluginFormatManager& formats)
{
   #if JUCE_MAJOR_VERSION >= 8
    formats.addFormat (std::make_unique<juce::VST3PluginFormat>());
   #else
    formats.addFormat (new juce::VST3PluginFormat());
   #endif
}
