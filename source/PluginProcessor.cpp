#include "PluginProcessor.h"
#include "PluginEditor.h"
#include "StateText.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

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
    const auto gain = softclip::postGainForStep (value);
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

// The gain path singles out exactly 0 dB and exactly unity gain, so it compares floats exactly, on
// purpose (std::equal_to states that to the float-equality warning).
inline bool isExactly (float value, float expected) noexcept
{
    return std::equal_to<float>() (value, expected);
}

inline float magnitude (float x) noexcept
{
    // fabs only clears the sign bit: NaN payloads stay, no flag is raised, and the value stays in a
    // vector register (a detour through an integer register lengthens every clipped sample's chain).
    return std::fabs (x);
}

// A NaN candidate never replaces the running maximum.
inline float runningMax (float current, float candidate) noexcept
{
    return candidate > current ? candidate : current;
}

struct ClipCurve
{
    float knee;
    float inverseHeadroom;
    double headroom;
    float postGain;
};

// The curve for a sample above the knee (or a NaN), before the post gain.
inline float softClip (float x, const ClipCurve& curve) noexcept
{
    const float exponent = -(magnitude (x) - curve.knee) * curve.inverseHeadroom;
    const double e = std::exp (static_cast<double> (exponent));
    return std::copysign (static_cast<float> (1.0 - e * curve.headroom), x);
}

inline std::int32_t bitsOf (float x) noexcept
{
    std::int32_t bits;
    std::memcpy (&bits, &x, sizeof bits);
    return bits;
}

inline float floatFromBits (std::int32_t bits) noexcept
{
    float x;
    std::memcpy (&x, &bits, sizeof x);
    return x;
}

// Magnitudes of floats order like their bit patterns read as integers, NaN above infinity, and
// integer maxima vectorise where float maxima (bound by their NaN rules) do not.
constexpr std::int32_t infinityBits = 0x7f800000;

inline std::int32_t magnitudeBits (float x) noexcept { return bitsOf (x) & 0x7fffffff; }

inline std::int32_t largestMagnitudeBits (const float* samples, int numSamples) noexcept
{
    std::int32_t largest = 0;

    for (int i = 0; i < numSamples; ++i)
        largest = std::max (largest, magnitudeBits (samples[i]));

    return largest;
}

// A NaN never counts as a peak; the rare samples that hold one take a second look.
inline std::int32_t peakBits (const float* samples, int numSamples, std::int32_t largest) noexcept
{
    if (largest <= infinityBits)
        return largest;

    std::int32_t peak = 0;

    for (int i = 0; i < numSamples; ++i)
        if (const auto bits = magnitudeBits (samples[i]); bits <= infinityBits)
            peak = std::max (peak, bits);

    return peak;
}

constexpr int chunkSize = 64;

// The curve treats every sample by itself, and a span's peaks are the maxima of its magnitudes
// whatever their order (denormals count as 0 in the final comparison, as they do sample by
// sample), so the span goes channel by channel: the curve loop then carries no peaks across the
// exp calls, which would spill and reload them for every sample. Chunks that lie wholly at or
// below the knee (no NaN either) need no curve, only the post gain, in loops that vectorise; as
// rounding keeps the order of products, their output peak is their input peak times the gain.
MeterFrame clipSpan (float* const* channels, int numChannels, int begin, int end, const ClipCurve& curve, MeterFrame peaks) noexcept
{
    const std::int32_t kneeBits = magnitudeBits (curve.knee);
    std::int32_t inPeakBits = 0;
    std::int32_t outPeakBits = 0;

    for (int ch = 0; ch < numChannels; ++ch)
    {
        for (int start = begin; start < end; start += chunkSize)
        {
            float* const samples = channels[ch] + start;
            const int length = std::min (chunkSize, end - start);
            const std::int32_t largestIn = largestMagnitudeBits (samples, length);
            inPeakBits = std::max (inPeakBits, peakBits (samples, length, largestIn));

            if (largestIn > kneeBits)
            {
                for (int i = 0; i < length; ++i)
                {
                    const float x = samples[i];
                    samples[i] = (magnitude (x) <= curve.knee ? x : softClip (x, curve)) * curve.postGain;
                }

                outPeakBits = std::max (outPeakBits, peakBits (samples, length, largestMagnitudeBits (samples, length)));
            }
            else
            {
                for (int i = 0; i < length; ++i)
                    samples[i] *= curve.postGain;

                outPeakBits = std::max (outPeakBits, magnitudeBits (floatFromBits (largestIn) * curve.postGain));
            }
        }
    }

    peaks.inPeak = runningMax (peaks.inPeak, floatFromBits (inPeakBits));
    peaks.outPeak = runningMax (peaks.outPeak, floatFromBits (outPeakBits));
    return peaks;
}

// Fills `gains` with the ramp's next values from `gain` on, each the rounded sum of the one before
// and the increment, and returns the value after them. Summed one by one, each sum waits for the
// last. Within one binade every step adds the same amount, so the values are first guessed all at
// once from the first step and each guess checked against the sum of its predecessor; a chunk
// where one fails (a binade crossed, a tie rounded to even) is summed one by one.
inline float rampGains (float* gains, int length, float gain, float increment) noexcept
{
    const float step = (gain + increment) - gain;
    gains[0] = gain;

    for (int i = 1; i < length; ++i)
        gains[i] = gain + static_cast<float> (i) * step;

    std::int32_t mismatches = 0;

    for (int i = 1; i < length; ++i)
        mismatches |= bitsOf (gains[i]) ^ bitsOf (gains[i - 1] + increment);

    if (mismatches != 0)
    {
        for (int i = 0; i < length; ++i)
        {
            gains[i] = gain;
            gain += increment;
        }

        return gain;
    }

    return gains[length - 1] + increment;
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
        paramIds::threshold, "Threshold", softclip::minThreshold, softclip::maxThreshold, 100,
        juce::AudioParameterIntAttributes().withStringFromValueFunction (thresholdText)));

    params.push_back (std::make_unique<juce::AudioParameterInt> (
        paramIds::post, "Post", 0, softclip::maxPost, 128,
        juce::AudioParameterIntAttributes().withStringFromValueFunction (postText)));

    params.push_back (std::make_unique<juce::AudioParameterBool> (paramIds::flTrim, "Trim", false,
                                                                  juce::AudioParameterBoolAttributes()));

    return { params.begin(), params.end() };
}

const juce::String SoftClipAudioProcessor::getName() const { return "Plemora Brasko Clipper"; }

//==============================================================================
float SoftClipAudioProcessor::computeTargetGain() const noexcept
{
    const float decibels = inputGainParam->get();
    float gain = 0.0f;

    if (isExactly (decibels, 0.0f))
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

void SoftClipAudioProcessor::publishMeterFrame() noexcept
{
    // Only this thread writes the counter; it wraps modulo 2^32 without signed overflow.
    const auto count = static_cast<std::uint32_t> (meterWriteCount.load (std::memory_order_relaxed));
    meterRing[count % meterRingSize].store ({ pendingInPeak, pendingOutPeak }, std::memory_order_relaxed);
    meterWriteCount.store (static_cast<std::int32_t> (count + 1u), std::memory_order_release);

    pendingSamples = 0;
    pendingInPeak = 0.0f;
    pendingOutPeak = 0.0f;
}

void SoftClipAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) BRASKO_NONBLOCKING
{
    const juce::ScopedNoDenormals noDenormals;

    const int numChannels = buffer.getNumChannels();
    const int numSamples = buffer.getNumSamples();

    const float knee = softclip::kneeForThreshold (thresholdParam->get());
    const float headroom = 1.0f - knee;
    const float inverseHeadroom = 1.0f / headroom;
    const float postGain = softclip::postGainForStep (postParam->get());
    const float targetGain = computeTargetGain();

    const bool unityThroughout = isExactly (targetGain, 1.0f) && isExactly (currentGain, 1.0f);
    const bool ramps = ! unityThroughout && numChannels > 0 && numSamples > 0 && ! buffer.hasBeenCleared();
    // Asked for after the clear flag, which asking for write access resets.
    float* const* channels = buffer.getArrayOfWritePointers();

    if (ramps)
    {
        // Every channel ramps from the same start by the same increment, so they share the gains.
        const float increment = (targetGain - currentGain) / static_cast<float> (numSamples);
        std::array<float, chunkSize> gains;
        float gain = currentGain;

        for (int start = 0; start < numSamples; start += chunkSize)
        {
            const int length = juce::jmin (chunkSize, numSamples - start);
            gain = rampGains (gains.data(), length, gain, increment);

            for (int ch = 0; ch < numChannels; ++ch)
            {
                float* const samples = channels[ch] + start;

                for (int i = 0; i < length; ++i)
                    samples[i] *= gains[(size_t) i];
            }
        }
    }

    currentGain = targetGain;

    const int numClipped = juce::jmin (numChannels, maxClippedChannels);
    const ClipCurve curve { knee, inverseHeadroom, static_cast<double> (headroom), postGain };

    // Each span ends where the pending meter frame completes (or with the block); without channels
    // the spans still advance the meter with zero peaks.
    for (int begin = 0; begin < numSamples;)
    {
        const int end = begin + juce::jmin (numSamples - begin, samplesPerMeterFrame - pendingSamples);
        const auto peaks = clipSpan (channels, numClipped, begin, end, curve, { pendingInPeak, pendingOutPeak });

        pendingInPeak = peaks.inPeak;
        pendingOutPeak = peaks.outPeak;
        pendingSamples += end - begin;

        if (pendingSamples >= samplesPerMeterFrame)
            publishMeterFrame();

        begin = end;
    }
}

//==============================================================================
double SoftClipAudioProcessor::getTailLengthSeconds() const { return 0.0; }
bool SoftClipAudioProcessor::acceptsMidi() const { return false; }
bool SoftClipAudioProcessor::producesMidi() const { return false; }
bool SoftClipAudioProcessor::isMidiEffect() const { return false; }

juce::AudioProcessorEditor* SoftClipAudioProcessor::createEditor() { return new SoftClipAudioProcessorEditor (*this); }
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

namespace
{
// A repeated attribute makes a document ill-formed. The tree keeps every copy, and the parameters
// read the first while a save writes the last, so the saved state would not describe them. Names
// are compared as a save writes them: a property read from a "base64:" attribute as binary data
// goes back under that prefix, where a plain attribute of the same name may already be. A name
// repeated as read is still caught: both copies look up one value, so they map to one name.
bool hasRepeatedProperties (const juce::ValueTree& root)
{
    std::vector<juce::ValueTree> pending { root };

    while (! pending.empty())
    {
        const auto tree = pending.back();
        pending.pop_back();

        std::vector<juce::String> names;
        for (int i = 0; i < tree.getNumProperties(); ++i)
        {
            const auto name = tree.getPropertyName (i);
            names.push_back ((tree[name].isBinaryData() ? "base64:" : "") + name.toString());
        }

        std::sort (names.begin(), names.end());
        if (std::adjacent_find (names.begin(), names.end()) != names.end())
            return true;

        for (const auto& child : tree)
            pending.push_back (child);
    }

    return false;
}

// The framework sizes binary data (a "base64:" attribute) by the number written before its
// characters and allocates that much before reading them, so a damaged number asks for gigabytes
// or throws. Data cannot hold more bytes than its characters carry.
bool hasBinaryLargerThanItsData (const juce::XmlElement& root)
{
    std::vector<const juce::XmlElement*> pending { &root };

    while (! pending.empty())
    {
        const auto* element = pending.back();
        pending.pop_back();

        for (int i = 0; i < element->getNumAttributes(); ++i)
        {
            const auto& encoded = element->getAttributeValue (i);
            const int dot = encoded.indexOfChar ('.');

            if (dot < 0 || ! element->getAttributeName (i).startsWith ("base64:"))
                continue; // read as text

            const auto declaredSize = (std::int64_t) encoded.substring (0, dot).getIntValue();
            const auto numDataChars = (std::int64_t) (encoded.length() - dot - 1);

            if (declaredSize < 0 || declaredSize > (numDataChars * 6 + 7) / 8)
                return true;
        }

        for (const auto* child : element->getChildIterator())
            pending.push_back (child);
    }

    return false;
}

// A value text that reads as not-a-number would put its parameter outside its range (the
// framework clamps and snaps every other number), one with an exponent too long for the
// framework's reader overflows it, and binary data (a "base64:" attribute) reads as zero. Each
// counts as missing: the parameter returns to its default.
void dropValuesThatAreNotNumbers (juce::ValueTree& state, juce::AudioProcessorValueTreeState& parameters)
{
    static const juce::Identifier idProperty { "id" }, valueProperty { "value" };

    for (auto child : state)
    {
        if (parameters.getParameter (child[idProperty].toString()) == nullptr || ! child.hasProperty (valueProperty))
            continue;

        const auto& value = child[valueProperty];

        if (value.isBinaryData() || ! stateText::isInNumberReaderRange (value.toString().toRawUTF8())
            || std::isnan (static_cast<float> (value)))
            child.removeProperty (valueProperty, nullptr);
    }
}
} // namespace

void SoftClipAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    if (! stateText::isSafeToParse (data, sizeInBytes))
        return;

    const auto xml = getXmlFromBinary (data, sizeInBytes);

    // Older sessions may spell the root in another letter case; accept it as it is written.
    if (xml == nullptr || ! xml->getTagName().equalsIgnoreCase (parameters.state.getType().toString())
        || hasBinaryLargerThanItsData (*xml))
        return;

    auto state = juce::ValueTree::fromXml (*xml);

    if (hasRepeatedProperties (state))
        return;

    dropValuesThatAreNotNumbers (state, parameters);
    parameters.replaceState (state);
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
