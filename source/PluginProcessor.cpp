#include "PluginProcessor.h"

#include <cmath>
#include <cstring>

namespace
{
namespace paramIds
{
    const juce::ParameterID inputGain { "inputGain", 1 };
    const juce::ParameterID threshold { "threshold", 1 };
    const juce::ParameterID post { "post", 1 };
    const juce::ParameterID flTrim { "flTrim", 1 };
} // namespace paramIds

namespace engine
{
    constexpr float kneeStep = 0.0078125f; // knee = threshold / 128, never 0 and never 1
    constexpr int minThreshold = 1;
    constexpr int maxThreshold = 127;
    constexpr int maxPost = 160;
    constexpr float decibelFactor = 0.05f;
    constexpr float decibelFloor = -100.0f;
    constexpr double meterFramesPerSecond = 60.0;
} // namespace engine

juce::String inputGainText (float decibels, int)
{
    return juce::String (static_cast<double> (decibels), 1) + " dB";
}

// The text shows a level on a 7^(v/127) taper, which is how the knob reads; the knee itself is v / 128.
juce::String thresholdText (int value, int)
{
    const auto linear = (std::pow (7.0, static_cast<double> (value) / 127.0) + -1.0) / 6.0;
    const auto decibels = 20.0 * std::log10 (linear);
    return juce::String (decibels, 1) + " dB  /  " + juce::String (linear, 2);
}

juce::String postText (int value, int)
{
    const auto percent = juce::roundToInt (static_cast<double> (value) * 100.0 / 160.0);
    const auto gain = softclip::kPostGainTable[(size_t) juce::jlimit (0, engine::maxPost, value)];
    const auto prefix = juce::String (percent) + "%";

    if (! (gain > 0.0f))
        return prefix + "  (-inf dB)";

    return prefix + "  (" + juce::String (20.0 * std::log10 (static_cast<double> (gain)), 1) + " dB)";
}

template <typename ParameterType>
ParameterType* findParameter (juce::AudioProcessorValueTreeState& tree, const juce::ParameterID& id)
{
    return dynamic_cast<ParameterType*> (tree.getParameter (id.getParamID()));
}

inline float magnitude (float x) noexcept
{
    // Clearing the sign bit keeps NaN payloads and never touches the FPU flags.
    std::uint32_t bits;
    std::memcpy (&bits, &x, sizeof bits);
    bits &= 0x7fffffffu;
    std::memcpy (&x, &bits, sizeof x);
    return x;
}

// A NaN candidate never replaces the running maximum.
inline float runningMax (float current, float candidate) noexcept
{
    return candidate > current ? candidate : current;
}
} // namespace

//==============================================================================
SoftClipAudioProcessor::SoftClipAudioProcessor()
    : AudioProcessor (BusesProperties()
                          .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                          .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      parameters (*this, nullptr, "PARAMS", createLayout())
{
    inputGainParam = findParameter<juce::AudioParameterFloat> (parameters, paramIds::inputGain);
    thresholdParam = findParameter<juce::AudioParameterInt> (parameters, paramIds::threshold);
    postParam = findParameter<juce::AudioParameterInt> (parameters, paramIds::post);
    flTrimParam = findParameter<juce::AudioParameterBool> (parameters, paramIds::flTrim);
}

SoftClipAudioProcessor::~SoftClipAudioProcessor() = default;

juce::AudioProcessorValueTreeState::ParameterLayout SoftClipAudioProcessor::createLayout()
{
    std::vector<std::unique_ptr<juce::RangedAudioParameter>> params;

    params.push_back (std::make_unique<juce::AudioParameterFloat> (
        paramIds::inputGain, "Input Gain", juce::NormalisableRange<float> (-24.0f, 24.0f, 0.1f, 1.0f), 0.0f,
        juce::AudioParameterFloatAttributes().withLabel ("dB").withStringFromValueFunction (inputGainText)));

    params.push_back (std::make_unique<juce::AudioParameterInt> (
        paramIds::threshold, "Threshold", engine::minThreshold, engine::maxThreshold, 100,
        juce::AudioParameterIntAttributes().withStringFromValueFunction (thresholdText)));

    params.push_back (std::make_unique<juce::AudioParameterInt> (
        paramIds::post, "Post", 0, engine::maxPost, 128,
        juce::AudioParameterIntAttributes().withStringFromValueFunction (postText)));

    params.push_back (std::make_unique<juce::AudioParameterBool> (paramIds::flTrim, "FL Trim", false,
                                                                  juce::AudioParameterBoolAttributes()));

    return { params.begin(), params.end() };
}

const juce::String SoftClipAudioProcessor::getName() const { return "Plemora Brasko Clipper"; }

//==============================================================================
float SoftClipAudioProcessor::computeTargetGain() const noexcept
{
    const float decibels = inputGainParam->get();
    float gain = 0.0f;

    if (decibels == 0.0f)
        gain = 1.0f;
    else if (decibels > engine::decibelFloor)
        gain = std::pow (10.0f, decibels * engine::decibelFactor);

    return gain * (flTrimParam->get() ? kFlTrimGain : 1.0f);
}

void SoftClipAudioProcessor::prepareToPlay (double sampleRate, int)
{
    currentGain = computeTargetGain();
    samplesPerMeterFrame = juce::jmax (1, static_cast<int> (std::lround (sampleRate / engine::meterFramesPerSecond)));
    pendingSamples = 0;
    pendingInPeak = 0.0f;
    pendingOutPeak = 0.0f;
}

void SoftClipAudioProcessor::releaseResources() {}

void SoftClipAudioProcessor::advanceMeter (float sampleInPeak, float sampleOutPeak) noexcept
{
    pendingInPeak = runningMax (pendingInPeak, sampleInPeak);
    pendingOutPeak = runningMax (pendingOutPeak, sampleOutPeak);

    if (++pendingSamples < samplesPerMeterFrame)
        return;

    // Only this thread writes the counter; it wraps modulo 2^32 without signed overflow.
    const auto count = static_cast<std::uint32_t> (meterWriteCount.load (std::memory_order_relaxed));
    meterRing[count % meterRingSize].store ({ pendingInPeak, pendingOutPeak }, std::memory_order_relaxed);
    meterWriteCount.store (static_cast<std::int32_t> (count + 1u), std::memory_order_release);

    pendingSamples = 0;
    pendingInPeak = 0.0f;
    pendingOutPeak = 0.0f;
}

void SoftClipAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    const juce::ScopedNoDenormals noDenormals;

    const int numChannels = buffer.getNumChannels();
    const int numSamples = buffer.getNumSamples();

    const float knee = static_cast<float> (juce::jlimit (engine::minThreshold, engine::maxThreshold, thresholdParam->get()))
                       * engine::kneeStep;
    const float headroom = 1.0f - knee;
    const float inverseHeadroom = 1.0f / headroom;
    const float postGain = softclip::kPostGainTable[(size_t) juce::jlimit (0, engine::maxPost, postParam->get())];
    const float targetGain = computeTargetGain();

    const bool unityThroughout = targetGain == 1.0f && currentGain == 1.0f;

    if (! unityThroughout && numChannels > 0 && numSamples > 0 && ! buffer.hasBeenCleared())
    {
        const float increment = (targetGain - currentGain) / static_cast<float> (numSamples);

        for (int ch = 0; ch < numChannels; ++ch)
        {
            auto* samples = buffer.getWritePointer (ch);
            float gain = currentGain;

            for (int i = 0; i < numSamples; ++i)
            {
                samples[i] *= gain;
                gain += increment;
            }
        }
    }

    currentGain = targetGain;

    if (numChannels == 0)
    {
        for (int i = 0; i < numSamples; ++i)
            advanceMeter (0.0f, 0.0f);

        return;
    }

    const int numClipped = juce::jmin (numChannels, maxClippedChannels);
    std::array<float*, maxClippedChannels> channels;

    for (int ch = 0; ch < numClipped; ++ch)
        channels[(size_t) ch] = buffer.getWritePointer (ch);

    const double headroomD = static_cast<double> (headroom);

    for (int i = 0; i < numSamples; ++i)
    {
        float sampleInPeak = 0.0f;
        float sampleOutPeak = 0.0f;

        for (int ch = 0; ch < numClipped; ++ch)
        {
            float& sample = channels[(size_t) ch][i];
            const float x = sample;
            const float a = magnitude (x);
            float y = x;

            if (! (a <= knee))
            {
                const float exponent = -(a - knee) * inverseHeadroom;
                const double e = std::exp (static_cast<double> (exponent));
                y = std::copysign (static_cast<float> (1.0 - e * headroomD), x);
            }

            const float out = y * postGain;
            sample = out;

            sampleInPeak = runningMax (sampleInPeak, a);
            sampleOutPeak = runningMax (sampleOutPeak, magnitude (out));
        }

        advanceMeter (sampleInPeak, sampleOutPeak);
    }
}

//==============================================================================
double SoftClipAudioProcessor::getTailLengthSeconds() const { return 0.0; }
bool SoftClipAudioProcessor::acceptsMidi() const { return false; }
bool SoftClipAudioProcessor::producesMidi() const { return false; }
bool SoftClipAudioProcessor::isMidiEffect() const { return false; }

juce::AudioProcessorEditor* SoftClipAudioProcessor::createEditor() { return new juce::GenericAudioProcessorEditor (*this); }
bool SoftClipAudioProcessor::hasEditor() const { return true; }

int SoftClipAudioProcessor::getNumPrograms() { return 1; }
int SoftClipAudioProcessor::getCurrentProgram() { return 0; }
void SoftClipAudioProcessor::setCurrentProgram (int) {}
const juce::String SoftClipAudioProcessor::getProgramName (int) { return {}; }
void SoftClipAudioProcessor::changeProgramName (int, const juce::String&) {}

//==============================================================================
void SoftClipAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    const auto state = parameters.copyState();

    if (const auto xml = state.createXml())
        copyXmlToBinary (*xml, destData);
}

void SoftClipAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    const auto xml = getXmlFromBinary (data, sizeInBytes);

    // Older sessions may spell the root in another letter case; accept it as it is written.
    if (xml != nullptr && xml->getTagName().equalsIgnoreCase (parameters.state.getType().toString()))
        parameters.replaceState (juce::ValueTree::fromXml (*xml));
}

bool SoftClipAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto input = layouts.getMainInputChannelSet();

    if (input != layouts.getMainOutputChannelSet())
        return false;

    return input == juce::AudioChannelSet::mono() || input == juce::AudioChannelSet::stereo();
}

//==============================================================================
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new SoftClipAudioProcessor();
}
