#pragma once

#include "FloatBits.h"
#include "PluginProcessor.h"

// Reads the processor's private audio state, which no public call exposes.
struct SoftClipProcessorProbe
{
    static float& currentGain (SoftClipAudioProcessor& p) { return p.currentGain; }
    static int pendingSamples (const SoftClipAudioProcessor& p) { return p.pendingSamples; }
    static float pendingInPeak (const SoftClipAudioProcessor& p) { return p.pendingInPeak; }
    static float pendingOutPeak (const SoftClipAudioProcessor& p) { return p.pendingOutPeak; }
    static int samplesPerMeterFrame (const SoftClipAudioProcessor& p) { return p.samplesPerMeterFrame; }
};

// Sets a parameter to a plain value the way a host does.
inline void setPlain (juce::RangedAudioParameter& param, float plainValue)
{
    param.setValueNotifyingHost (param.convertTo0to1 (plainValue));
}
